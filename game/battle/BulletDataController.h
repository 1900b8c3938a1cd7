#pragma once
// The hit record: what a bullet, a melee swing or a beam tells the object it touched through
// the message "HitByPlayerBullet". Receivers compute their damage from it and never change it.
#include <string>

#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class BulletDataController : public Singleton<BulletDataController> {
    VEX_COMPONENT(BulletDataController, Singleton<BulletDataController>)

public:
    static constexpr const char* kHitMessage = "HitByPlayerBullet";

    struct BulletData {
        std::string BulletID;
        std::string PlayerShotID;
        int PlayerTeam = 0;
        float Damage = 0;
        float MoveSpeed = 30;
        float Accuracy = 0;
        float Critical = 0;
        float RandomNumberForCritical = 0;
        float RandomNumberForDodge = 0;
        bool PlayHitAnimationWhenHit = false;
        VEX_RECORD(BulletData, VEX_FIELD(BulletID), VEX_FIELD(PlayerShotID), VEX_FIELD(PlayerTeam), VEX_FIELD(Damage),
                   VEX_FIELD(MoveSpeed), VEX_FIELD(Accuracy), VEX_FIELD(Critical), VEX_FIELD(RandomNumberForCritical),
                   VEX_FIELD(RandomNumberForDodge), VEX_FIELD(PlayHitAnimationWhenHit))
    };
};

}  // namespace game
