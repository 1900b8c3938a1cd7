#pragma once
// Stored records: each record type lists its fields once, in declaration order, and that one
// list drives the JSON text (title data, player data), the byte payloads of remote calls and
// deep copies (Payload.h).
//
//   struct GunDataOnServer {
//       std::string GunID;
//       std::vector<int> UpgradedTimes{0, 0, 0, 0};
//       int BreakthroughTimes = 0;
//       bool IsUnlocked = false;
//       VEX_RECORD(GunDataOnServer,
//                  VEX_FIELD(GunID, ToString),
//                  VEX_FIELD(UpgradedTimes, ToListInt),
//                  VEX_FIELD(BreakthroughTimes, ToInt),
//                  VEX_FIELD(IsUnlocked))          // the converter is optional
//   };
//
// Field types: bool, integers, float, double, std::string, enums with a declared range
// (VEX_ENUM_RANGE), other records, std::vector, std::map<std::string, T> and std::shared_ptr
// of any of these.
//
// JSON rules: keys in declaration order; absent keys and null values keep the record's
// defaults; unknown keys are ignored; floats are written as the shortest text that reads back
// as the same float, with at least one decimal (2.0). A value that does not convert fails the
// read of the whole record and nothing partly read is handed out. A float field refuses "NaN",
// "Infinity" and a value beyond a float.
//
// Sane values: a field may state what its numbers may be (every element of a list or map of
// numbers) and, for a list or map, how many rows it may hold; the JSON read checks both:
//
//       VEX_FIELD(Price).In(0, 1000000)            // out of range: the read fails
//       VEX_FIELD(MaxTime).InOrDefault(1, 3600)    // out of range: the default, with a warning
//       VEX_FIELD(listGun).Rows(1, 500)            // an absent or empty list fails too
//
// The message names the path and the field ("listGun[2].Price: -5 is out of range 0 to
// 1000000"). Warnings go to the log (see WarningPrefix). The byte form does not check them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/foundation/ValueConverters.h"

namespace game {

using Json = nlohmann::ordered_json;

namespace record {

// Bounds of an enumeration's values, declared with VEX_ENUM_RANGE next to the enumeration.
struct EnumBounds {
    int64_t min;
    int64_t max;
};

template <class T>
concept IsRecord = requires { T::Fields(); };

template <class E>
concept HasEnumRange = std::is_enum_v<E> && requires(E e) {
    { VexEnumRange(e) } -> std::same_as<EnumBounds>;
};

template <class T>
struct IsMap : std::false_type {};
template <class T, class C, class A>
struct IsMap<std::map<std::string, T, C, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
constexpr bool IsSupported() {
    if constexpr (std::is_same_v<T, bool> || kIsIntegral<T> || kIsFloat<T> || std::is_same_v<T, std::string>)
        return true;
    else if constexpr (std::is_enum_v<T>) return HasEnumRange<T>;
    else if constexpr (IsVector<T>::value) return IsSupported<typename IsVector<T>::Element>();
    else if constexpr (IsMap<T>::value) return IsSupported<typename IsMap<T>::Element>();
    else if constexpr (IsSharedPtr<T>::value) return IsSupported<typename IsSharedPtr<T>::Element>();
    else return IsRecord<T>;
}

// Whether a field's value is numbers: a number, or a list, map or shared list of them.
template <class M>
constexpr bool HoldsNumbers() {
    if constexpr (kIsIntegral<M> || kIsFloat<M>) return true;
    else if constexpr (IsVector<M>::value) return HoldsNumbers<typename IsVector<M>::Element>();
    else if constexpr (IsMap<M>::value) return HoldsNumbers<typename IsMap<M>::Element>();
    else if constexpr (IsSharedPtr<M>::value) return HoldsNumbers<typename IsSharedPtr<M>::Element>();
    else return false;
}
// Whether a field's value has rows: a list, a map or a shared list.
template <class M>
constexpr bool HoldsRows() {
    if constexpr (IsVector<M>::value || IsMap<M>::value) return true;
    else if constexpr (IsSharedPtr<M>::value) return HoldsRows<typename IsSharedPtr<M>::Element>();
    else return false;
}

// An inclusive range; unset: anything the type holds.
struct Bounds {
    double min = 0;
    double max = 0;
    bool set = false;
};

template <class C, class M, class Conv>
struct Field {
    std::string_view name;
    M C::*member;
    Bounds values{};
    bool outOfRangeTakesDefault = false;
    Bounds rows{};
    using Type = M;
    using Converter = Conv;

