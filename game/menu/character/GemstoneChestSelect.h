#pragma once
// One chest offer of the chest offers panel: picture, name, level range, price, and either the
// paid-open button, the free-open button, or the paid one with the "Free in" countdown.
// Template "GemstoneChestSelect".
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/character/GemstoneDataController.h"

namespace game::menu {

class GemstoneChestSelect : public engine::Component {
    VEX_COMPONENT(GemstoneChestSelect, engine::Component)
public:
    using GemstoneChestData = character::GemstoneDataController::GemstoneChestData;
    using RewardData = character::GemstoneDataController::RewardData;

    static constexpr const char* kTemplate = "GemstoneChestSelect";

    static void RegisterOps(engine::OpRegistrar<GemstoneChestSelect>& ops) {
        ops.Add("OpenChestByCurrency", &GemstoneChestSelect::OpenChestByCurrency);
        ops.Add("OpenChestFree", &GemstoneChestSelect::OpenChestFree);
    }

    // The record the tile was given. The tile reads the controller's live record of the same
    // chest while there is one (the countdown runs on it), this copy otherwise.
    GemstoneChestData gemstoneChestData;
    engine::Ref<engine::Image> chestIcon, priceCurrencyIcon;
    engine::Ref<engine::Text> name, description, price, timeToFree;
    engine::Ref<engine::GameObject> openButton, openFreeButton;

    void Set(const GemstoneChestData& record);
    void Update() override;
    void OpenChest(bool isOpenFree);
    void OpenChestByCurrency() { OpenChest(false); }
    void OpenChestFree() { OpenChest(true); }

    // The record as it is now.
    const GemstoneChestData& Current() const;
    // "Lv <min>-<max>" over every level the chest can give.
    static std::string LevelRange(const std::vector<int>& levels);

    static void Build(engine::GameObject& root);
    static void RegisterTemplate(engine::Resources& resources);

private:
    void ChooseButtons();
    void RedrawCountdown();
    // The free opening the buttons were chosen for: a changed one chooses them again.
    bool shownFree = false;
    // Shows what an opening drew in the box panel, then the congratulation.
    void ShowOpened(const std::vector<RewardData>& rewards);
};

}  // namespace game::menu
