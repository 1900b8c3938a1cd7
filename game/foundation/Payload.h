#pragma once
// The byte form of records: the payloads of remote calls and networked-object creation data,
// and deep copies. A payload is the CBOR array [type tag, value]; a record is the CBOR array of
// its fields in declaration order (Record.h). Only the types given a tag travel between
// clients, and a receiver decodes a payload only as the one type it expects: the decoder
// checks the tag, every size and every field type and answers an error, never a crash.
//
//   VEX_PAYLOAD(GunDataController::GunData, game::PayloadType::GunData)   // at namespace scope
//   game::Bytes bytes = game::EncodePayload(gun);
//   std::optional<GunDataController::GunData> back =
//       game::DecodePayload<GunDataController::GunData>(bytes, &error);
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/CborReader.h"
#include "game/foundation/CborWriter.h"
#include "game/foundation/PayloadLimits.h"
#include "game/foundation/Record.h"

namespace game {

// The closed list of payload types. A list of one of them travels under its tag with
// kListTagBit set.
enum class PayloadType : uint32_t {
    CharacterDataInMatch = 1,  // CharacterDataController::CharacterDataInMatch
    GunData = 2,               // GunDataController::GunData
    SecondWeaponData = 3,      // SecondWeaponDataController::SecondWeaponData
    FighterStatus = 4,         // CharacterControllerInMatch::Status
    FighterActions = 5,        // CharacterControllerInMatch::Actions
    FighterFullData = 6,       // a fighter's record, status and action sent together
};
inline constexpr uint32_t kListTagBit = 0x8000u;

// Declared for each type that may travel (VEX_PAYLOAD); undeclared types do not compile.
template <class T>
struct PayloadTag;

namespace record {

template <class T>
void EncodeCbor(CborWriter& w, const T& v) {
    static_assert(IsSupported<T>(), "this type cannot be a stored-record field");
    if constexpr (std::is_same_v<T, bool>) w.Bool(v);
    else if constexpr (kIsIntegral<T>) w.Int(static_cast<int64_t>(v));
    else if constexpr (std::is_same_v<T, float>) w.Float(v);
    else if constexpr (std::is_same_v<T, double>) w.Double(v);
    else if constexpr (std::is_same_v<T, std::string>) w.Text(v);
    else if constexpr (std::is_enum_v<T>) w.Int(static_cast<int64_t>(v));
    else if constexpr (IsVector<T>::value) {
        w.Head(4, v.size());
        for (const auto& e : v) EncodeCbor(w, static_cast<const typename IsVector<T>::Element&>(e));
    } else if constexpr (IsMap<T>::value) {
        w.Head(5, v.size());
        for (const auto& [k, e] : v) {
            w.Text(k);
            EncodeCbor(w, e);
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        if (v) EncodeCbor(w, *v);
        else w.Null();
    } else {
        constexpr size_t n = std::tuple_size_v<decltype(T::Fields())>;
        w.Head(4, n);
        std::apply([&](const auto&... f) { (EncodeCbor(w, v.*(f.member)), ...); }, T::Fields());
    }
}

template <class T>
bool DecodeCbor(CborReader& r, T& out);

template <class T, class F>
bool DecodeCborField(CborReader& r, T& rec, const F& f) {
    if (DecodeCbor(r, rec.*(f.member))) return true;
    r.err.Inside(f.name);
    return false;
}

template <class T>
bool DecodeCbor(CborReader& r, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        return r.ReadBool(out);
    } else if constexpr (kIsIntegral<T>) {
        int64_t v = 0;
        if (!r.ReadInt(IntegerMin<T>(), IntegerMax<T>(), v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        return r.ReadFloat(out);
    } else if constexpr (std::is_same_v<T, double>) {
        return r.ReadDouble(out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return r.ReadText(out);
    } else if constexpr (std::is_enum_v<T>) {
        EnumBounds b = VexEnumRange(T{});
        int64_t v = 0;
        if (!r.ReadInt(b.min, b.max, v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        uint64_t n = 0;
        if (!r.ReadArray(n) || !r.Enter()) return false;
        T list;
        list.reserve(size_t(std::min<uint64_t>(n, 256)));
        for (uint64_t i = 0; i < n; ++i) {
            typename IsVector<T>::Element item{};
            if (!DecodeCbor(r, item)) {
                r.err.Inside("[" + std::to_string(i) + "]");
                return false;
            }
            list.push_back(std::move(item));
        }
        r.Leave();
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        uint64_t n = 0;
        if (!r.ReadMap(n) || !r.Enter()) return false;
        T map;
        for (uint64_t i = 0; i < n; ++i) {
            std::string key;
            typename IsMap<T>::Element item{};
            if (!r.ReadText(key)) return false;
            if (!DecodeCbor(r, item)) {
                r.err.Inside(key);
                return false;
            }
            if (!map.emplace(std::move(key), std::move(item)).second) {
                r.err.message = "a key appears twice";
                return false;
            }
        }
        r.Leave();
        out = std::move(map);
        return true;
    } else if constexpr (IsSharedPtr<T>::value) {
        if (r.TakeNull()) {
            out = nullptr;
            return true;
        }
        auto p = std::make_shared<typename IsSharedPtr<T>::Element>();
        if (!DecodeCbor(r, *p)) return false;
        out = std::move(p);
        return true;
    } else {
        constexpr size_t n = std::tuple_size_v<decltype(T::Fields())>;
        uint64_t count = 0;
        if (!r.ReadArray(count) || !r.Enter()) return false;
        if (count != n) {
            r.err.message = std::string(T::kRecordName) + " has " + std::to_string(n) + " fields, the payload " +
                            std::to_string(count);
            return false;
        }
        T rec;
        bool ok = true;
        std::apply([&](const auto&... f) { ((ok = ok && DecodeCborField(r, rec, f)), ...); }, T::Fields());
        if (!ok) return false;
        r.Leave();
        out = std::move(rec);
        return true;
    }
}

template <class T>
constexpr uint32_t PayloadTagOf() {
    if constexpr (IsVector<T>::value) return PayloadTag<typename IsVector<T>::Element>::value | kListTagBit;
    else return PayloadTag<T>::value;
}

// Reads the head [tag, ...] of a payload; false when it is not one.
bool ReadPayloadHead(CborReader& r, uint32_t& tag);

}  // namespace record

// A value in the byte form, without a type tag (deep copies inside one client).
template <class T>
Bytes EncodeValue(const T& value) {
    record::CborWriter w;
    record::EncodeCbor(w, value);
    return std::move(w.Out());
}

template <class T>
std::optional<T> DecodeValue(const Bytes& bytes, std::string* error = nullptr,
                             const PayloadLimits& limits = PayloadLimits::Unlimited()) {
    if (bytes.size() > limits.maxBytes) {
        if (error) *error = "payload too large";
        return std::nullopt;
    }
    record::CborReader r(bytes.data(), bytes.size(), limits);
    T value{};
    if (record::DecodeCbor(r, value)) {
        if (r.AtEnd()) return value;
        r.err.message = "bytes after the end of the value";
    }
    if (error) *error = r.err.Text();
    return std::nullopt;
}

// A payload of a declared type: [tag, value].
template <class T>
Bytes EncodePayload(const T& value) {
    record::CborWriter w;
    w.Head(4, 2);
    w.Head(0, record::PayloadTagOf<T>());
    record::EncodeCbor(w, value);
    return std::move(w.Out());
}

// Decodes a payload only as `T`: a wrong tag, a wrong size or field type, a value outside its
// range, bytes left over or a payload above the limits all give none and the reason.
template <class T>
std::optional<T> DecodePayload(const Bytes& bytes, std::string* error = nullptr, const PayloadLimits& limits = {}) {
    auto fail = [&](std::string why) -> std::optional<T> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("empty payload");
    if (bytes.size() > limits.maxBytes) return fail("payload too large: " + std::to_string(bytes.size()) + " bytes");
    record::CborReader r(bytes.data(), bytes.size(), limits);
    uint32_t tag = 0;
    if (!record::ReadPayloadHead(r, tag)) return fail(r.err.Text());
    constexpr uint32_t expected = record::PayloadTagOf<T>();
    if (tag != expected)
        return fail("payload type " + std::to_string(tag) + " where " + std::to_string(expected) + " was expected");
    T value{};
    if (!record::DecodeCbor(r, value)) return fail(r.err.Text());
    if (!r.AtEnd()) return fail("bytes after the end of the payload");
    return value;
}

// The tag a payload carries; none when the bytes do not start like a payload.
std::optional<uint32_t> PayloadTagOfBytes(const Bytes& bytes);

// A deep copy through the byte form: the copy shares no list or nested record with the source.
template <class T>
T DeepCopy(const T& value, std::string* error = nullptr) {
    if (auto copy = DecodeValue<T>(EncodeValue(value), error)) return std::move(*copy);
    return T{};
}

}  // namespace game

// Declares that `Type` travels between clients under `Tag` (a game::PayloadType).
#define VEX_PAYLOAD(Type, Tag)                                                      \
    template <>                                                                     \
    struct game::PayloadTag<Type> {                                                 \
        static constexpr uint32_t value = static_cast<uint32_t>(Tag);              \
        static_assert(value != 0 && value < ::game::kListTagBit, "bad payload tag"); \
    }
