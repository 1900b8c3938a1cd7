#pragma once
// The login chain's steps by "Class.Operation" name, per world. Each subsystem registers the
// loaders it owns from its Install; the chain (UILoginController) only knows the names and their
// arrangement, so a new loader joins the login without an edit to the backend folder. A name
// the chain reaches that nobody registered is a placeholder that completes at once.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

class LoginSteps {
public:
    using OnFail = std::function<void(const std::string& reason)>;
    using Loader = std::function<void(std::function<void()> onComplete, OnFail onFail)>;

    struct Entry {
        std::string name;  // "Class.Operation"
        Loader loader;
        // False: a failure is logged and the chain goes on as if the step completed.
        bool stopsLogin = true;
        // What "UILoginController: <name> failed: <text>" says; empty: the loader's reason.
        std::string failText;
    };

    // Adds or replaces `entry` in `world`'s registry.
    static void Register(engine::World& world, Entry entry);
    // The entry of `name` in the current world, or null (the step is a placeholder).
    static const Entry* Find(const std::string& name);
    static bool IsPlaceholder(const std::string& name) { return Find(name) == nullptr; }
    // Every registered name, sorted.
    static std::vector<std::string> Names();

    struct Statics {
        std::map<std::string, Entry> entries;
    };
};

}  // namespace game
