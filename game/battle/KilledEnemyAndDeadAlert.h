#pragma once
// The short banner telling the player whom it killed (with the experience and gold earned) or
// who killed it. Each event gets its own copy, which removes itself after a few seconds.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Resources;
class Text;
}  // namespace engine

namespace game {

class KilledEnemyAndDeadAlert : public engine::Component {
    VEX_COMPONENT(KilledEnemyAndDeadAlert, engine::Component)

public:
    static constexpr const char* kKilledEnemyTemplate = "KilledEnemyAlert";
    static constexpr const char* kWereKilledTemplate = "WereKilledEnemyAlert";
    static constexpr float kLifeSeconds = 4;
    static void RegisterOps(engine::OpRegistrar<KilledEnemyAndDeadAlert>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    engine::Ref<engine::Text> enemyName, expEarn, goldEarn;

    void SetKilledEnemy(const std::string& name, float expEarned, int goldEarned);
    void SetDead(const std::string& name);

    // The shortest text that reads back as the same float, with a point whatever the locale.
    static std::string ExpText(float exp);
};

}  // namespace game
