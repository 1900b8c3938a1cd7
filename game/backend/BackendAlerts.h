#pragma once
// The two alerts the gateway opens by itself: the connection-failure confirm alert after a failed
// sign-in, and the progress alert around a balance change the caller wants shown. They belong to
// the dialog framework; until it is wired in, it installs them here (tests install stand-ins).
#include <functional>
#include <memory>

#include "engine/World.h"

namespace game {

class BackendAlerts {
public:
    // The progress alert one call opened, so that it closes that one and no other.
    using ProgressHandle = std::shared_ptr<void>;

    struct Statics {
        std::function<ProgressHandle()> showProgressing;
        std::function<void(const ProgressHandle&)> closeProgressing;
    };
    static Statics& S() { return engine::CurrentWorld().StaticsOf<BackendAlerts>(); }

    // "AlertDialog/Connect fail" with its content, the Yes button only; Yes runs `onYes`.
    static void ShowConnectFail(std::function<void()> onYes);
    // "AlertDialog/Sign in unavailable" with its content and OK: this way of signing in is not
    // set up on the service, whatever the connection.
    static void ShowSignInUnavailable();
    static ProgressHandle ShowProgressing();
    static void CloseProgressing(const ProgressHandle& handle);
};

}  // namespace game
