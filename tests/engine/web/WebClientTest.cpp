/*
 * Drives a web client through the frames of a test world. Get and Post return a request at once,
 * and the test steps the world until that same object holds a reply or an error text. Replies come
 * from content files, built-in addresses, in-process routes, a transport the test answers by hand,
 * or a server on the loopback address. Timeouts follow the world's clock, so a test can pass one
 * by stepping, but a real socket answers in its own time and needs a wait on a condition.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/web/WebClient.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"

using engine::web::WebClient;
using engine::web::WebRequest;
using engine::web::WebResponse;

namespace {

// The folder is declared before the world because the world's options need its path. Destruction
// runs the other way, so the folder outlives the world that reads from it.
struct ContentWorld {
    vtest::TempDir content;
    vtest::TestWorld tw;
    explicit ContentWorld() : tw(Options(content.Path())) {}
    static engine::WorldOptions Options(const std::string& dir) {
        auto o = vtest::DefaultOptions("web");
        o.contentDir = dir;
        return o;
    }
    WebClient& Web() { return tw->Service<WebClient>(); }
    void Write(const std::string& rel, const std::string& text) {
        auto p = std::filesystem::path(content.Path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given on every platform. The temporary stream closes at
        // the end of the statement, so the file is complete before a request reads it.
        std::ofstream(p, std::ios::binary) << text;
    }
};

// A transport that keeps every request and answers only when told to.
struct HeldTransport : engine::web::WebTransport {
    // Holding the sink keeps it alive after the client has given up on the request, which lets a
    // test send an answer too late.
    struct Held {
        uint64_t id;
        engine::web::WebRequestData data;
        std::shared_ptr<engine::web::WebReplySink> sink;
    };
    std::vector<Held> held;
    std::vector<uint64_t> cancelled;
    void Start(uint64_t id, const engine::web::WebRequestData& d,
               std::shared_ptr<engine::web::WebReplySink> sink) override {
        held.push_back({id, d, std::move(sink)});
    }
    // Only notes the id. The held sink stays usable, as the late answer test needs.
    void Cancel(uint64_t id) override { cancelled.push_back(id); }
};

struct Waiter : engine::Component {
    VEX_COMPONENT(Waiter, engine::Component)
public:
    std::string seen;
    // The request is taken by value, so the suspended routine owns a share of it. seen stays empty
    // until the routine resumes, and the test waits on that.
    engine::Routine Wait(std::shared_ptr<WebRequest> r) {
        co_await r;
        seen = r->IsError() ? "error: " + r->Error() : "bytes: " + std::to_string(r->Bytes().size());
    }
};

}  // namespace

TEST(WebClient, FileAddressesReadOnlyInsideTheContentFolder) {
    ContentWorld cw;
    cw.Write("bundles/a.txt", "hello bundle");
    auto ok = cw.Web().Get("file://bundles/a.txt");
    // An absolute path is accepted too, as long as it lies inside the content folder.
    auto abs = cw.Web().Get("file://" + (std::filesystem::path(cw.content.Path()) / "bundles/a.txt").string());
    auto missing = cw.Web().Get("file://bundles/none.txt");
    EXPECT_FALSE(ok->IsDone()) << "answers never come inside the call";
    cw.tw.Step(2);
    ASSERT_TRUE(ok->IsDone());
    EXPECT_EQ(ok->Error(), "");
    EXPECT_EQ(ok->ResponseCode(), 200);
    EXPECT_EQ(ok->Text(), "hello bundle");
    EXPECT_EQ(ok->DownloadProgress(), 1.0f);
    EXPECT_EQ(abs->Text(), "hello bundle");
    EXPECT_TRUE(missing->IsError());

    // These leave the folder by a parent step, by an absolute path, by going down one level and up
    // two, and by a path that starts with the folder's own name and then climbs out. That last one
    // would pass a plain prefix comparison, so the path has to be resolved first. An address with
    // no path is refused as well.
    for (std::string url : std::vector<std::string>{"file://../outside.txt", "file:///etc/passwd", "file://bundles/../../x",
                            "file://" + cw.content.Path() + "/../x", "file://"}) {
        auto r = cw.Web().Get(url);
        cw.tw.Step(2);
        ASSERT_TRUE(r->IsDone()) << url;
        EXPECT_EQ(r->Error(), "File access outside the content folder is refused") << url;
        EXPECT_EQ(r->Text(), "") << url;
    }
}

TEST(WebClient, EmbeddedDefaultsNeedNoNetwork) {
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    auto probe = web.Get(web.Settings().probeAddress);
    auto geo = web.Get(web.Settings().geolocationAddress);
    ASSERT_TRUE(tw.RunUntil([&] { return probe->IsDone() && geo->IsDone(); }, 10));
    EXPECT_FALSE(probe->IsError());
    ASSERT_FALSE(geo->IsError());
    auto j = nlohmann::json::parse(geo->Text());
    EXPECT_EQ(j["countryCode"], "US");
    for (const char* k : {"country", "countryCode", "city", "timezone", "lat", "lon"}) EXPECT_TRUE(j.contains(k)) << k;

    // The device region is a setting; an empty one gives an empty code (the caller falls back).
    for (std::string region : {"VN", ""}) {
        // The setting is read for each request, so a change after the client has started shows in
        // the next answer.
        web.Settings().deviceRegion = region;
        auto r = web.Get(web.Settings().geolocationAddress);
        ASSERT_TRUE(tw.RunUntil([&] { return r->IsDone(); }, 10));
        EXPECT_EQ(nlohmann::json::parse(r->Text())["countryCode"], region);
    }

    auto unknown = web.Get("local://nothing-here");
    auto weird = web.Get("gopher://x");
    tw.Step(2);
    // A known scheme with an unknown host and an unknown scheme give different errors.
    EXPECT_EQ(unknown->Error(), "Cannot resolve destination host");
    EXPECT_EQ(weird->Error(), "Unsupported protocol");
}

TEST(WebClient, RoutesAnswerInProcessLongestPrefixFirst) {
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    web.RouteFixed("https://geo.example/", WebResponse{200, "{\"countryCode\":\"DE\"}", ""});
    // The address /fail/now matches both routes, and the longer prefix wins although the shorter
    // was registered first. A status of 0 with an error text stands for a failed connection.
    web.RouteFixed("https://geo.example/fail", WebResponse{0, "", "Cannot connect to destination host"});
    auto a = web.Get("https://geo.example/json");
    auto b = web.Get("https://geo.example/fail/now");
    ASSERT_TRUE(tw.RunUntil([&] { return a->IsDone() && b->IsDone(); }, 10));
    EXPECT_EQ(a->Text(), "{\"countryCode\":\"DE\"}");
    EXPECT_EQ(b->Error(), "Cannot connect to destination host");
}

TEST(WebClient, StalledRequestTimesOutOnTheWorldClockAndLateAnswersAreDropped) {
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    auto transport = std::make_shared<HeldTransport>();
    web.SetTransport(transport);
    auto req = web.Get("https://stalled.example/", 1.0);
    tw.StepSeconds(0.9f);
    EXPECT_FALSE(req->IsDone());
    // 0.9 seconds is still below the timeout of 1.0; together with 0.2 more it makes 1.1, which is
    // past it.
    tw.StepSeconds(0.2f);
    ASSERT_TRUE(req->IsDone());
    EXPECT_EQ(req->Error(), "Request timeout");
    ASSERT_EQ(transport->cancelled.size(), 1u);
    // The transport was told to cancel but answers all the same. The request has already ended, so
    // its error and empty text must not change.
    transport->held[0].sink->Finish(WebResponse{200, "late", ""});
    tw.Step(2);
    EXPECT_EQ(req->Error(), "Request timeout");
    EXPECT_EQ(req->Text(), "");
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST(WebClient, ProgressAbortAndAwaitInARoutine) {
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    auto transport = std::make_shared<HeldTransport>();
    web.SetTransport(transport);
    auto req = web.Get("http://bundles.example/b");
    auto other = web.Get("http://bundles.example/c");
    // A report from the transport shows on the request after a step: 250 of 1000 bytes is 0.25.
    transport->held[0].sink->Progress(250, 1000);
    tw.Step();
    EXPECT_FLOAT_EQ(req->DownloadProgress(), 0.25f);
    EXPECT_EQ(req->DownloadedBytes(), 250u);
    EXPECT_FALSE(req->IsDone());
    transport->held[0].sink->Finish(WebResponse{200, std::string(1000, 'x'), ""});

    auto* w = tw.Make("waiter")->AddComponent<Waiter>();
    w->StartRoutine(w->Wait(req));
    ASSERT_TRUE(tw.RunUntil([&] { return !w->seen.empty(); }, 10));
    EXPECT_EQ(w->seen, "bytes: 1000");

    other->Abort();
    EXPECT_EQ(other->Error(), "Request aborted");
    // Abort takes effect without a step and passes the id to the transport. The finished request
    // is not in the list, as it was never cancelled.
    EXPECT_EQ(transport->cancelled, std::vector<uint64_t>{other->Id()});
}

TEST(WebClient, MultipartFormCarriesFieldsAndFiles) {
    engine::web::WebForm form;
    // The length is given because the data holds a zero byte; without it the string would end
    // after four of the six bytes.
    form.AddBinaryData("image", std::string("\x89PNG\0\1", 6), "InteractiveConsole.png", "image/png");
    form.AddField("name", "my caption");
    std::string body = form.Encode();
    std::string b = form.Boundary();
    EXPECT_NE(body.find("--" + b + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"InteractiveConsole.png\""),
              std::string::npos);
    EXPECT_NE(body.find(std::string("\x89PNG\0\1", 6)), std::string::npos);
    EXPECT_NE(body.find("name=\"name\"\r\n\r\nmy caption\r\n"), std::string::npos);
    // The closing line is the boundary plus six characters: two dashes before it, two after it and
    // the line end.
    EXPECT_EQ(body.substr(body.size() - b.size() - 6), "--" + b + "--\r\n");
    EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=" + b);
}

// ---- over a real socket (127.0.0.1 only) ----

TEST(WebClientLoopback, GetPostAndHttpErrors) {
    vtest::LoopbackServer server([](const vtest::HttpRequest& r) {
        if (r.path == "/missing") return vtest::HttpReply{404, "no such page"};
        // Echoes the content type and the body, so one comparison shows that both arrived. Header
        // names are looked up in lower case.
        if (r.method == "POST") return vtest::HttpReply{200, r.headers.at("content-type") + "|" + r.body};
        return vtest::HttpReply{200, std::string(200000, 'b')};
    });
    ASSERT_GT(server.Port(), 0);
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    auto get = web.Get(server.Url("/big"));
    auto missing = web.Get(server.Url("/missing"));
    auto post = web.Post(server.Url("/echo"), "a=1&b=2", "application/x-www-form-urlencoded");
    ASSERT_TRUE(vtest::StepUntilAnswered(tw, [&] { return get->IsDone() && missing->IsDone() && post->IsDone(); }));
    EXPECT_EQ(get->Error(), "");
    EXPECT_EQ(get->ResponseCode(), 200);
    EXPECT_EQ(get->Bytes().size(), 200000u);
    EXPECT_EQ(get->DownloadProgress(), 1.0f);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP error 404");
    // An HTTP error still keeps the status and the body, so a caller can read the server's
    // explanation.
    EXPECT_EQ(missing->Text(), "no such page");
    EXPECT_EQ(post->Text(), "application/x-www-form-urlencoded|a=1&b=2");
}

TEST(WebClientLoopback, SilentServerTimesOutAndRefusedPortErrors) {
    vtest::LoopbackServer server([](const vtest::HttpRequest&) { return vtest::HttpReply{200, "", "text/plain", true}; });
    vtest::TestWorld tw;
    auto& web = tw->Service<WebClient>();
    auto req = web.Get(server.Url("/slow"), 0.5);
    // Let the request reach the server, then let the world's clock run past the timeout.
    ASSERT_TRUE(vtest::StepUntilAnswered(tw, [&] { return server.RequestCount() == 1; }));
    tw.StepSeconds(0.6f);
    ASSERT_TRUE(req->IsDone());
    EXPECT_EQ(req->Error(), "Request timeout");

    int closedPort = 0;
    {
        // The short-lived server only finds a port number. Once it is gone nothing listens there,
        // and the connection is refused.
        vtest::LoopbackServer gone([](const vtest::HttpRequest&) { return vtest::HttpReply{}; });
        closedPort = gone.Port();
    }
    auto refused = web.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    ASSERT_TRUE(vtest::StepUntilAnswered(tw, [&] { return refused->IsDone(); }));
    EXPECT_EQ(refused->Error(), "Cannot connect to destination host");
}

TEST(WebClientLoopback, WorldCanGoWhileATransferIsRunning) {
    vtest::LoopbackServer server([](const vtest::HttpRequest&) { return vtest::HttpReply{200, "", "text/plain", true}; });
    // Declared outside the block so that the request outlives the world and its client.
    std::shared_ptr<WebRequest> req;
    {
        vtest::TestWorld tw;
        req = tw->Service<WebClient>().Get(server.Url("/hang"));
        ASSERT_TRUE(vtest::StepUntilAnswered(tw, [&] { return server.RequestCount() == 1; }));
    }
    EXPECT_FALSE(req->IsDone());
    req->Abort();  // harmless once the client has gone
}
