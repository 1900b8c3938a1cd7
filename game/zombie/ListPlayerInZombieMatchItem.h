#pragma once
// One line of a zombie level's match-over list: skin, name in the role colour, achievement
// rank, flag, score and the badge of the first two places; or an empty place.
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/battle/MatchController.h"
#include "game/character/CharacterDataController.h"

namespace engine {
class GameObject;
class Image;
class Resources;
class Text;
}  // namespace engine

namespace game::zombie {

class ListPlayerInZombieMatchItem : public engine::Component {
    VEX_COMPONENT(ListPlayerInZombieMatchItem, engine::Component)

public:
    static constexpr const char* kTemplate = "ListPlayerInZombieMatchItem";
    static constexpr float kRowHeight = 40;
    static constexpr float kEmptyAlpha = 60.0f / 255.0f;
    static constexpr int kRows = 5;
    static void RegisterOps(engine::OpRegistrar<ListPlayerInZombieMatchItem>& ops);
    static void RegisterTemplates(engine::Resources& resources);
    // Fills `list` with one row per fighter of the level in the director's order (the player's
    // row as Me, the others as team-mates), then empty rows up to five.
    static void FillList(engine::GameObject& list);

    engine::Ref<engine::GameObject> mainRoot, rankRoot;
    engine::Ref<engine::Image> characterIcon, rankIcon, achievementRankIcon, countryIcon;
    engine::Ref<engine::Text> playerName, score, noPlayer;
    engine::Ref<engine::Image> bg;
    // A copy: the row outlives nothing it needs, whatever happens to the fighter.
    character::CharacterDataController::CharacterDataInMatch characterData;
    bool filled = false;

    // `rank` is not used: the row asks the director for the place.
    void Set(const character::CharacterDataController::CharacterDataInMatch& record, MatchController::PlayerRole role,
             int rank);
    void SetInfo();
    void SetNoPlayer();
};

}  // namespace game::zombie
