#pragma once
// The one dialog that shows what the player received, a level-up, a VIP level-up, weapon frags
// or a gemstone.
#include <functional>
#include <string>
#include <vector>

#include "game/foundation/DialogController.h"
#include "game/rewards/RewardDataController.h"

namespace game::rewards {

class CongratulationDialog : public DialogController {
    VEX_COMPONENT(CongratulationDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<CongratulationDialog>&) {}

    static constexpr const char* kName = "CongratulationDialog";
    static constexpr const char* kRowTemplate = "RewardItemBig";
    static constexpr const char* kSound = "snd_congratulation";

    enum class Type { GotReward = 0, LevelUp = 1, VIPLevelUp = 2, GotWeaponFrags = 3, GotGemstone = 4 };
    VEX_ENUM_RANGE(Type, GotReward, GotGemstone)

    struct RewardPanel {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> listRewardRoot;
        std::string rewardItem;  // the row template
    };
    struct FragsPanel {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> fragsIcon;
    };
    struct GemstonePanel {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> gemstoneInDetail;
    };
    struct LevelUpPanel {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> level;  // its Text
    };
    struct VIPLevelUpPanel {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> level;
    };
    struct AssignObjects {
        RewardPanel rewardPanel;
        FragsPanel fragsPanel;
        GemstonePanel gemstonePanel;
        LevelUpPanel levelUpPanel;
        VIPLevelUpPanel vipLevelUpPanel;
    };

    struct Statics {
        // The player's VIP level, from the VIP controller once it is in.
        std::function<int()> currentVIPLevel;
        // The card of a won gemstone on the gemstone panel: `build` makes it on the panel's
        // widget when the dialog is made, `show` fills it with the reward; unset: a reward row.
        struct GemstoneCard {
            std::function<void(engine::GameObject& widget)> build;
            std::function<void(engine::GameObject& widget, const RewardDataController::RewardData& reward)> show;
        };
        GemstoneCard gemstoneCard;
        // Fills the frags panel's slot with the weapon's frag item (the weapon menus'); unset,
        // the slot shows the reward as a row does.
        std::function<void(engine::GameObject& slot, const RewardDataController::RewardData& frags)> showWeaponFrags;
    };
    static Statics& S() { return StaticsOf<CongratulationDialog>(); }

    AssignObjects assignObjects;
    Type type = Type::GotReward;
    RewardDataController::RewardList listReward;

    void OnAwake() override;
    // Shows itself in `Set`.
    void ShowDialog() override {}
    void Set(Type type, RewardDataController::RewardList listReward);

    // The type a grant's first reward asks for.
    static Type TypeFor(const RewardDataController::RewardList& rewards);
    // Shows a new congratulation of `type` (even when one is open), fills it and sets its close
    // action. Without a dialog template the close action runs on the next frame, so that a chain
    // built on it goes on; null is returned then.
    static CongratulationDialog* ShowNew(Type type, RewardDataController::RewardList listReward,
                                         std::function<void()> onClose = nullptr);

    // Registers "CongratulationDialog", "OpenGiftPackDialog", the reward rows "RewardItem" and
    // "RewardItemBig", and the box panel "OpenBoxPanel" with its plain "Box".
    static void RegisterTemplates(engine::Resources& resources);
};

}  // namespace game::rewards
