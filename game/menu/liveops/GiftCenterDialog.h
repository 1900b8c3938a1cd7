#pragma once
// The gift center: the server's time and four panels, one shown at a time by its tab (online
// time, login check-in, share and invite, like), each tab with a badge while its gift waits.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"

namespace game::menu {

class GiftCenterDialog : public DialogController {
    VEX_COMPONENT(GiftCenterDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<GiftCenterDialog>& ops);

    static constexpr const char* kTemplate = "GiftCenterDialog";

    struct AssignObjects {
        struct Panels {
            engine::Ref<engine::GameObject> dailyOnlinePanel, dailyLoginPanel, facebookPanel, socialPanel;
        };
        struct AlertButtons {
            engine::Ref<engine::GameObject> dailyOnlineGift, dailyLoginGift, facebookGift, socialGift;
        };
        engine::Ref<engine::GameObject> main;
        Panels panels;
        engine::Ref<engine::Text> title, serverTime;
        AlertButtons alertButtons;
    };
    AssignObjects assignObjects;
    engine::Ref<engine::GameObject> currentPanel;

    void OnAwake() override;
    void OnShowDialog() override;
    void OnCloseComplete() override;
    void GoToPanel(engine::GameObject* panel);
    void SetInfo();
    void CheckAlertButton();

    // The server time without its seconds ("MM/dd/yyyy HH:mm").
    static std::string ServerTimeText();
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
