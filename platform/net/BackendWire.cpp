/*
 * Converts the backend's results, arguments and errors to JSON and back, so that both ends of the
 * connection agree on one form. Every type with a ToJson here has a FromJson reading the same
 * field names, and the two must be changed together. Larger types are built from the smaller
 * conversions, so the checks on integers, texts and times apply inside lists and maps too. Input
 * of the wrong form throws WireError, which the HTTP server answers with 400; only ErrorFromJson
 * accepts anything and falls back to a general error.
 */
#include "platform/net/BackendWire.h"

namespace platform::net {

using namespace backend;

namespace {

// An absent text becomes null, while a present but empty one stays "", so the two remain distinct
// on the wire.
Json Opt(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// The reverse of Opt: a missing field and a null both give no value, but a field of another type,
// such as a number, is an error and not treated as absent.
std::optional<std::string> OptField(const Json& j, const char* name) {
    if (!j.is_object()) throw WireError("expected an object");
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw WireError(std::string("field '") + name + "': expected a text");
    return it->get<std::string>();
}

Json IntMap(const std::map<std::string, int>& m) {
    Json j = Json::object();
    for (const auto& [k, v] : m) j[k] = v;
    return j;
}

std::map<std::string, int> IntMapField(const Json& j, const char* name) {
    auto o = Field<Json>(j, name);
    if (!o.is_object()) throw WireError(std::string("field '") + name + "': expected an object");
    std::map<std::string, int> m;
    for (auto it = o.begin(); it != o.end(); ++it) {
        int v = 0;
        // Uses the checked integer conversion, so one value such as 1.5 or 2147483648 rejects the
        // whole map.
        FromJson(it.value(), v);
        m[it.key()] = v;
    }
    return m;
}

Json ToJsonItem(const ItemInstance& i) {
    return Json{{"itemInstanceId", i.itemInstanceId}, {"itemId", i.itemId},
                {"catalogVersion", i.catalogVersion}, {"displayName", i.displayName},
                {"unitPrice", i.unitPrice}, {"unitCurrency", i.unitCurrency},
                {"purchaseDate", ToJson(i.purchaseDate)}};
}

// Builds the item locally and returns it whole, so a bad field throws without leaving a
// half-filled item with the caller.
ItemInstance ItemFromJson(const Json& j) {
    ItemInstance i;
    i.itemInstanceId = Field<std::string>(j, "itemInstanceId");
    i.itemId = Field<std::string>(j, "itemId");
    i.catalogVersion = Field<std::string>(j, "catalogVersion");
    i.displayName = Field<std::string>(j, "displayName");
    i.unitPrice = Field<int>(j, "unitPrice");
    i.unitCurrency = Field<std::string>(j, "unitCurrency");
    i.purchaseDate = Field<TimePoint>(j, "purchaseDate");
    return i;
}

Json Items(const std::vector<ItemInstance>& items) {
    Json a = Json::array();
    for (const auto& i : items) a.push_back(ToJsonItem(i));
    return a;
}

std::vector<ItemInstance> ItemsField(const Json& j, const char* name) {
    auto a = Field<Json>(j, name);
    if (!a.is_array()) throw WireError(std::string("field '") + name + "': expected an array");
    std::vector<ItemInstance> items;
    // One malformed element fails the whole list; none is skipped.
    for (const auto& e : a) items.push_back(ItemFromJson(e));
    return items;
}

}  // namespace

Json ToJson(const SignInResult& v) {
    return Json{{"playFabId", v.playFabId}, {"sessionTicket", v.sessionTicket}, {"newlyCreated", v.newlyCreated}};
}
Json ToJson(const PlayerProfile& v) { return Json{{"playerId", v.playerId}, {"displayName", Opt(v.displayName)}}; }
Json ToJson(const AccountInfo& v) {
    return Json{{"playFabId", v.playFabId}, {"displayName", Opt(v.displayName)}, {"created", ToJson(v.created)},
                {"customId", Opt(v.customId)}, {"facebookId", Opt(v.facebookId)}, {"googleId", Opt(v.googleId)}};
}
Json ToJson(const DataMap& v) {
    Json j = Json::object();
    // Each key maps to an object with its value and time, unlike the plain key-to-text form of
    // TextMap below.
    for (const auto& [k, r] : v) j[k] = Json{{"value", r.value}, {"lastUpdated", ToJson(r.lastUpdated)}};
    return j;
}
Json ToJson(const TextMap& v) {
    Json j = Json::object();
    for (const auto& [k, s] : v) j[k] = s;
    return j;
}
Json ToJson(const CurrencyResult& v) {
    return Json{{"playFabId", v.playFabId}, {"virtualCurrency", v.virtualCurrency}, {"balance", v.balance},
                {"balanceChange", v.balanceChange}};
}
Json ToJson(const Inventory& v) { return Json{{"items", Items(v.items)}, {"virtualCurrency", IntMap(v.virtualCurrency)}}; }
Json ToJson(const CatalogItem& v) {
    return Json{{"itemId", v.itemId}, {"displayName", v.displayName},
                {"virtualCurrencyPrices", IntMap(v.virtualCurrencyPrices)},
                {"bundledVirtualCurrencies", IntMap(v.bundledVirtualCurrencies)}};
}
Json ToJson(const PurchaseResult& v) { return Json{{"items", Items(v.items)}}; }
Json ToJson(const ReceiptRedemption& v) {
    return Json{{"productId", v.productId}, {"transactionId", v.transactionId}, {"item", ToJsonItem(v.item)},
                {"credited", IntMap(v.credited)}, {"balances", IntMap(v.balances)}};
}
Json ToJson(const StatisticValue& v) { return Json{{"statisticName", v.statisticName}, {"value", v.value}}; }
Json ToJson(const StatisticUpdate& v) { return Json{{"statisticName", v.statisticName}, {"value", v.value}}; }
Json ToJson(const CurrencyChange& v) { return Json{{"code", v.code}, {"amount", v.amount}}; }
Json ToJson(const LeaderboardEntry& v) {
    return Json{{"playFabId", v.playFabId}, {"displayName", Opt(v.displayName)}, {"position", v.position},
                {"statValue", v.statValue}};
}
// The clock's own ticks, so a time read back is the time stored.
Json ToJson(const TimePoint& v) { return Json(int64_t(v.time_since_epoch().count())); }
// An empty result is {} and not null, because its FromJson insists on an object.
Json ToJson(const Empty&) { return Json::object(); }
Json ToJson(const std::string& v) { return Json(v); }

// Like the other struct conversions, fills v field by field. If a later field throws, the earlier
// ones are already overwritten, so v must be dropped after an exception.
void FromJson(const Json& j, SignInResult& v) {
    v.playFabId = Field<std::string>(j, "playFabId");
    v.sessionTicket = Field<std::string>(j, "sessionTicket");
    v.newlyCreated = Field<bool>(j, "newlyCreated");
}
void FromJson(const Json& j, PlayerProfile& v) {
    v.playerId = Field<std::string>(j, "playerId");
    v.displayName = OptField(j, "displayName");
}
void FromJson(const Json& j, AccountInfo& v) {
    v.playFabId = Field<std::string>(j, "playFabId");
    v.displayName = OptField(j, "displayName");
    v.created = Field<TimePoint>(j, "created");
    v.customId = OptField(j, "customId");
    v.facebookId = OptField(j, "facebookId");
    v.googleId = OptField(j, "googleId");
}
void FromJson(const Json& j, DataMap& v) {
    if (!j.is_object()) throw WireError("expected an object");
    // Decoding replaces the content; keys that v held before do not survive.
    v.clear();
    for (auto it = j.begin(); it != j.end(); ++it)
        v[it.key()] = DataRecord{Field<std::string>(it.value(), "value"), Field<TimePoint>(it.value(), "lastUpdated")};
}
void FromJson(const Json& j, TextMap& v) {
    if (!j.is_object()) throw WireError("expected an object");
    v.clear();
    // The entry is created before its value is checked, so a value that is not a text throws and
    // leaves an empty entry in v.
    for (auto it = j.begin(); it != j.end(); ++it) FromJson(it.value(), v[it.key()]);
}
void FromJson(const Json& j, CurrencyResult& v) {
    v.playFabId = Field<std::string>(j, "playFabId");
    v.virtualCurrency = Field<std::string>(j, "virtualCurrency");
    v.balance = Field<int>(j, "balance");
    v.balanceChange = Field<int>(j, "balanceChange");
}
void FromJson(const Json& j, Inventory& v) {
    v.items = ItemsField(j, "items");
    v.virtualCurrency = IntMapField(j, "virtualCurrency");
}
void FromJson(const Json& j, CatalogItem& v) {
    v.itemId = Field<std::string>(j, "itemId");
    v.displayName = Field<std::string>(j, "displayName");
    v.virtualCurrencyPrices = IntMapField(j, "virtualCurrencyPrices");
    v.bundledVirtualCurrencies = IntMapField(j, "bundledVirtualCurrencies");
}
void FromJson(const Json& j, PurchaseResult& v) { v.items = ItemsField(j, "items"); }
void FromJson(const Json& j, ReceiptRedemption& v) {
    v.productId = Field<std::string>(j, "productId");
    v.transactionId = Field<std::string>(j, "transactionId");
    v.item = ItemFromJson(Field<Json>(j, "item"));
    v.credited = IntMapField(j, "credited");
    v.balances = IntMapField(j, "balances");
}
void FromJson(const Json& j, StatisticValue& v) {
    v.statisticName = Field<std::string>(j, "statisticName");
    v.value = Field<int>(j, "value");
}
void FromJson(const Json& j, StatisticUpdate& v) {
    v.statisticName = Field<std::string>(j, "statisticName");
    v.value = Field<int>(j, "value");
}
void FromJson(const Json& j, CurrencyChange& v) {
    v.code = Field<std::string>(j, "code");
    v.amount = Field<int>(j, "amount");
}
void FromJson(const Json& j, LeaderboardEntry& v) {
    v.playFabId = Field<std::string>(j, "playFabId");
    v.displayName = OptField(j, "displayName");
    v.position = Field<int>(j, "position");
    v.statValue = Field<int>(j, "statValue");
}
void FromJson(const Json& j, TimePoint& v) {
    if (!j.is_number_integer()) throw WireError("expected a time");
    // The number is taken as ticks of this clock, so both ends must use the same tick length; with
    // nanoseconds on one side and microseconds on the other, times would be off by a factor of
    // 1000.
    v = TimePoint(TimePoint::duration(j.get<int64_t>()));
}
void FromJson(const Json& j, Empty&) {
    // Only the kind is checked; fields inside the object are ignored.
    if (!j.is_object()) throw WireError("expected an object");
}
void FromJson(const Json& j, std::string& v) {
    if (!j.is_string()) throw WireError("expected a text");
    v = j.get<std::string>();
}
void FromJson(const Json& j, int& v) {
    // Amounts and positions are 32-bit; anything else is a malformed request, not a wrap.
    if (!j.is_number_integer()) throw WireError("expected an integer");
    auto n = j.get<int64_t>();
    // Must be tested apart from n: 18446744073709551615 read as a signed 64-bit number turns into
    // -1, which would pass the range check below.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX)) throw WireError("integer out of range");
    // Catches what is too small, for example -2147483649; the limits themselves are accepted.
    if (n < INT32_MIN || n > INT32_MAX) throw WireError("integer out of range");
    v = int(n);
}
void FromJson(const Json& j, bool& v) {
    // No conversion from 0, 1 or "true": just the JSON literals count.
    if (!j.is_boolean()) throw WireError("expected true or false");
    v = j.get<bool>();
}

// The code travels by name, so the numbers behind the enum can differ between client and server.
Json ErrorJson(const Error& e) { return Json{{"code", ErrorCodeName(e.code)}, {"message", e.message}}; }

// Tries each code's name in turn and leaves code untouched when none matches.
bool ErrorCodeFromName(const std::string& name, ErrorCode& code) {
    // Relies on the codes running from 0 without gaps and on NotConfigured being the last; a code
    // added after it would not be recognised until this bound is moved.
    for (int i = 0; i <= int(ErrorCode::NotConfigured); ++i) {
        if (name == ErrorCodeName(ErrorCode(i))) {
            code = ErrorCode(i);
            return true;
        }
    }
    return false;
}

// Does not throw on an unexpected form, since it already runs on the error path. Whatever cannot
// be read leaves ServiceUnavailable as the code.
Error ErrorFromJson(const Json& j) {
    Error e{ErrorCode::ServiceUnavailable, ""};
    if (!j.is_object()) return MakeError(ErrorCode::ServiceUnavailable, "malformed error from the server");
    // ErrorCodeFromName writes a known code straight into e.code as part of the condition. An
    // unknown name, say from a newer server, gives ServiceUnavailable and still keeps the message
    // read below.
    if (auto c = j.find("code"); c != j.end() && c->is_string() && !ErrorCodeFromName(c->get<std::string>(), e.code))
        e.code = ErrorCode::ServiceUnavailable;
    if (auto m = j.find("message"); m != j.end() && m->is_string()) e.message = m->get<std::string>();
    return e;
}

}  // namespace platform::net
