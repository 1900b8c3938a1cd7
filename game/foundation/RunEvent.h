#pragma once
// Animation events call Execute(i) to run entry i of a template-bound list: the entry's
// operation is sent to its target's object, with that object as the argument.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace game {

class RunEvent : public engine::Component {
    VEX_COMPONENT(RunEvent, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<RunEvent>& ops) { ops.Add("Execute", &RunEvent::Execute); }
    struct Entry {
        engine::Ref<engine::Component> target;
        std::string operation;
    };
    std::vector<Entry> events;

    void Execute(int eventIndex) {
        if (eventIndex < 0 || eventIndex >= int(events.size())) {
            GetWorld().GetLog().Warning("RunEvent: no event " + std::to_string(eventIndex) + " on " + GetGameObject().Name());
            return;
        }
        const Entry& e = events[size_t(eventIndex)];
        engine::Component* target = e.target.Get();
        if (!target) return;
        engine::GameObject* go = &target->GetGameObject();
        go->SendMessage(e.operation, std::any(go));
    }
};

}  // namespace game
