#pragma once
// One fighter's line in the score board beside the play area: skin icon, name in the role
// colour, achievement rank, kills and the first- or second-place badge. It keeps only the
// fighter's ID and reads the record again at every refresh, so a replaced record shows.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/battle/MatchController.h"

namespace engine {
class GameObject;
class Image;
class Resources;
class Text;
}  // namespace engine

namespace game {

class ListPlayerInGameMatchItem : public engine::Component {
    VEX_COMPONENT(ListPlayerInGameMatchItem, engine::Component)

public:
    static constexpr const char* kTemplate = "ListPlayerInGameMatchItem";
    static constexpr float kRowHeight = 30;
    static void RegisterOps(engine::OpRegistrar<ListPlayerInGameMatchItem>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    engine::Ref<engine::Image> imgcharacterIcon;
    engine::Ref<engine::Text> txtCharacterNameLeft, txtCharacterNameRight, txtKilledCount;
    engine::Ref<engine::GameObject> rankRoot;
    engine::Ref<engine::Image> rankIcon;
    engine::Ref<engine::Image> achievementRankLeftIcon, achievementRankRightIcon;

    MatchController::PlayerRole playerRole = MatchController::PlayerRole::Enemy;
    int side = 1;  // 1: left layout, anything else: right
    std::string playerID;

    void Set(const std::string& id, MatchController::PlayerRole role, int rowSide);
    // Place badge and kills from the fighter's current record.
    void SetInfo();
};

}  // namespace game
