#include "platform/net/BackendHttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/BackendWire.h"

namespace platform::net {

using namespace backend;

namespace {

using Handler = std::function<Json(BackendService&, const std::string& ticket, const Json& body)>;

template <class T>
Json Answer(const Result<T>& r) {
    return ReplyJson(r);
}

std::vector<std::string> Texts(const Json& j, const char* name) {
    return Field<std::vector<std::string>>(j, name);
}

// Every operation a signed-in game may call, by the name BackendClient gives it.
const std::map<std::string, Handler>& Handlers() {
    static const std::map<std::string, Handler> table = {
        {"LoginWithCustomID", [](BackendService& s, const std::string&, const Json& b) {
             return Answer(s.LoginWithCustomID(Field<std::string>(b, "titleId"), Field<std::string>(b, "customId"),
                                               Field<bool>(b, "createAccount")));
         }},
        {"LoginWithFacebook", [](BackendService& s, const std::string&, const Json& b) {
             return Answer(s.LoginWithFacebook(Field<std::string>(b, "titleId"), Field<std::string>(b, "accessToken"),
                                               Field<bool>(b, "createAccount")));
         }},
        {"LoginWithGoogle", [](BackendService& s, const std::string&, const Json& b) {
             return Answer(s.LoginWithGoogle(Field<std::string>(b, "titleId"), Field<std::string>(b, "serverAuthCode"),
                                             Field<bool>(b, "createAccount")));
         }},
        {"LinkFacebookAccount", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkFacebookAccount(t, Field<std::string>(b, "accessToken"), Field<bool>(b, "forceLink")));
         }},
        {"LinkGoogleAccount", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkGoogleAccount(t, Field<std::string>(b, "serverAuthCode"), Field<bool>(b, "forceLink")));
         }},
        {"LinkCustomID", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkCustomID(t, Field<std::string>(b, "customId"), Field<bool>(b, "forceLink")));
         }},
        {"GetPlayerProfile", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetPlayerProfile(t, Field<std::string>(b, "playFabId")));
         }},
        {"GetUserAccountInfo",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetUserAccountInfo(t)); }},
        {"UpdateUserTitleDisplayName", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserTitleDisplayName(t, Field<std::string>(b, "displayName")));
         }},
        {"GetPlayersInSegment", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetPlayersInSegment(t, Field<std::string>(b, "segmentId")));
         }},
        {"GetTitleData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetTitleData(t, Texts(b, "keys")));
         }},
        {"SetTitleData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.SetTitleData(t, Field<std::string>(b, "key"), Field<std::string>(b, "value")));
         }},
        {"GetUserData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetUserData(t, Field<std::string>(b, "playFabId"), Texts(b, "keys")));
         }},
        {"UpdateUserData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserData(t, Field<TextMap>(b, "data"), Texts(b, "keysToRemove")));
         }},
        {"AddUserVirtualCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.AddUserVirtualCurrency(t, Field<std::string>(b, "code"), Field<int>(b, "amount")));
         }},
        {"SubtractUserVirtualCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.SubtractUserVirtualCurrency(t, Field<std::string>(b, "code"), Field<int>(b, "amount")));
         }},
        {"UpdateUserDataAndCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserDataAndCurrency(t, Field<TextMap>(b, "data"),
                                                       Field<std::vector<CurrencyChange>>(b, "changes")));
         }},
        {"GetUserInventory",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetUserInventory(t)); }},
        {"GetCatalogItems", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetCatalogItems(t, Field<std::string>(b, "catalogVersion")));
         }},
        {"PurchaseItem", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.PurchaseItem(t, Field<std::string>(b, "catalogVersion"), Field<std::string>(b, "itemId"),
                                          Field<int>(b, "price"), Field<std::string>(b, "currency")));
         }},
        {"RedeemStoreReceipt", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(
                 s.RedeemStoreReceipt(t, Field<std::string>(b, "catalogVersion"), Field<std::string>(b, "receipt")));
         }},
        {"UpdatePlayerStatistics", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdatePlayerStatistics(t, Field<std::vector<StatisticUpdate>>(b, "updates")));
         }},
        {"GetPlayerStatistics",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetPlayerStatistics(t)); }},
        {"GetLeaderboard", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetLeaderboard(t, Field<std::string>(b, "statisticName"), Field<int>(b, "startPosition"),
                                            Field<int>(b, "maxResults")));
         }},
        {"GetLeaderboardAroundPlayer", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetLeaderboardAroundPlayer(t, Field<std::string>(b, "statisticName"),
                                                        Field<int>(b, "maxResults")));
         }},
        {"UpdateUserPublisherData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserPublisherData(t, Field<TextMap>(b, "data")));
         }},
        {"GetUserPublisherData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetUserPublisherData(t, Field<std::string>(b, "playFabId")));
         }},
        {"GetTime", [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetTime(t)); }},
    };
    return table;
}

std::string ErrorBody(ErrorCode code, const std::string& message) {
    return Json{{"error", ErrorJson(MakeError(code, message))}}.dump();
}

}  // namespace

