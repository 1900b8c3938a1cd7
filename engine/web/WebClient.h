#pragma once
// Web requests of one world (`world.Service<engine::web::WebClient>()`).
//
//   auto req = web.Get(address);
//   co_await req;                      // in a routine; or req->OnCompleted(...)
//   if (req->IsError()) ... req->Error() ... else ... req->Text() ...
//
// Answers always arrive on the world's thread through its main-thread queue, never inside the
// call. Addresses:
//   http:// https://  through the network transport (libcurl on a worker thread by default);
//   file://<path>     a file inside the content folder only (a relative path, or an absolute one
//                     that lies inside it);
//   local://...       in-process stand-ins of outside services (the default probe and
//                     IP-geolocation addresses), and any prefix routed with Route().
// Timeouts are counted in the world's real time, so a stalled transfer always ends.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/web/WebRequest.h"

namespace engine {
class World;
}

namespace engine::web {

// Settings of the web layer. The game runs with no network by default: the probe and the
// geolocation addresses point at in-process stand-ins.
struct WebSettings {
    double timeoutSeconds = 30;
    std::string probeAddress = "local://probe";
    std::string geolocationAddress = "local://ip-geolocation";
    // The geolocation stand-in answers from these (countryCode is the device region).
    std::string deviceRegion = "US";
    std::string standInCountry = "United States";
    std::string standInCity = "";
    std::string standInTimezone = "UTC";
    double standInLat = 0;
    double standInLon = 0;
};

// Where a transport sends its answer. Thread-safe; calls after the world has gone are dropped.
class WebReplySink {
public:
    virtual ~WebReplySink() = default;
    virtual void Progress(uint64_t received, uint64_t total) = 0;
    virtual void Finish(WebResponse response) = 0;
};

// Carries http and https requests. Start and Cancel are called on the world's thread; the
// sink may be called from any thread.
class WebTransport {
public:
    virtual ~WebTransport() = default;
    virtual void Start(uint64_t id, const WebRequestData& request, std::shared_ptr<WebReplySink> sink) = 0;
    virtual void Cancel(uint64_t id) = 0;
};

class WebClient {
public:
    explicit WebClient(World& world);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    WebSettings& Settings() { return settings; }

    std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds = 0);
    std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, const std::string& contentType,
                                     double timeoutSeconds = 0);
    std::shared_ptr<WebRequest> Post(const std::string& url, const WebForm& form, double timeoutSeconds = 0);
    std::shared_ptr<WebRequest> Send(WebRequestData request);

    // In-process answers for every address that starts with `prefix` (longest prefix wins),
    // whatever its scheme. The handler runs on the world's thread in a later frame and answers
    // through the sink, at once or later (or never: the request then times out).
    using Handler = std::function<void(const WebRequestData&, std::shared_ptr<WebReplySink>)>;
    void Route(const std::string& prefix, Handler handler);
    // A fixed answer for a prefix.
    void RouteFixed(const std::string& prefix, WebResponse response);
    void Unroute(const std::string& prefix);
    // Replaces the network transport (null restores libcurl).
    void SetTransport(std::shared_ptr<WebTransport> transport);

    size_t PendingCount() const { return pending.size(); }

    // The geolocation stand-in's answer: {"country","countryCode","city","timezone","lat","lon"}.
    std::string GeolocationStandInReply() const;

private:
    friend class WebRequest;
    struct Shared;
    class Sink;

    void StartRequest(const std::shared_ptr<WebRequest>& req);
    void ServeFile(const std::shared_ptr<WebRequest>& req);
    void ServeLocal(const std::shared_ptr<WebRequest>& req);
    void OnProgress(uint64_t id, uint64_t received, uint64_t total);
    void OnFinish(uint64_t id, WebResponse response);
    void Fail(uint64_t id, const std::string& error);
    void Abort(WebRequest& req, const std::string& error);
    void CheckTimeouts();
    WebTransport& Network();

    World& world;
    WebSettings settings;
    std::shared_ptr<Shared> shared;  // what the sinks reach; cut when the client goes
    std::map<uint64_t, std::shared_ptr<WebRequest>> pending;
    std::map<std::string, Handler> routes;
    std::shared_ptr<WebTransport> transport;
    std::shared_ptr<WebTransport> curl;
    uint64_t nextId = 1;
    int hookToken = 0;
};

}  // namespace engine::web
