#pragma once
// What the fighters' weapons send a zombie by message, since the battle folder comes before
// the zombie mode: "GetHit" with a HitMessage (the bomb and the rocket items) and
// "SlowMovement" with a SlowMessage (the slowing bullet).
#include <string>

namespace game {

struct HitMessage {
    float damage = 0;
    std::string hitByPlayerID;
    bool playGetHitAnimation = false;
};

struct SlowMessage {
    float percentSlow = 100;
    float time = 0;
};

}  // namespace game
