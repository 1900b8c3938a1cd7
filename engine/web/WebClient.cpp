/*
 * Carries web requests for one world from sending to completion. Send gives a request an id and a
 * deadline and files it in pending, then StartRequest chooses by address whether a route, a file
 * or the network answers. Answers are posted to the world as tasks and end in OnFinish, which
 * takes the request out of pending and completes it. Abort and CheckTimeouts take requests out of
 * the same map, so whichever comes first wins and a later answer finds no entry. Sinks can outlive
 * the client and reach it through a Shared block that the destructor empties.
 */
#include "engine/web/WebClient.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/World.h"
#include "engine/web/CurlTransport.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace engine::web {

// Sinks and posted tasks own this block jointly with the client, so it is still there to be asked
// after the client has gone. The mutex covers sinks calling from other threads; posted tasks read
// client without it because they run on the world's thread.
struct WebClient::Shared {
    std::mutex mutex;
    World* world = nullptr;
    WebClient* client = nullptr;
};

// Turns a transport's call, from whatever thread, into a task on the world's thread. It carries
// the request's id rather than a pointer, so an answer for a request that has already ended is
// dropped at the lookup.
class WebClient::Sink : public WebReplySink {
public:
    Sink(std::shared_ptr<Shared> s, uint64_t id) : shared(std::move(s)), id(id) {}
    void Progress(uint64_t received, uint64_t total) override {
        // Held across Post as well as the check, so the destructor cannot clear world between the
        // two.
        std::lock_guard lock(shared->mutex);
        if (!shared->world) return;
        // The task captures copies and not this, because the sink may be destroyed before the task
        // runs.
        auto s = shared;
        uint64_t rid = id;
        shared->world->Post([s, rid, received, total] {
            if (s->client) s->client->OnProgress(rid, received, total);
        });
    }
    void Finish(WebResponse response) override {
        std::lock_guard lock(shared->mutex);
        if (!shared->world) return;
        auto s = shared;
        uint64_t rid = id;
        shared->world->Post([s, rid, r = std::move(response)]() mutable {
            if (s->client) s->client->OnFinish(rid, std::move(r));
        });
    }

private:
    std::shared_ptr<Shared> shared;
    uint64_t id;
};

void WebRequest::Abort() {
    // The client pointer is null once the request has ended or the client has gone, so a late
    // Abort does nothing.
    if (client && !IsDone()) client->Abort(*this, "Request aborted");
}

WebClient::WebClient(World& w) : world(w), shared(std::make_shared<Shared>()) {
    shared->world = &world;
    shared->client = this;
    // The hook captures this, so the destructor must remove it by its token.
    hookToken = world.AddPhaseHook(FramePhase::Input, [this](World&) { CheckTimeouts(); });

    // Operator settings, when the content folder has them.
    if (auto file = world.GetResources().ContentFile("settings/web.json")) {
        std::error_code ec;
        if (fs::is_regular_file(*file, ec)) {
            std::ifstream in(*file);
            // With exceptions turned off, malformed text gives a discarded value that is not an
            // object, so it takes the same error branch as a valid array would.
            auto j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_object()) {
                world.GetLog().Error("Web: settings/web.json is not a JSON object; defaults kept");
            } else {
                // A missing key or a value of the wrong type leaves the default: "timeoutSeconds":
                // "5" is a string, so the timeout stays 30.
                auto text = [&](const char* k, std::string& v) {
                    if (j.contains(k) && j[k].is_string()) v = j[k].get<std::string>();
                };
                auto num = [&](const char* k, double& v) {
                    if (j.contains(k) && j[k].is_number()) v = j[k].get<double>();
                };
                num("timeoutSeconds", settings.timeoutSeconds);
                text("probeAddress", settings.probeAddress);
                text("geolocationAddress", settings.geolocationAddress);
                text("deviceRegion", settings.deviceRegion);
                text("standInCountry", settings.standInCountry);
                text("standInCity", settings.standInCity);
                text("standInTimezone", settings.standInTimezone);
                num("standInLat", settings.standInLat);
                num("standInLon", settings.standInLon);
            }
        }
    }

    // The embedded stand-ins: the game needs no network at all.
    RouteFixed("local://probe", WebResponse{200, "OK", ""});
    // Builds the reply at the time of each request, so changes made through Settings() show in
    // later answers. RouteFixed instead keeps a copy of its response.
    Route("local://ip-geolocation", [this](const WebRequestData&, std::shared_ptr<WebReplySink> sink) {
        sink->Finish(WebResponse{200, GeolocationStandInReply(), ""});
    });
}

