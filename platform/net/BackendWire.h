#pragma once
// The backend's calls as JSON: what the network client sends and the server answers. One
// request is a POST of a JSON object to "/v1/<operation>" with the session ticket in the
// "X-Session" header; the answer is {"ok":value} or {"error":{"code","message"}}.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/backend/BackendTypes.h"

namespace platform::net {

using Json = nlohmann::ordered_json;

inline constexpr const char* kSessionHeader = "X-Session";
inline constexpr const char* kApiPrefix = "/v1/";

// Reading a request or reply that does not have the expected form throws WireError.
struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json ToJson(const backend::SignInResult& v);
Json ToJson(const backend::PlayerProfile& v);
Json ToJson(const backend::AccountInfo& v);
Json ToJson(const backend::DataMap& v);
Json ToJson(const backend::TextMap& v);
Json ToJson(const backend::CurrencyResult& v);
Json ToJson(const backend::Inventory& v);
Json ToJson(const backend::CatalogItem& v);
Json ToJson(const backend::PurchaseResult& v);
Json ToJson(const backend::ReceiptRedemption& v);
Json ToJson(const backend::StatisticValue& v);
Json ToJson(const backend::StatisticUpdate& v);
Json ToJson(const backend::CurrencyChange& v);
Json ToJson(const backend::LeaderboardEntry& v);
Json ToJson(const backend::TimePoint& v);
Json ToJson(const backend::Empty& v);
Json ToJson(const std::string& v);
template <class T>
Json ToJson(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(ToJson(e));
    return a;
}

void FromJson(const Json& j, backend::SignInResult& v);
void FromJson(const Json& j, backend::PlayerProfile& v);
void FromJson(const Json& j, backend::AccountInfo& v);
void FromJson(const Json& j, backend::DataMap& v);
void FromJson(const Json& j, backend::TextMap& v);
void FromJson(const Json& j, backend::CurrencyResult& v);
void FromJson(const Json& j, backend::Inventory& v);
void FromJson(const Json& j, backend::CatalogItem& v);
void FromJson(const Json& j, backend::PurchaseResult& v);
void FromJson(const Json& j, backend::ReceiptRedemption& v);
void FromJson(const Json& j, backend::StatisticValue& v);
void FromJson(const Json& j, backend::StatisticUpdate& v);
void FromJson(const Json& j, backend::CurrencyChange& v);
void FromJson(const Json& j, backend::LeaderboardEntry& v);
void FromJson(const Json& j, backend::TimePoint& v);
void FromJson(const Json& j, backend::Empty& v);
void FromJson(const Json& j, std::string& v);
void FromJson(const Json& j, int& v);
void FromJson(const Json& j, bool& v);
inline void FromJson(const Json& j, Json& v) { v = j; }
template <class T>
void FromJson(const Json& j, std::vector<T>& v) {
    if (!j.is_array()) throw WireError("expected an array");
    v.clear();
    for (const auto& e : j) FromJson(e, v.emplace_back());
}

// A named field of a request or reply object.
template <class T>
T Field(const Json& j, const char* name) {
    if (!j.is_object()) throw WireError("expected an object");
    auto it = j.find(name);
    if (it == j.end()) throw WireError(std::string("missing field '") + name + "'");
    T v{};
    try {
        FromJson(*it, v);
    } catch (const WireError& e) {
        throw WireError(std::string("field '") + name + "': " + e.what());
    }
    return v;
}

Json ErrorJson(const backend::Error& e);
// The error of an {"error":...} reply; unknown codes read as ServiceUnavailable.
backend::Error ErrorFromJson(const Json& j);
bool ErrorCodeFromName(const std::string& name, backend::ErrorCode& code);

// A whole reply: {"ok":...} or {"error":...}.
template <class T>
Json ReplyJson(const backend::Result<T>& r) {
    Json j = Json::object();
    if (r) j["ok"] = ToJson(r.Value());
    else j["error"] = ErrorJson(r.Err());
    return j;
}

template <class T>
backend::Result<T> ReplyFromJson(const Json& j) {
    if (!j.is_object()) throw WireError("expected an object");
    if (auto e = j.find("error"); e != j.end()) return ErrorFromJson(*e);
    auto ok = j.find("ok");
    if (ok == j.end()) throw WireError("a reply holds neither 'ok' nor 'error'");
    T v{};
    FromJson(*ok, v);
    return v;
}

}  // namespace platform::net
