#pragma once
// Values that travel between clients of the rooms service: remote-call arguments, instantiation
// data, stream contents and room / player properties.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Math.h"

namespace platform::rooms {

using Bytes = std::vector<uint8_t>;

// One value on the wire. Enumerations travel as int; std::monostate is "none" (it removes a
// property when set).
using Value = std::variant<std::monostate, std::string, int, float, bool, engine::Vec3, engine::Quat,
                           std::vector<engine::Vec3>, Bytes, std::vector<std::string>>;

template <class T, class V>
struct IsAlternativeOf;
template <class T, class... Ts>
struct IsAlternativeOf<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};
template <class T>
inline constexpr bool kIsValueType = IsAlternativeOf<T, Value>::value;

// "text", "int", "float", "bool", "vector", "rotation", "vector array", "bytes", "text array", "none".
std::string_view TypeNameOf(const Value& v);
// A short readable form for logs and the room's text form.
std::string ToText(const Value& v);
// Bytes the value takes in a message (what the service's size limit counts).
size_t EncodedSize(const Value& v);

// A C++ value as a Value: enumerations become int, character arrays text. Other types must be
// one of Value's own (no silent conversions: a double or a uint8_t does not compile).
template <class T>
Value ToValue(T&& v) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, Value>) {
        return Value(std::forward<T>(v));
    } else if constexpr (std::is_enum_v<D>) {
        return Value(std::in_place_type<int>, static_cast<int>(v));
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                         (std::is_array_v<D> && std::is_same_v<std::remove_extent_t<D>, char>)) {
        return Value(std::in_place_type<std::string>, v);
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        return Value(std::in_place_type<std::string>, std::string(v));
    } else {
        static_assert(kIsValueType<D>, "not a type the rooms service carries");
        return Value(std::in_place_type<D>, std::forward<T>(v));
    }
}

// Reads a Value into a C++ value of the matching type (an enumeration from int). False, and
// `out` untouched, when the types differ.
template <class T>
bool FromValue(const Value& v, T& out) {
    if constexpr (std::is_same_v<T, Value>) {
        out = v;
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        if (const int* p = std::get_if<int>(&v)) {
            out = static_cast<T>(*p);
            return true;
        }
        return false;
    } else {
        static_assert(kIsValueType<T>, "not a type the rooms service carries");
        if (const T* p = std::get_if<T>(&v)) {
            out = *p;
            return true;
        }
        return false;
    }
}

// Custom properties of a room or a player, kept in the order they were first set.
class Properties {
public:
    using Entry = std::pair<std::string, Value>;

    Properties() = default;
    Properties(std::initializer_list<Entry> entries);

    // Sets or replaces a key; a none value removes it.
    void Set(std::string key, Value value);
    template <class T>
    void Set(std::string key, T&& value) {
        Set(std::move(key), ToValue(std::forward<T>(value)));
    }
    void Remove(std::string_view key);
    // Applies changes: each key set, none values removing.
    void Merge(const Properties& changes);

    const Value* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    template <class T>
    const T* Get(std::string_view key) const {
        const Value* v = Find(key);
        return v ? std::get_if<T>(v) : nullptr;
    }
    // The text under `key`, or "" when the key is missing or not a text.
    std::string Text(std::string_view key) const;

    // Only the given keys, in this object's order.
    Properties Only(const std::vector<std::string>& keys) const;

    size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    const std::vector<Entry>& Entries() const { return entries; }
    size_t EncodedSize() const;
    // "{RoomName=1234, MapID=Map_City}"
    std::string ToString() const;
    bool operator==(const Properties&) const = default;

private:
    std::vector<Entry> entries;
};

}  // namespace platform::rooms
