#pragma once
// The treasure chest as a panel of the main menu (its chest button and the chest quest's Go
// button show it): the chest, its countdown, the interval's description, and the opening after
// a rewarded video; a video that does not pay out is explained in an alert.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/menu/liveops/TreasureChestController.h"

namespace game::menu {

class OpenTreasureChestPanel : public engine::Component {
    VEX_COMPONENT(OpenTreasureChestPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<OpenTreasureChestPanel>& ops);

    static constexpr const char* kTemplate = "OpenTreasureChestPanel";

    TreasureChestController::Chest chest;
    engine::Ref<engine::Text> textOpenMainMenu;
    engine::Ref<engine::Text> description;

    void Awake() override;
    void OnDestroy() override;
    void SetTimeRemaining();
    void Open();
    void Show();
    void Close();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
