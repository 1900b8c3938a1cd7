#pragma once
// The seven value converters a stored-record field may declare. A converter fixes the JSON
// form of its field (a plain number, flag or text, or a plain array of them) and is bound to
// the field by declaration; declaring one on a field of another shape does not compile.
#include <string>
#include <type_traits>
#include <vector>

namespace game {

struct ToInt {};
struct ToFloat {};
struct ToBool {};
struct ToString {};
struct ToListInt {};
struct ToListBool {};
struct ToListString {};

namespace record {

struct NoConverter {};

template <class T>
inline constexpr bool kIsIntegral = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <class T>
inline constexpr bool kIsFloat = std::is_floating_point_v<T>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// Whether converter `Conv` serves a field of type `M`.
template <class Conv, class M>
constexpr bool ConverterServes() {
    if constexpr (std::is_same_v<Conv, NoConverter>) {
        return true;
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Element;
        if constexpr (std::is_same_v<Conv, ToInt> || std::is_same_v<Conv, ToListInt>) return kIsIntegral<E>;
        else if constexpr (std::is_same_v<Conv, ToFloat>) return kIsFloat<E>;
        else if constexpr (std::is_same_v<Conv, ToBool> || std::is_same_v<Conv, ToListBool>) return std::is_same_v<E, bool>;
        else if constexpr (std::is_same_v<Conv, ToString> || std::is_same_v<Conv, ToListString>)
            return std::is_same_v<E, std::string>;
        else return false;
    } else {
        if constexpr (std::is_same_v<Conv, ToInt>) return kIsIntegral<M>;
        else if constexpr (std::is_same_v<Conv, ToFloat>) return kIsFloat<M>;
        else if constexpr (std::is_same_v<Conv, ToBool>) return std::is_same_v<M, bool>;
        else if constexpr (std::is_same_v<Conv, ToString>) return std::is_same_v<M, std::string>;
        else return false;  // the list converters serve lists only
    }
}

}  // namespace record
}  // namespace game