WebClient::~WebClient() {
    {
        // Cuts the sinks off before the transports stop. The lock has to be released before the
        // worker is joined, or a worker waiting for it inside a sink would never finish.
        std::lock_guard lock(shared->mutex);
        shared->world = nullptr;
        shared->client = nullptr;
    }
    world.RemovePhaseHook(hookToken);
    transport.reset();
    curl.reset();  // joins the worker
    // Callers may still hold these requests; a null client keeps their Abort from reaching a
    // destroyed object.
    for (auto& [id, req] : pending) req->client = nullptr;
    pending.clear();
}

std::string WebClient::GeolocationStandInReply() const {
    nlohmann::ordered_json j;
    // An empty device region blanks the country along with its code, while the city, timezone and
    // coordinates stay as set.
    j["country"] = settings.deviceRegion.empty() ? "" : settings.standInCountry;
    j["countryCode"] = settings.deviceRegion;
    j["city"] = settings.standInCity;
    j["timezone"] = settings.standInTimezone;
    j["lat"] = settings.standInLat;
    j["lon"] = settings.standInLon;
    return j.dump();
}

std::shared_ptr<WebRequest> WebClient::Get(const std::string& url, double timeoutSeconds) {
    WebRequestData d;
    d.url = url;
    d.timeoutSeconds = timeoutSeconds;
    return Send(std::move(d));
}

std::shared_ptr<WebRequest> WebClient::Post(const std::string& url, std::string body, const std::string& contentType,
                                            double timeoutSeconds) {
    WebRequestData d;
    d.method = "POST";
    d.url = url;
    d.body = std::move(body);
    d.headers.emplace_back("Content-Type", contentType);
    d.timeoutSeconds = timeoutSeconds;
    return Send(std::move(d));
}

// Encode and ContentType each work out the boundary from the same unchanged parts, so the header
// and the body name the same one.
std::shared_ptr<WebRequest> WebClient::Post(const std::string& url, const WebForm& form, double timeoutSeconds) {
    return Post(url, form.Encode(), form.ContentType(), timeoutSeconds);
}

std::shared_ptr<WebRequest> WebClient::Send(WebRequestData request) {
    // Zero or a negative value means the default: with 30 seconds set, a request sent at real time
    // 12 gets the deadline 42.
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = settings.timeoutSeconds;
    auto req = std::make_shared<WebRequest>(nextId++, std::move(request));
    req->client = this;
    req->deadline = world.GetTime().realtimeSinceStartup + req->Data().timeoutSeconds;
    // This entry keeps the request alive until it ends, even if the caller drops the returned
    // pointer.
    pending[req->Id()] = req;
    StartRequest(req);
    return req;
}

// Routing a prefix again replaces its handler; requests already started keep the copy that
// ServeLocal took.
void WebClient::Route(const std::string& prefix, Handler handler) { routes[prefix] = std::move(handler); }

void WebClient::RouteFixed(const std::string& prefix, WebResponse response) {
    Route(prefix, [response](const WebRequestData&, std::shared_ptr<WebReplySink> sink) { sink->Finish(response); });
}

void WebClient::Unroute(const std::string& prefix) { routes.erase(prefix); }

void WebClient::SetTransport(std::shared_ptr<WebTransport> t) { transport = std::move(t); }

