/*
 * Covers the bundle file format and the versioned cache in front of it. Bundle::Encode makes a
 * file from a name, a version and a payload, and Bundle::Parse accepts it only if header, digest
 * and payload hold up. The loading tests put such files into a temporary content folder, request
 * them by address and version, and step the world until the request is done. The cache folder on
 * disk, the request's error and its FromCache flag then show whether a copy was fetched, kept or
 * dropped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bundles/Bundles.h"
#include "engine/web/WebClient.h"
#include "support/Harness.h"

namespace fs = std::filesystem;
using engine::bundles::Bundle;
using engine::bundles::Bundles;
using nlohmann::ordered_json;

namespace {

// One text and one template, the two kinds of asset that the lookups keep apart.
ordered_json ZombiePayload() {
    ordered_json p;
    p["texts"]["ZombieMatchBaseData"] = "{\"levels\":[1,2]}";
    p["templates"]["Zombie_01"] = {{"name", "Zombie_01"}, {"speed", 1.5}};
    return p;
}

// A world with its own content folder, which plays the server, and its own data folder, which
// holds the cache. The member order matters: both folders are built before the world that needs
// their paths, and destroyed after it.
struct BundleWorld {
    vtest::TempDir content;
    vtest::TempDir data;
    vtest::TestWorld tw;
    explicit BundleWorld(bool withData = true) : tw(Options(content.Path(), withData ? data.Path() : "")) {}
    static engine::WorldOptions Options(const std::string& c, const std::string& d) {
        auto o = vtest::DefaultOptions("bundles", d);
        o.contentDir = c;
        return o;
    }
    Bundles& B() { return tw->Service<Bundles>(); }
    // Writes or replaces a file under the content folder and returns the address to load it by.
    // The stream is a temporary, so the file is closed before the address is handed out.
    std::string Put(const std::string& rel, const std::string& bytes) {
        auto p = fs::path(content.Path()) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return "file://" + rel;
    }
    // Steps the world until the request is done, and fails the test if that takes too long. A
    // finished request may still carry an error, so callers check Error() themselves.
    std::shared_ptr<engine::bundles::BundleRequest> Load(const std::string& address, int version) {
        auto r = B().LoadFromCacheOrDownload(address, version);
        EXPECT_TRUE(tw.RunUntil([&] { return r->IsDone(); }, 20));
        return r;
    }
    // The error code keeps a missing folder from throwing: before anything was cached the list is
    // simply empty.
    std::vector<std::string> CacheFiles() {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(fs::path(data.Path()) / "bundles", ec)) out.push_back(e.path().filename().string());
        return out;
    }
};

}  // namespace

TEST(BundleFormat, RoundTripAndLookups) {
    ordered_json p = ZombiePayload();
    p["scenes"]["Zombie_Level_1"] = {{"objects", ordered_json::array()}};
    auto b = Bundle::Parse(Bundle::Encode("Zombie", 4, "Scene", p));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name(), "Zombie");
    EXPECT_EQ(b->Version(), 4);
    EXPECT_TRUE(b->IsSceneBundle());
    EXPECT_EQ(b->LoadText("ZombieMatchBaseData"), "{\"levels\":[1,2]}");
    ASSERT_NE(b->TemplateDescription("Zombie_01"), nullptr);
    EXPECT_EQ((*b->TemplateDescription("Zombie_01"))["speed"], 1.5);
    // Texts and templates are listed together, but scenes have a list of their own.
    EXPECT_EQ(b->AssetNames(), (std::vector<std::string>{"ZombieMatchBaseData", "Zombie_01"}));
    EXPECT_EQ(b->SceneNames(), std::vector<std::string>{"Zombie_Level_1"});
    EXPECT_FALSE(b->LoadText("Nothing"));
    // The name exists, though as a text. A lookup of the wrong kind finds nothing.
    EXPECT_EQ(b->TemplateDescription("ZombieMatchBaseData"), nullptr);
    EXPECT_FALSE(b->Contains("Nothing"));

    auto assets = Bundle::Parse(Bundle::Encode("JSON", 1, "", ZombiePayload()));
    ASSERT_TRUE(assets);
    EXPECT_FALSE(assets->IsSceneBundle());
}

TEST(BundleFormat, RefusesDamagedOrForeignFiles) {
    std::string good = Bundle::Encode("JSON", 1, "", ZombiePayload());
    std::string altered = good;
    // Flipping one bit near the end changes the payload but neither the length nor the header, so
    // only the digest can notice it.
    altered[altered.size() - 5] ^= 1;
    // The digest is computed over this very payload, so the file passes that check and is refused
    // for its content: a text must be a string, not the number 5.
    std::string badPayload = "VEXBUNDLE 1\n{\"name\":\"x\",\"version\":1,\"sha256\":\"" +
                             engine::bundles::Sha256Hex("{\"texts\":{\"a\":5}}") + "\"}\n{\"texts\":{\"a\":5}}";
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {altered, "Bundle digest does not match"},
        {good.substr(0, good.size() - 3), "Bundle digest does not match"},
        {"PK\3\4 a zip", "Bundle is not in the bundle format"},
        {"", "Bundle is not in the bundle format"},
        {"VEXBUNDLE 1\n{\"name\":\"x\"}\n{}", "Bundle header is malformed"},
        {"VEXBUNDLE 1\nnot json\n{}", "Bundle header is malformed"},
        {"VEXBUNDLE 1\n{\"name\":\"x\",\"version\":1,\"sha256\":\"00\"}", "Bundle header is malformed"},
        {badPayload, "Bundle payload is malformed"},
    };
    for (auto& c : cases) {
        std::string error;
        // The checks run in order: format line, header, digest, payload. A damaged file therefore
        // reports the digest before its JSON is looked at.
        EXPECT_FALSE(Bundle::Parse(c.file, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The cache is keyed by address and version together, and holds one version per address.
TEST(Bundles, DownloadsOnceThenLoadsFromTheVersionCache) {
    BundleWorld bw;
    std::string addr = bw.Put("bundles/json.bundle", Bundle::Encode("JSON", 3, "", ZombiePayload()));
    EXPECT_FALSE(bw.B().IsVersionCached(addr, 3));
    auto first = bw.Load(addr, 3);
    ASSERT_EQ(first->Error(), "");
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->Progress(), 1.0f);
    EXPECT_EQ(first->GetBundle()->LoadText("ZombieMatchBaseData"), "{\"levels\":[1,2]}");
    EXPECT_TRUE(bw.B().IsVersionCached(addr, 3));
    EXPECT_FALSE(bw.B().IsVersionCached(addr, 4));

    // The server copy goes away: the cache still serves version 3.
    fs::remove(fs::path(bw.content.Path()) / "bundles/json.bundle");
    auto again = bw.Load(addr, 3);
    ASSERT_EQ(again->Error(), "");
    EXPECT_TRUE(again->FromCache());
    EXPECT_EQ(again->GetBundle()->Version(), 3);

    // A newer version replaces the older file.
    bw.Put("bundles/json.bundle", Bundle::Encode("JSON", 4, "", ZombiePayload()));
    // The older copy goes once version 4 has arrived, so one file remains in the folder.
    ASSERT_EQ(bw.Load(addr, 4)->Error(), "");
    EXPECT_TRUE(bw.B().IsVersionCached(addr, 4));
    EXPECT_FALSE(bw.B().IsVersionCached(addr, 3));
    EXPECT_EQ(bw.CacheFiles().size(), 1u);
}

TEST(Bundles, RefusedDownloadsAreNotCached) {
    BundleWorld bw;
    std::string good = Bundle::Encode("JSON", 2, "", ZombiePayload());
    std::string altered = good;
    // Picks a last character that surely differs from the present one, so that the digest cannot
    // match by chance.
    altered.back() = altered.back() == '}' ? ' ' : '}';
    std::string addrAltered = bw.Put("bundles/altered.bundle", altered);
    std::string addrVersion = bw.Put("bundles/v2.bundle", good);

    auto bad = bw.Load(addrAltered, 2);
    EXPECT_EQ(bad->Error(), "Bundle digest does not match");
    EXPECT_EQ(bad->GetBundle(), nullptr);
    EXPECT_FALSE(bw.B().IsVersionCached(addrAltered, 2));

    // This file is intact and its digest matches. It is refused only because its header says 2
    // while 5 was asked for.
    auto wrongVersion = bw.Load(addrVersion, 5);
    EXPECT_EQ(wrongVersion->Error(), "Bundle version 2 does not match the requested version 5");
    EXPECT_FALSE(bw.B().IsVersionCached(addrVersion, 5));

    auto missing = bw.Load("file://bundles/none.bundle", 1);
    EXPECT_EQ(missing->Error(), "Cannot open the file");
    EXPECT_TRUE(bw.CacheFiles().empty());
    EXPECT_TRUE(bw.tw.Log().Has(engine::LogLevel::Error, "Bundles: " + addrAltered + " (version 2): Bundle digest does not match"));
}

TEST(Bundles, SpoiltCacheCopyIsDroppedAndFetchedAgain) {
    BundleWorld bw;
    std::string addr = bw.Put("bundles/z.bundle", Bundle::Encode("Zombie", 1, "", ZombiePayload()));
    ASSERT_EQ(bw.Load(addr, 1)->Error(), "");
    auto files = bw.CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    // Overwrites the cached file in place, so its name still marks version 1 as present.
    std::ofstream(fs::path(bw.data.Path()) / "bundles" / files[0], std::ios::trunc) << "garbage";
    auto spoilt = bw.Load(addr, 1);
    // The failed read is reported to this caller as it is, without a silent download. It does
    // remove the bad copy, and so the next load of the same version goes back to the server.
    EXPECT_TRUE(spoilt->FromCache());
    EXPECT_EQ(spoilt->Error(), "Bundle is not in the bundle format");
    EXPECT_FALSE(bw.B().IsVersionCached(addr, 1));
    auto fresh = bw.Load(addr, 1);
    EXPECT_FALSE(fresh->FromCache());
    EXPECT_EQ(fresh->Error(), "");
}

TEST(Bundles, CacheFileNamesNeverComeFromTheBundle) {
    BundleWorld bw;
    // The name inside the bundle contains path steps. The cache must derive its file name from
    // something else, or the file could land outside its folder.
    std::string addr = bw.Put("bundles/evil.bundle", Bundle::Encode("../../evil", 1, "", ZombiePayload()));
    ASSERT_EQ(bw.Load(addr, 1)->Error(), "");
    auto files = bw.CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].find("evil"), std::string::npos);
    EXPECT_EQ(files[0].substr(files[0].size() - 7), ".bundle");
    EXPECT_FALSE(fs::exists(fs::path(bw.data.Path()).parent_path() / "evil"));
}

TEST(Bundles, ProgressFollowsTheDownloadAndDisposeStopsIt) {
    BundleWorld bw(false);  // no data folder: the cache is kept in memory
    // A transport that answers nothing by itself. It keeps the sinks, so the test can send
    // progress and the reply when it wants, and notes the ids that were cancelled.
    struct Held : engine::web::WebTransport {
        std::vector<std::shared_ptr<engine::web::WebReplySink>> sinks;
        std::vector<uint64_t> cancelled;
        void Start(uint64_t, const engine::web::WebRequestData&, std::shared_ptr<engine::web::WebReplySink> s) override {
            sinks.push_back(std::move(s));
        }
        void Cancel(uint64_t id) override { cancelled.push_back(id); }
    };
    auto t = std::make_shared<Held>();
    bw.tw->Service<engine::web::WebClient>().SetTransport(t);
    auto req = bw.B().LoadFromCacheOrDownload("https://cdn.example/json", 7);
    ASSERT_EQ(t->sinks.size(), 1u);
    t->sinks[0]->Progress(512, 1024);
    bw.tw.Step(2);
    // Half of the bytes give 0.5 * 0.99 = 0.495. The download only counts up to 0.99, and 1 is
    // reached when the request is finished.
    EXPECT_NEAR(req->Progress(), 0.5f * 0.99f, 1e-6);
    EXPECT_FALSE(req->IsDone());
    t->sinks[0]->Finish({200, Bundle::Encode("JSON", 7, "", ZombiePayload()), ""});
    ASSERT_TRUE(bw.tw.RunUntil([&] { return req->IsDone(); }, 10));
    EXPECT_EQ(req->Error(), "");
    EXPECT_TRUE(bw.B().IsVersionCached("https://cdn.example/json", 7));

    auto stopped = bw.B().LoadFromCacheOrDownload("https://cdn.example/zombie", 1);
    stopped->Dispose();
    EXPECT_EQ(stopped->Error(), "Request aborted");
    // Only the disposed request was cancelled; the first one had already ended.
    EXPECT_EQ(t->cancelled.size(), 1u);
}
