#pragma once
// The gemstone screen of the main menu. Left: the slot page (every slot, filled or empty) or the
// bag (one tile per stack). Right: the stat totals with the score, the bag gemstones that fit the
// selected slot, or the selected gemstone's detail with replace, remove and upgrade. Template
// "GemstoneDialog", placed in the menu scene; the menu's gemstone button calls `Show`.
//
// Slot numbers are the stored `Slot` of a slotted gemstone: the holders under the main, extra
// attack and extra body roots are numbered in that order by child position when the panel is
// made (4 main 0-3, 2 extra attack 4-5, 2 extra body 6-7).
#include <map>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/menu/character/GemstoneController.h"
#include "game/menu/character/GemstoneInDetailController.h"

namespace game::menu {

class GemstoneDialog : public engine::Component {
    VEX_COMPONENT(GemstoneDialog, engine::Component)
public:
    static constexpr const char* kTemplate = "GemstoneDialog";

    static void RegisterOps(engine::OpRegistrar<GemstoneDialog>& ops);

    struct AssignObjects {
        struct GemstonesPage {
            engine::Ref<engine::GameObject> root, gemstonesMainRoot, gemstonesExtraAttackRoot, gemstonesExtraBaseRoot;
        };
        struct GemstoneInBag {
            engine::Ref<engine::GameObject> root, listGemstoneRoot;
        };
        struct TotalValues {
            engine::Ref<engine::GameObject> root;
            engine::Ref<engine::Text> damage, attackSpeed, accuracy, critical, health, armor, moveSpeed, dodge,
                totalScore;
        };
        struct ListGemstoneToSet {
            engine::Ref<engine::GameObject> root, listGemstoneRoot, noGemstoneToSetAlert;
        };
        struct GemstoneDetail {
            engine::Ref<engine::GameObject> root;
            engine::Ref<GemstoneInDetailController> gemstone;
            engine::Ref<engine::GameObject> replaceButton, removeButton, upgardeButton, canNotUpgradeButton;
            engine::Ref<engine::Text> upgradeCurrentRequireValue, canNotUpgradeCurrentRequireValue;
        };
        struct Alerts {
            engine::Ref<engine::GameObject> getGemstone, upgradeGemstone;
        };
        engine::Ref<engine::Text> leftTitle, rightTitle;
        engine::Ref<engine::GameObject> showGemstoneBagButton, showGemstonePageButton, backButton;
        GemstonesPage gemstonesPage;
        GemstoneInBag gemstoneInBag;
        TotalValues totalValues;
        ListGemstoneToSet listGemstoneToSet;
        GemstoneDetail gemstoneDetail;
        Alerts alerts;
        engine::Ref<engine::GameObject> getGemstonePanel;
    };

    std::map<int, engine::Ref<GemstoneController>> gemstonesAtSlot;
    engine::Ref<GemstoneController> gemstoneSelected;
    engine::Ref<engine::Animator> animator;
    AssignObjects assignObjects;

    // The dialog of the active scene; null when none is loaded.
    static GemstoneDialog* Current();

    void Awake() override;
    void Set();
    void SetFirstGemstonesAtSlot();
    void Show();
    void Close();
    void CheckAlert();
    void ShowGemstonePage();
    void ShowListGemstoneInBag();
    void ShowTotalValues();
    void DeselectAllGemstones();
    void OnGemstoneClick(GemstoneController* tile);
    void ShowListGemstoneToSet();
    void OnGemstoneToSetClick(GemstoneInDetailController* candidate);
    // The slot number of a slot tile; -1 for a tile that is no slot.
    int GetSlotOfGemstone(const GemstoneController* tile) const;
    void ShowGemstoneDetail(bool isInGemstoneSet);
    void BackToTotalValues();
    void ReplaceButtonOnClick();
    void RemoveGemstoneButtonOnClick();
    void UpgradeGemstoneButtonOnClick();
    void ShowGetGemstonePanel();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
