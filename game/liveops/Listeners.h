#pragma once
// Actions heard on an event of a live-ops controller, each tied to the life of its listener: a
// destroyed listener hears nothing and is dropped.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace game::liveops {

class Listeners {
public:
    using Action = std::function<void()>;

    void Add(engine::Object& listener, Action action) {
        list.emplace_back(engine::Ref<engine::Object>(&listener), std::move(action));
    }
    void Raise() {
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& l) { return !l.first; }), list.end());
        // A listener may add listeners or go away while it hears the event.
        auto copy = list;
        for (const auto& [who, action] : copy)
            if (who && action) action();
    }
    size_t Size() const { return list.size(); }

private:
    std::vector<std::pair<engine::Ref<engine::Object>, Action>> list;
};

}  // namespace game::liveops
