#include "game/battle/MatchContext.h"

#include "game/battle/CharacterControllerInMatch.h"

namespace game {

MatchContext::~MatchContext() {
    // A controller destroyed without its OnDestroy (world teardown) never leaves a dangling entry.
    if (engine::World* w = engine::World::Current())
        if (w->StaticsOf<MatchContext>().current == this) w->StaticsOf<MatchContext>().current = nullptr;
}

CharacterControllerInMatch* MatchContext::PlayerById(const std::string& id) {
    for (CharacterControllerInMatch* p : Players())
        if (p && p->data && p->data->ID == id) return p;
    return nullptr;
}

void MatchContext::Register() { S().current = this; }

void MatchContext::Unregister() {
    if (S().current == this) S().current = nullptr;
}

}  // namespace game
