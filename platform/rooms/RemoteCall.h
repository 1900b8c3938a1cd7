#pragma once
// The argument a remote operation with several arguments receives: the values in order and the
// sender information. Register such an operation like any other named operation:
//
//   static void RegisterOps(engine::OpRegistrar<Fighter>& ops) {
//       ops.Add("doShoot", &Fighter::RemoteDoShoot);  // void RemoteDoShoot(const RemoteCall&)
//       ops.Add("GetHeal", &Fighter::GetHeal);        // one argument: void GetHeal(float)
//   }
//   void Fighter::RemoteDoShoot(const platform::rooms::RemoteCall& call) {
//       call.Apply(this, &Fighter::doShoot);  // doShoot(Vec3, Quat, std::vector<Vec3>, float, float)
//   }
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rooms/Types.h"
#include "platform/rooms/Value.h"

namespace platform::rooms {

// What a RemoteCall points at while the call runs.
struct CallContext {
    const std::string* name = nullptr;
    const std::vector<Value>* args = nullptr;
    MessageInfo info;
};

class RemoteCall {
public:
    explicit RemoteCall(const CallContext* c) noexcept : context(c) {}

    const std::string& Name() const { return *context->name; }
    const std::vector<Value>& Args() const { return *context->args; }
    size_t Count() const { return context->args->size(); }
    const MessageInfo& Info() const { return context->info; }

    // Argument `i` as T (an enumeration from int); none when missing or of another type.
    template <class T>
    std::optional<T> Arg(size_t i) const {
        T out{};
        if (i < Count() && FromValue(Args()[i], out)) return out;
        return std::nullopt;
    }

    // All arguments as the given types; none when the count or a type differs.
    template <class... Ts>
    std::optional<std::tuple<Ts...>> Unpack() const {
        if (Count() != sizeof...(Ts)) return std::nullopt;
        std::tuple<Ts...> out;
        bool ok = UnpackInto(out, std::index_sequence_for<Ts...>{});
        if (!ok) return std::nullopt;
        return out;
    }

    // Calls obj->fn with the arguments converted to its parameter types; a trailing
    // `const MessageInfo&` parameter receives the sender information. False when the
    // arguments do not fit (nothing is called).
    template <class C, class B, class R, class... Ps>
        requires std::is_base_of_v<B, C>
    bool Apply(C* obj, R (B::*fn)(Ps...)) const {
        if constexpr (sizeof...(Ps) > 0 && std::is_same_v<LastOf<Ps...>, const MessageInfo&>) {
            return ApplyWithInfo(obj, fn, std::make_index_sequence<sizeof...(Ps) - 1>{});
        } else {
            auto values = Unpack<std::remove_cvref_t<Ps>...>();
            if (!values) return false;
            std::apply([&](auto&... v) { (obj->*fn)(v...); }, *values);
            return true;
        }
    }

private:
    template <class... Ts>
    struct Last;
    template <class T>
    struct Last<T> {
        using type = T;
    };
    template <class T, class... Ts>
    struct Last<T, Ts...> {
        using type = typename Last<Ts...>::type;
    };
    template <class... Ts>
    using LastOf = typename Last<Ts...>::type;

    template <class Tuple, size_t... I>
    bool UnpackInto(Tuple& out, std::index_sequence<I...>) const {
        return (FromValue(Args()[I], std::get<I>(out)) && ...);
    }

    template <class C, class B, class R, class... Ps, size_t... I>
    bool ApplyWithInfo(C* obj, R (B::*fn)(Ps...), std::index_sequence<I...>) const {
        using Params = std::tuple<std::remove_cvref_t<Ps>...>;
        auto values = Unpack<std::tuple_element_t<I, Params>...>();
        if (!values) return false;
        (obj->*fn)(std::get<I>(*values)..., Info());
        return true;
    }

    const CallContext* context;
};

}  // namespace platform::rooms
