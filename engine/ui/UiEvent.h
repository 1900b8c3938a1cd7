#pragma once
// Events of widgets (click, value changed, end edit): listeners added in code, and calls by
// operation name bound in a template (the operation is sent to the target object as a message,
// with the bound argument when one is given, else with the event's own value).
#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    int AddListener(Fn fn) {
        int id = nextId++;
        entries.push_back({id, std::move(fn), {}, {}, false, {}});
        return id;
    }
    // Sends `operation` to `target` when the event fires.
    int AddCall(GameObject* target, std::string operation) {
        int id = nextId++;
        entries.push_back({id, {}, Ref<GameObject>(target), std::move(operation), false, {}});
        return id;
    }
    int AddCall(GameObject* target, std::string operation, std::any argument) {
        int id = nextId++;
        entries.push_back({id, {}, Ref<GameObject>(target), std::move(operation), true, std::move(argument)});
        return id;
    }
    void RemoveListener(int id) { std::erase_if(entries, [id](const Entry& e) { return e.id == id; }); }
    void RemoveAllListeners() { entries.clear(); }
    size_t ListenerCount() const { return entries.size(); }

    void Invoke(Args... args) const {
        auto copy = entries;  // listeners may change the list
        for (auto& e : copy) {
            if (e.fn) {
                e.fn(args...);
            } else if (GameObject* g = e.target.Get()) {
                if (e.hasArgument) g->SendMessage(e.operation, e.argument);
                else g->SendMessage(e.operation, ValueOf(args...));
            }
        }
    }

private:
    struct Entry {
        int id;
        Fn fn;
        Ref<GameObject> target;
        std::string operation;
        bool hasArgument;
        std::any argument;
    };
    static std::any ValueOf() { return {}; }
    template <class A>
    static std::any ValueOf(const A& a) {
        return std::any(a);
    }
    std::vector<Entry> entries;
    int nextId = 1;
};

}  // namespace engine
