#pragma once
// The icon row that shows one reward in any reward list, and its daily check-in variant.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"

namespace game::rewards {

class RewardItem : public engine::Component {
    VEX_COMPONENT(RewardItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<RewardItem>&) {}

    struct Statics {
        // Fills the gemstone variant with the menu's gemstone icon (one level, or a range
        // "Gemstone_<Type>_<low>_<high>"); true when it did. Unset: a picture and a level text.
        std::function<bool(engine::GameObject& variant, const std::string& rewardID)> showGemstone;
    };
    static Statics& S() { return StaticsOf<RewardItem>(); }

    RewardDataController::RewardData rewardData;
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> txtQuantity;

    // The icon child for an identifier, longer forms first; empty when none fits.
    static const char* IconChildFor(const std::string& rewardID);
    // Shows one reward: the icon of its kind, the background and the quantity as asked. An
    // identifier of no known kind shows the generic "UnknownIcon" so a row is never blank.
    virtual void Set(const RewardDataController::RewardData& rewardData, bool isShowBG, bool isShowQuantity);
    // The icon variant shown by the last Set (null when none).
    engine::GameObject* ShownIcon() const { return shownIcon.Get(); }

    // Builds a row: background, quantity text and one "RewardIcon" child per kind.
    static void BuildRow(engine::GameObject& root, RewardItem* item);

private:
    engine::Ref<engine::GameObject> shownIcon;
};

}  // namespace game::rewards