struct BackendHttpServer::Impl {
    std::shared_ptr<BackendService> service;
    HttpServerSettings settings;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
    bool tls = false;
    std::atomic<bool> finished{false};
    // Requests per connection in the current second.
    struct Window {
        std::chrono::steady_clock::time_point start;
        int count = 0;
    };
    std::mutex rateMutex;
    std::map<std::string, Window> windows;

    void Log(const std::string& line) const {
        if (settings.log) settings.log(line);
    }

    bool Admit(const httplib::Request& req) {
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(rateMutex);
        if (windows.size() > 10000) windows.clear();  // forgets closed connections
        auto& w = windows[req.remote_addr + ":" + std::to_string(req.remote_port)];
        if (now - w.start >= std::chrono::seconds(1)) {
            w.start = now;
            w.count = 0;
        }
        return ++w.count <= settings.maxRequestsPerSecond;
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        auto from = req.remote_addr + ":" + std::to_string(req.remote_port);
        if (!Admit(req)) {
            Log("backend server: " + from + " over the rate limit; connection closed");
            res.status = 429;
            res.set_header("Connection", "close");
            res.set_content(ErrorBody(ErrorCode::ServiceUnavailable, "too many requests"), "application/json");
            return;
        }
        std::string op = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        const auto& table = Handlers();
        auto it = table.find(op);
        if (it == table.end()) {
            Log("backend server: " + from + " asked for an unknown operation");
            res.status = 404;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "unknown operation"), "application/json");
            return;
        }
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded()) {
            Log("backend server: " + from + " sent malformed JSON to " + op);
            res.status = 400;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "malformed JSON"), "application/json");
            return;
        }
        std::string ticket = req.get_header_value(kSessionHeader);
        try {
            res.set_content(it->second(*service, ticket, body).dump(), "application/json");
        } catch (const WireError& e) {
            Log("backend server: " + from + " sent a malformed " + op + ": " + e.what());
            res.status = 400;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, e.what()), "application/json");
        } catch (const std::exception& e) {
            Log("backend server: " + op + " failed: " + e.what());
            res.status = 500;
            res.set_content(ErrorBody(ErrorCode::DatabaseError, "internal error"), "application/json");
        }
    }
};

Result<std::unique_ptr<BackendHttpServer>> BackendHttpServer::Start(std::shared_ptr<BackendService> service,
                                                                     HttpServerSettings settings) {
    if (!service) return MakeError(ErrorCode::ServiceUnavailable, "no backend service");
    auto impl = std::make_unique<Impl>();
    impl->service = std::move(service);
    impl->settings = std::move(settings);
    const auto& s = impl->settings;
    if (!s.certFile.empty() || !s.keyFile.empty()) {
        if (s.certFile.empty() || s.keyFile.empty())
            return MakeError(ErrorCode::NotConfigured, "TLS needs both a certificate and a key");
        auto ssl = std::make_unique<httplib::SSLServer>(s.certFile.c_str(), s.keyFile.c_str());
        if (!ssl->is_valid())
            return MakeError(ErrorCode::NotConfigured, "cannot read the certificate " + s.certFile + " or key " + s.keyFile);
        impl->http = std::move(ssl);
        impl->tls = true;
    } else {
        impl->http = std::make_unique<httplib::Server>();
    }
    auto* raw = impl.get();
    impl->http->set_payload_max_length(s.maxBodyBytes);
    impl->http->set_read_timeout(10, 0);
    // Small requests and answers: never wait for the next segment (Nagle's algorithm).
    impl->http->set_tcp_nodelay(true);
    // An idle connection closes after a second, so a stop never waits long for one.
    impl->http->set_keep_alive_timeout(1);
    // A game keeps one connection for its calls; the rate limit counts per connection.
    impl->http->set_keep_alive_max_count(1000000);
    impl->http->set_write_timeout(10, 0);
    impl->http->Post(R"(/v1/([A-Za-z]+))",
                     [raw](const httplib::Request& req, httplib::Response& res) { raw->Handle(req, res); });
    impl->http->set_error_handler([raw](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) raw->Log("backend server: " + req.remote_addr + " sent an oversized request");
        res.set_content(ErrorBody(ErrorCode::InvalidRequest, "request refused (" + std::to_string(res.status) + ")"),
                        "application/json");
    });
    if (s.port == 0) impl->port = impl->http->bind_to_any_port(s.host);
    else impl->port = impl->http->bind_to_port(s.host, s.port) ? s.port : -1;
    if (impl->port <= 0)
        return MakeError(ErrorCode::ServiceUnavailable, "cannot listen on " + s.host + ":" + std::to_string(s.port));
    impl->thread = std::thread([raw] {
        raw->http->listen_after_bind();
        raw->finished = true;
    });
    // A stop before the loop runs would be lost; wait for it.
    while (!raw->http->is_running() && !raw->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<BackendHttpServer>(new BackendHttpServer(std::move(impl)));
}

BackendHttpServer::BackendHttpServer(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

BackendHttpServer::~BackendHttpServer() { Stop(); }

int BackendHttpServer::Port() const { return impl->port; }
bool BackendHttpServer::Tls() const { return impl->tls; }

void BackendHttpServer::Stop() {
    if (!impl->thread.joinable()) return;
    impl->http->stop();
    impl->thread.join();
}

}  // namespace platform::net
