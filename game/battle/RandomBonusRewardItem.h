#pragma once
// One face-down bonus card of the bonus card pick. A pick draws from the bonus table, grants
// what it drew and shows the first reward; the last allowed pick fills the cards still face
// down with rewards that are only shown.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/rewards/RewardDataController.h"

namespace engine {
class GameObject;
class Resources;
class Text;
}  // namespace engine

namespace game {

class ButtonController;
namespace rewards {
class RewardItem;
}

class RandomBonusRewardItem : public engine::Component {
    VEX_COMPONENT(RandomBonusRewardItem, engine::Component)

public:
    using RewardData = rewards::RewardDataController::RewardData;
    static constexpr const char* kTemplate = "RandomBonusRewardItem";
    static constexpr const char* kTemplateZombie = "RandomBonusRewardItemZombieMatch";
    static constexpr float kWidth = 150;

    struct AssignObjects {
        engine::Ref<rewards::RewardItem> rewardItem;
        engine::Ref<engine::Text> title;
        engine::Ref<engine::GameObject> effectRoot, soundRoot;
        engine::Ref<engine::GameObject> back;  // the face-down side, hidden once open
        engine::Ref<ButtonController> button;
    };

    static void RegisterOps(engine::OpRegistrar<RandomBonusRewardItem>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    AssignObjects assignObjects;
    bool isOpened = false;
    RewardData rewardData;
    bool hasReward = false;

    void Awake() override;

    // The player picks this card (its button, or the pick dialog for a pick not made in time).
    void OpenByPlayer();
    // Shows a reward on the card.
    void Set(const RewardData& reward);
    // Face up, button off; grants nothing.
    void Open();
    bool ButtonEnabled() const;
    void DisableButton();

    // The term of the card's title for a reward identifier.
    static std::string TitleTerm(const std::string& rewardID);
    // A drawn reward as the card grants it: frags count 1, a gemstone range
    // "Gemstone_<type>_<low>_<high>" becomes a catalogue gemstone of that type at a level of the
    // range, in the bag. None (with an error line) for a gemstone range that names nothing.
    static std::optional<RewardData> Adjust(const RewardData& drawn);
};

}  // namespace game
