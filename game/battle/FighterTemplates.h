#pragma once
// The fighter's templates, built in code: the offline fighter and the offline bot with their
// named children, colliders, tag and layer, navigation agent and animator; the head element
// that follows a fighter on the match screen; the emoji over its head; the blood burst of a hit.
// The animator's clip table (name, length, loop, events) is the one table `FighterClips`.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"

namespace engine {
class GameObject;
class Resources;
}

namespace game {

struct FighterTemplates {
    static constexpr const char* kTag = "Player";
    static constexpr const char* kLayer = "Player";

    struct Clip {
        std::string name;
        int layer;  // 0 base (legs), 1 upper body
        float length;
        bool loop;
        std::vector<engine::AnimationEvent> events;
    };
    // Every state the fighter plays, both layers.
    static const std::vector<Clip>& FighterClips();

    static void Register(engine::Resources& resources);
    // A fighter's parts on `root`; `online` makes it a networked fighter (its view streams the
    // position and rotation through SmoothMovement).
    static void BuildFighter(engine::GameObject& root, bool bot, bool online = false);
    // The same body without its fighter component, for fighters of another class.
    static void BuildFighterBody(engine::GameObject& root, bool bot);
};

}  // namespace game
