/*
 * Declares a row with two states, a fighter's line or an empty place, whose parts are wired up by
 * the registered template and switched by Set and SetNoPlayer.
 */
#pragma once
// One fighter's line in the two columns of the ready dialog (and of the match-over screen), or
// an empty place.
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

namespace game {

class ListPlayerInMatchOverItem : public engine::Component {
    VEX_COMPONENT(ListPlayerInMatchOverItem, engine::Component)

public:
    static constexpr const char* kTemplate = "ListPlayerInMatchOverItem";
    static constexpr float kRowHeight = 36;
    // Background opacity of a taken place, about 0.59, against about 0.24 for an empty one.
    static constexpr float kFilledAlpha = 150.0f / 255.0f;
    static constexpr float kEmptyAlpha = 60.0f / 255.0f;
    static void RegisterOps(engine::OpRegistrar<ListPlayerInMatchOverItem>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    // Holds the fighter's parts, so one switch hides them together.
    engine::Ref<engine::GameObject> mainRoot;
    engine::Ref<engine::Text> noPlayer;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::GameObject> rankRoot;
    engine::Ref<engine::Image> rankIcon, characterIcon, achievementRankIcon, countryIcon;
    engine::Ref<engine::Text> playerName, killCount;
    // Meaningful only while filled is true; SetNoPlayer does not clear it.
    character::CharacterDataController::CharacterDataInMatch characterData;
    // False until the first Set.
    bool filled = false;

    void Set(const character::CharacterDataController::CharacterDataInMatch& record, MatchController::PlayerRole role);
    void SetNoPlayer();
};

}  // namespace game