    constexpr Field In(double lo, double hi) const
        requires(HoldsNumbers<M>())
    {
        Field f = *this;
        f.values = {lo, hi, true};
        return f;
    }
    constexpr Field InOrDefault(double lo, double hi) const
        requires(HoldsNumbers<M>())
    {
        Field f = In(lo, hi);
        f.outOfRangeTakesDefault = true;
        return f;
    }
    constexpr Field Rows(double lo, double hi) const
        requires(HoldsRows<M>())
    {
        Field f = *this;
        f.rows = {lo, hi, true};
        return f;
    }
};

template <class Conv = NoConverter, class C, class M>
constexpr Field<C, M, Conv> MakeField(std::string_view name, M C::*member) {
    static_assert(ConverterServes<Conv, M>(), "this value converter does not serve the field's type");
    return Field<C, M, Conv>{name, member};
}

// ---- helpers shared with the byte form ----

// The shortest text that reads back as the same float, with at least one decimal:
// 2 -> "2.0", 0.1f -> "0.1", 1e20f -> "1.0e+20". Not finite: "NaN", "Infinity", "-Infinity".
std::string FloatText(float value);
std::string DoubleText(double value);
// Integer text with an optional sign, nothing else.
bool ParseInteger(std::string_view text, int64_t& out);
// Float text in the invariant form, including "NaN", "Infinity" and "-Infinity".
bool ParseDouble(std::string_view text, double& out);
const char* JsonTypeName(const Json& j);

// Where a read failed: "ListGun[2].UpgradedTimes: expected an array".
struct ReadError {
    std::string path;
    std::string message;
    // Values the read replaced by their defaults or dropped, each with its path and what was
    // done; the read went on.
    std::vector<ReadError> warnings;
    // A player record's read: a field that does not convert keeps its default and a list or
    // map entry that does not is dropped, each with a warning, so the rest is kept.
    bool keepReadable = false;
    std::string Text() const { return path.empty() ? message : path + ": " + message; }
    void Inside(std::string_view step) {
        if (path.empty() || path.front() == '[') path = std::string(step) + path;
        else path = std::string(step) + "." + path;
    }
};

template <class T>
constexpr int64_t IntegerMin() {
    return static_cast<int64_t>(std::numeric_limits<T>::min());
}
template <class T>
constexpr int64_t IntegerMax() {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) return std::numeric_limits<int64_t>::max();
    else return static_cast<int64_t>(std::numeric_limits<T>::max());
}

// ---- JSON write ----

Json FloatJson(double value, bool single);

template <class T>
void WriteJson(const T& v, Json& out);

template <class T>
void WriteRecordJson(const T& rec, Json& out) {
    out = Json::object();
    std::apply([&](const auto&... f) { (WriteJson(rec.*(f.member), out[std::string(f.name)]), ...); }, T::Fields());
}

template <class T>
void WriteJson(const T& v, Json& out) {
    static_assert(IsSupported<T>(), "this type cannot be a stored-record field");
    if constexpr (std::is_same_v<T, bool>) out = v;
    else if constexpr (kIsIntegral<T>) out = v;
    else if constexpr (std::is_same_v<T, float>) out = FloatJson(v, true);
    else if constexpr (std::is_same_v<T, double>) out = FloatJson(v, false);
    else if constexpr (std::is_same_v<T, std::string>) out = v;
    else if constexpr (std::is_enum_v<T>) out = static_cast<int64_t>(v);
    else if constexpr (IsVector<T>::value) {
        out = Json::array();
        for (const auto& e : v) {
            Json item;
            WriteJson(static_cast<const typename IsVector<T>::Element&>(e), item);
            out.push_back(std::move(item));
        }
    } else if constexpr (IsMap<T>::value) {
        out = Json::object();
        for (const auto& [k, e] : v) WriteJson(e, out[k]);
    } else if constexpr (IsSharedPtr<T>::value) {
        if (v) WriteJson(*v, out);
        else out = nullptr;
    } else {
        WriteRecordJson(v, out);
    }
}

// ---- JSON read ----

bool ReadJsonBool(const Json& j, bool& out, ReadError& err);
bool ReadJsonInteger(const Json& j, int64_t min, int64_t max, int64_t& out, ReadError& err);
bool ReadJsonDouble(const Json& j, double& out, ReadError& err);
// A finite number; with `single`, one a float holds.
bool ReadJsonReal(const Json& j, bool single, double& out, ReadError& err);
bool ReadJsonString(const Json& j, std::string& out, ReadError& err);
bool NumberInBounds(double value, const Bounds& b, ReadError& err);
bool RowsInBounds(size_t rows, const Bounds& b, ReadError& err);
// Adds the path step to the warnings from `first` on.
void WarningsInside(ReadError& err, size_t first, std::string_view step);
// Turns the failure in `err` into a warning saying what was done (`then`) and clears it.
void FailureToWarning(ReadError& err, std::string_view then);
// The warnings of a finished read, to the log.
void ReportWarnings(const std::vector<ReadError>& warnings);

template <class M>
bool ValuesInBounds(const M& v, const Bounds& b, ReadError& err) {
    if constexpr (kIsIntegral<M> || kIsFloat<M>) {
        return NumberInBounds(static_cast<double>(v), b, err);
    } else if constexpr (IsVector<M>::value) {
        for (size_t i = 0; i < v.size(); ++i)
            if (!ValuesInBounds(static_cast<const typename IsVector<M>::Element&>(v[i]), b, err)) {
                err.Inside("[" + std::to_string(i) + "]");
                return false;
            }
        return true;
    } else if constexpr (IsMap<M>::value) {
        for (const auto& [k, e] : v)
            if (!ValuesInBounds(e, b, err)) {
                err.Inside(k);
                return false;
            }
        return true;
    } else {
        return !v || ValuesInBounds(*v, b, err);
    }
}

template <class M>
size_t RowCount(const M& v) {
    if constexpr (IsSharedPtr<M>::value) return v ? RowCount(*v) : 0;
    else return v.size();
}

template <class T>
bool ReadJson(const Json& j, T& out, ReadError& err);

template <class T, class F>
bool ReadJsonField(const Json& obj, T& rec, const F& f, ReadError& err) {
    using M = typename F::Type;
    auto it = obj.find(std::string(f.name));
    if (it != obj.end() && !it->is_null()) {  // else keeps the default
        const size_t warned = err.warnings.size();
        bool read = true;
        if constexpr (HoldsNumbers<M>()) {
            if (f.values.set) {
                M value = rec.*(f.member);
                read = ReadJson(*it, value, err);
                if (read && ValuesInBounds(value, f.values, err)) {
                    rec.*(f.member) = std::move(value);
                } else if (read && f.outOfRangeTakesDefault) {
                    FailureToWarning(err, "the default is used");
                } else {
                    read = false;
                }
            } else {
                read = ReadJson(*it, rec.*(f.member), err);
            }
        } else {
            read = ReadJson(*it, rec.*(f.member), err);
        }
        if (!read && err.keepReadable) FailureToWarning(err, "dropped, the default is used");
        else if (!read) {
            err.Inside(f.name);
            return false;
        }
        WarningsInside(err, warned, f.name);
    }
    if constexpr (HoldsRows<M>()) {
        if (f.rows.set && !RowsInBounds(RowCount(rec.*(f.member)), f.rows, err)) {
            err.Inside(f.name);
            return false;
        }
    }
    return true;
}

template <class T>
bool ReadRecordJson(const Json& j, T& out, ReadError& err) {
    if (!j.is_object()) {
        err.message = std::string("expected an object, found ") + JsonTypeName(j);
        return false;
    }
    bool ok = true;
    std::apply([&](const auto&... f) { ((ok = ok && ReadJsonField(j, out, f, err)), ...); }, T::Fields());
    return ok;
}

template <class T>
bool ReadJson(const Json& j, T& out, ReadError& err) {
    static_assert(IsSupported<T>(), "this type cannot be a stored-record field");
    if constexpr (std::is_same_v<T, bool>) {
        return ReadJsonBool(j, out, err);
    } else if constexpr (kIsIntegral<T>) {
        int64_t v = 0;
        if (!ReadJsonInteger(j, IntegerMin<T>(), IntegerMax<T>(), v, err)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (kIsFloat<T>) {
        double v = 0;
        if (!ReadJsonReal(j, sizeof(T) < sizeof(double), v, err)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadJsonString(j, out, err);
    } else if constexpr (std::is_enum_v<T>) {
        EnumBounds b = VexEnumRange(T{});
        int64_t v = 0;
        if (!ReadJsonInteger(j, b.min, b.max, v, err)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            err.message = std::string("expected an array, found ") + JsonTypeName(j);
            return false;
        }
        using E = typename IsVector<T>::Element;
        T list;
        list.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            E item{};
            const size_t warned = err.warnings.size();
            // A null text inside a list of texts reads as an empty text.
            if (!(std::is_same_v<E, std::string> && j[i].is_null()) && !ReadJson(j[i], item, err)) {
                if (!err.keepReadable) {
                    err.Inside("[" + std::to_string(i) + "]");
                    return false;
                }
                FailureToWarning(err, "the row is dropped");
                WarningsInside(err, warned, "[" + std::to_string(i) + "]");
                continue;
            }
            WarningsInside(err, warned, "[" + std::to_string(i) + "]");
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        if (!j.is_object()) {
            err.message = std::string("expected an object, found ") + JsonTypeName(j);
            return false;
        }
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename IsMap<T>::Element item{};
            const size_t warned = err.warnings.size();
            if (!it->is_null() && !ReadJson(*it, item, err)) {
                if (!err.keepReadable) {
                    err.Inside(it.key());
                    return false;
                }
                FailureToWarning(err, "the entry is dropped");
                WarningsInside(err, warned, it.key());
                continue;
            }
            WarningsInside(err, warned, it.key());
            map[it.key()] = std::move(item);
        }
        out = std::move(map);
        return true;
    } else if constexpr (IsSharedPtr<T>::value) {
        using E = typename IsSharedPtr<T>::Element;
        if (j.is_null()) return true;
        auto p = out ? std::make_shared<E>(*out) : std::make_shared<E>();
        if (!ReadJson(j, *p, err)) return false;
        out = std::move(p);
        return true;
    } else {
        T rec;  // the record's own defaults, then what the text holds
        if (!ReadRecordJson(j, rec, err)) return false;
        out = std::move(rec);
        return true;
    }
}

}  // namespace record

// A record (or a list or map of records) as a JSON value, and back.
template <class T>
Json ToJson(const T& value) {
    Json out;
    record::WriteJson(value, out);
    return out;
}

template <class T>
std::optional<T> FromJson(const Json& json, std::string* error = nullptr, bool keepReadable = false) {
    T value{};
    record::ReadError err;
    err.keepReadable = keepReadable;
    if (record::ReadJson(json, value, err)) {
        if (!err.warnings.empty()) record::ReportWarnings(err.warnings);
        return value;
    }
    if (error) *error = err.Text();
    return std::nullopt;
}

// While one lives, the warnings of record reads on this thread are logged after its text (a
// loader's "<owner>: <key>: "), not after the record's path alone.
class WarningPrefix {
public:
    explicit WarningPrefix(std::string text);
    ~WarningPrefix();
    WarningPrefix(const WarningPrefix&) = delete;
    WarningPrefix& operator=(const WarningPrefix&) = delete;
    static const std::string* Current();

private:
    std::string text;
    const WarningPrefix* outer;
};

// Compact JSON text, no white space; never throws (bad UTF-8 in a text is replaced).
std::string DumpJson(const Json& json);
// Parses JSON text; none (and the parser's message) when it is not valid JSON.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// A stored record from its JSON text; throws std::runtime_error with the reason when it does not read.
template <class T>
T ReadRecord(const std::string& text) {
    std::string error;
    auto json = ParseJson(text, &error);
    if (!json) throw std::runtime_error(error);
    auto value = FromJson<T>(*json, &error);
    if (!value) throw std::runtime_error(error);
    return std::move(*value);
}

// A player record from its JSON text, keeping what reads (see ReadError::keepReadable); throws
// std::runtime_error when the text is no JSON or no record at all.
template <class T>
T ReadReadableRecord(const std::string& text) {
    std::string error;
    auto json = ParseJson(text, &error);
    if (!json) throw std::runtime_error(error);
    auto value = FromJson<T>(*json, &error, true);
    if (!value) throw std::runtime_error(error);
    return std::move(*value);
}

}  // namespace game

// Declares the field list of a record, in declaration order.
#define VEX_RECORD(Cls, ...)                                        \
public:                                                             \
    static constexpr std::string_view kRecordName = #Cls;           \
    static constexpr auto Fields() {                                \
        using Self = Cls;                                           \
        return std::tuple{__VA_ARGS__};                             \
    }

// The same under a given name (a record declared once for several kinds of data).
#define VEX_RECORD_NAMED(Cls, name, ...)                            \
public:                                                             \
    static constexpr std::string_view kRecordName = name;           \
    static constexpr auto Fields() {                                \
        using Self = Cls;                                           \
        return std::tuple{__VA_ARGS__};                             \
    }

// The same for a record that extends another: the base's fields come first.
#define VEX_RECORD_EXTENDS(Cls, Base, ...)                          \
public:                                                             \
    static constexpr std::string_view kRecordName = #Cls;           \
    static constexpr auto Fields() {                                \
        using Self = Cls;                                           \
        return std::tuple_cat(Base::Fields(), std::tuple{__VA_ARGS__}); \
    }

// One field, its JSON key being the member's name, with an optional value converter.
#define VEX_FIELD(member, ...) ::game::record::MakeField<__VA_ARGS__>(#member, &Self::member)
// One field stored under another key (for keys that cannot be C++ names).
#define VEX_FIELD_KEY(key, member, ...) ::game::record::MakeField<__VA_ARGS__>(key, &Self::member)

// Declares the valid values of an enumeration nested in a class (put it inside that class),
// so that stored records and peers cannot carry values the game does not know.
#define VEX_ENUM_RANGE(Enum, First, Last)                                                \
    friend constexpr ::game::record::EnumBounds VexEnumRange(Enum) {                      \
        return {static_cast<int64_t>(Enum::First), static_cast<int64_t>(Enum::Last)};     \
    }
// The same for an enumeration declared at namespace scope (put it beside the enumeration).
#define VEX_ENUM_RANGE_NS(Enum, First, Last)                                             \
    constexpr ::game::record::EnumBounds VexEnumRange(Enum) {                             \
        return {static_cast<int64_t>(Enum::First), static_cast<int64_t>(Enum::Last)};     \
    }