// The libcurl transport is built on first use, so a client whose requests are all answered by
// routes or files never creates it.
WebTransport& WebClient::Network() {
    if (transport) return *transport;
    if (!curl) curl = std::make_shared<CurlTransport>();
    return *curl;
}

// compare stops at the end of s, so an address shorter than the prefix is simply no match. An
// empty prefix matches every address.
static bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

void WebClient::StartRequest(const std::shared_ptr<WebRequest>& req) {
    const std::string& url = req->Url();
    // One match is enough here, as ServeLocal looks for the longest. Routes come before the
    // schemes, so a routed https prefix does not reach the network.
    for (auto& [prefix, h] : routes)
        if (StartsWith(url, prefix)) {
            ServeLocal(req);
            return;
        }
    if (StartsWith(url, "file://")) {
        ServeFile(req);
    } else if (StartsWith(url, "http://") || StartsWith(url, "https://")) {
        Network().Start(req->Id(), req->Data(), std::make_shared<Sink>(shared, req->Id()));
    } else if (StartsWith(url, "local://")) {
        Fail(req->Id(), "Cannot resolve destination host");
    } else {
        Fail(req->Id(), "Unsupported protocol");
    }
}

// Goes through a sink so that the failure is posted like any answer, which lets the caller attach
// a callback to the request Send returns. Status 0 says that no server answered.
void WebClient::Fail(uint64_t id, const std::string& error) {
    auto sink = std::make_shared<Sink>(shared, id);
    sink->Finish(WebResponse{0, {}, error});
}

void WebClient::ServeLocal(const std::shared_ptr<WebRequest>& req) {
    const Handler* best = nullptr;
    size_t bestLen = 0;
    for (auto& [prefix, h] : routes)
        if (StartsWith(req->Url(), prefix) && prefix.size() >= bestLen) {
            best = &h;
            bestLen = prefix.size();
        }
    // Copied because the route may be replaced or removed before the task runs. best is not null,
    // since StartRequest has already found a match.
    Handler handler = *best;
    uint64_t id = req->Id();
    auto s = shared;
    world.Post([s, id, handler, data = req->Data()] {
        // A request aborted or timed out before its turn does not reach the handler.
        if (!s->client || !s->client->pending.count(id)) return;
        handler(data, std::make_shared<Sink>(s, id));
    });
}

void WebClient::ServeFile(const std::shared_ptr<WebRequest>& req) {
    std::string rest = req->Url().substr(7);
    std::optional<std::string> file;
    const std::string& content = world.GetResources().ContentDir();
    if (!rest.empty() && rest[0] == '/') {
        // An absolute path counts only when it lies inside the content folder.
        std::error_code ec;
        // Both paths are resolved first, so links and ".." steps are judged by where they really
        // lead. A path outside the root then comes out of lexically_relative starting with "..",
        // or empty.
        fs::path root = fs::weakly_canonical(fs::absolute(content, ec), ec);
        fs::path p = fs::weakly_canonical(fs::path(rest), ec);
        if (!ec) {
            auto rel = p.lexically_relative(root);
            if (!rel.empty() && Resources::IsSafeRelativePath(rel.generic_string())) file = p.string();
        }
    } else if (Resources::IsSafeRelativePath(rest)) {
        file = world.GetResources().ContentFile(rest);
    }
    if (!file) {
        Fail(req->Id(), "File access outside the content folder is refused");
        return;
    }
    uint64_t id = req->Id();
    auto s = shared;
    std::string path = *file;
    // The file is read in a later task, so even a local file completes after Send has returned.
    // Failures leave the status at 0.
    world.Post([s, id, path] {
        if (!s->client) return;
        std::error_code ec;
        WebResponse r;
        if (!fs::is_regular_file(path, ec)) {
            r.error = "Cannot open the file";
        } else {
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            if (!in.good() && !in.eof()) r.error = "Cannot read the file";
            else {
                r.status = 200;
                r.bytes = ss.str();
            }
        }
        s->client->OnFinish(id, std::move(r));
    });
}

void WebClient::OnProgress(uint64_t id, uint64_t received, uint64_t total) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    WebRequest& req = *it->second;
    req.downloaded = received;
    if (total > 0) {
        // Held below 1 because the request is not done until OnFinish: 50 of 200 bytes gives 0.25,
        // but 200 of 200 gives 0.999. With a total of 0 just the byte count moves.
        float p = float(double(received) / double(total));
        req.SetProgress(p < 0.999f ? p : 0.999f);
    }
}

void WebClient::OnFinish(uint64_t id, WebResponse response) {
    auto it = pending.find(id);
    if (it == pending.end()) return;  // aborted or timed out meanwhile
    // Keeps the request alive past the erase. It leaves pending before Complete, so whatever runs
    // on completion can send new requests without meeting this one.
    std::shared_ptr<WebRequest> req = it->second;
    pending.erase(it);
    req->client = nullptr;
    req->status = response.status;
    req->bytes = std::move(response.bytes);
    req->downloaded = req->bytes.size();
    std::string error = std::move(response.error);
    // A transport error takes precedence over the status. A 404 without one becomes "HTTP error
    // 404", and its body stays readable.
    if (error.empty() && response.status >= 400) error = "HTTP error " + std::to_string(response.status);
    req->Complete(error);
}

void WebClient::Abort(WebRequest& req, const std::string& error) {
    auto it = pending.find(req.Id());
    if (it == pending.end()) return;
    // pending may hold the last owner of req, so this copy must be taken before the erase.
    std::shared_ptr<WebRequest> keep = it->second;
    pending.erase(it);
    keep->client = nullptr;
    // The test looks at the address alone, so Cancel can name an id the transport has already
    // finished or, for a routed address, never started.
    if (StartsWith(keep->Url(), "http://") || StartsWith(keep->Url(), "https://")) Network().Cancel(keep->Id());
    keep->Complete(error);
}

void WebClient::CheckTimeouts() {
    if (pending.empty()) return;
    double now = world.GetTime().realtimeSinceStartup;
    // Collected first because Abort erases from pending, which would break the loop over it. If
    // completing one request ends another in this list, Abort finds no entry for it and returns.
    std::vector<std::shared_ptr<WebRequest>> late;
    for (auto& [id, req] : pending)
        if (req->deadline <= now) late.push_back(req);
    for (auto& r : late) Abort(*r, "Request timeout");
}

// ---- forms ----

void WebForm::AddField(std::string name, std::string value) {
    parts.push_back(Part{std::move(name), std::move(value), "", ""});
}

void WebForm::AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string mimeType) {
    parts.push_back(Part{std::move(name), std::move(bytes), std::move(fileName), std::move(mimeType)});
}

// Gives the first part of that name when there are duplicates. The pointer goes stale when another
// part is added.
const WebForm::Part* WebForm::Find(std::string_view name) const {
    for (auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Counts up until the text occurs in no part's data or name, since a match inside the data would
// end that part early. Data containing the candidate numbered 0 moves the choice on to 1.
std::string WebForm::Boundary() const {
    for (unsigned n = 0;; ++n) {
        std::string b = "----VexmoraFormBoundary" + std::to_string(n);
        bool clash = false;
        for (auto& p : parts)
            if (p.data.find(b) != std::string::npos || p.name.find(b) != std::string::npos) clash = true;
        if (!clash) return b;
    }
}

std::string WebForm::Encode() const {
    std::string b = Boundary();
    std::string out;
    for (auto& p : parts) {
        out += "--" + b + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + p.name + "\"";
        if (!p.fileName.empty()) out += "; filename=\"" + p.fileName + "\"";
        out += "\r\n";
        if (!p.mimeType.empty()) out += "Content-Type: " + p.mimeType + "\r\n";
        out += "\r\n" + p.data + "\r\n";
    }
    // The two trailing dashes mark the end of the form; a form without parts encodes to this line
    // alone.
    out += "--" + b + "--\r\n";
    return out;
}

}  // namespace engine::web
