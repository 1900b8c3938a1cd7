/*
 * Builds the gift center dialog and keeps its panels, tab badges and clock up to date. The
 * template makes four tab buttons whose clicks call GoToPanel with their own panel. Showing the
 * dialog refreshes the panels, opens the online-time one and starts a one-second repeat of
 * CheckAlertButton, which reads the badge states from GiftCenterDataController; OnCloseComplete
 * stops that repeat. The clock is outside the repeat: SetInfo runs on show and when the
 * online-time counter saves.
 */
#include "game/menu/liveops/GiftCenterDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/ServerTime.h"
#include "game/backend/ServerClock.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/liveops/DailyLoginGiftPanel.h"
#include "game/menu/liveops/DailyOnlineGiftPanel.h"
#include "game/menu/liveops/FacebookGiftPanel.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/menu/liveops/SocialGiftPanel.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

// GoToPanel and CheckAlertButton are also called by these strings, from the tab buttons and from
// InvokeRepeating, so a rename has to change both places.
void GiftCenterDialog::RegisterOps(engine::OpRegistrar<GiftCenterDialog>& ops) {
    ops.Add("GoToPanel", &GiftCenterDialog::GoToPanel);
    ops.Add("CheckAlertButton", &GiftCenterDialog::CheckAlertButton);
    ops.Add("SetInfo", &GiftCenterDialog::SetInfo);
}

void GiftCenterDialog::OnAwake() {
    // The online-time counter's periodic save refreshes the clock shown.
    GiftCenterDataController::ListenOnlineTime(*this, [this] { SetInfo(); });
}

// Each panel is refreshed here whether or not it is visible, because GoToPanel switches visibility
// alone and does not call Set.
void GiftCenterDialog::OnShowDialog() {
    SetActive(assignObjects.main, true);
    auto& p = assignObjects.panels;
    if (auto* go = p.dailyOnlinePanel.Get()) go->GetComponent<DailyOnlineGiftPanel>()->Set();
    if (auto* go = p.dailyLoginPanel.Get()) go->GetComponent<DailyLoginGiftPanel>()->Set();
    if (auto* go = p.facebookPanel.Get()) go->GetComponent<FacebookGiftPanel>()->Set();
    if (auto* go = p.socialPanel.Get()) go->GetComponent<SocialGiftPanel>()->Set();
    // Each showing starts on the online-time panel, whichever tab was open when the dialog was
    // last closed.
    GoToPanel(p.dailyOnlinePanel.Get());
    SetInfo();
    // One badge refresh however often the dialog is shown.
    CancelInvoke("CheckAlertButton");
    InvokeRepeating("CheckAlertButton", 0, 1);
}

void GiftCenterDialog::OnCloseComplete() {
    CancelInvoke("CheckAlertButton");
    DialogController::OnCloseComplete();
}

// Hides the four panels first, so at most one of them is visible afterwards. A null panel leaves
// them hidden and clears currentPanel.
void GiftCenterDialog::GoToPanel(engine::GameObject* panel) {
    auto& p = assignObjects.panels;
    for (auto* go : {p.dailyOnlinePanel.Get(), p.dailyLoginPanel.Get(), p.facebookPanel.Get(), p.socialPanel.Get()})
        if (go) go->SetActive(false);
    if (panel) panel->SetActive(true);
    currentPanel = panel;
}

// Keeps the first 16 characters: ten for "MM/dd/yyyy", one space and five for "HH:mm". While no
// server time is known the result is empty, which blanks the label.
std::string GiftCenterDialog::ServerTimeText() {
    const auto now = ServerClock::Now();
    if (!now) return "";
    return FormatServerTime(*now).substr(0, 16);
}

void GiftCenterDialog::SetInfo() { SetLabel(assignObjects.serverTime, ServerTimeText()); }

void GiftCenterDialog::CheckAlertButton() {
    auto* g = GiftCenterDataController::Instance();
    auto& a = assignObjects.alertButtons;
    SetActive(a.dailyOnlineGift, g->IsCanGetDailyOnlineGift());
    SetActive(a.dailyLoginGift, g->IsCanGetDailyLoginReward());
    // Two gifts share this tab, so its badge stays on until neither the share gift nor the invite
    // gift is waiting.
    SetActive(a.facebookGift, g->IsCanGetShareFacebookGift() || g->IsCanGetInviteFriendsGift());
    SetActive(a.socialGift, g->IsCanGetSocialGift());
}

void GiftCenterDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<GiftCenterDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        auto& a = dialog->assignObjects;
        engine::GameObject* main = shop::AddDialogFrame(root, {1100, 660});
        a.main = main;
        a.title = shop::AddTermText(*main, "Title", 36, {500, 50}, {-250, 295}, "Menu/GiftCenter");
        a.serverTime = shop::AddText(*main, "ServerTime", 22, {300, 40}, {300, 295});
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {64, 64}, {515, 295});
        // One row per tab. The pointers lead into the dialog's assignObjects, so the loop below
        // can fill in each panel and badge reference without naming it.
        struct Tab {
            const char* name;
            const char* term;
            engine::Ref<engine::GameObject>* panel;
            engine::Ref<engine::GameObject>* badge;
            void (*build)(engine::GameObject&);
        };
        const Tab tabs[] = {
            {"DailyOnline", "GiftCenter/OnlineTab", &a.panels.dailyOnlinePanel, &a.alertButtons.dailyOnlineGift,
             &DailyOnlineGiftPanel::Build},
            {"DailyLogin", "GiftCenter/LoginTab", &a.panels.dailyLoginPanel, &a.alertButtons.dailyLoginGift,
             &DailyLoginGiftPanel::Build},
            {"Facebook", "GiftCenter/FacebookTab", &a.panels.facebookPanel, &a.alertButtons.facebookGift,
             &FacebookGiftPanel::Build},
            {"Social", "GiftCenter/SocialTab", &a.panels.socialPanel, &a.alertButtons.socialGift,
             &SocialGiftPanel::Build},
        };
        // The rows stack downwards 90 apart, at 190, 100, 10 and -80, so their order in the table
        // is the order of the tabs on screen.
        float y = 190;
        for (const Tab& t : tabs) {
            engine::GameObject* panel = shop::UiObject(*main, std::string(t.name) + "Panel", {860, 520}, {110, -30});
            t.build(*panel);
            // Panels start hidden; GoToPanel, called from OnShowDialog, turns the first one on.
            panel->SetActive(false);
            *t.panel = panel;
            engine::GameObject* button = shop::AddButton(*main, root, std::string(t.name) + "Tab", t.term, "", {200, 70}, {-435, y});
            button->GetComponent<engine::Button>()->onClick.AddCall(&root, "GoToPanel", panel);
            engine::Image* badge = shop::AddImage(*button, "Alert", {22, 22}, {92, 27});
            badge->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
            // The badge overlaps the button's corner (92 + 11 = 103 against a half width of 100),
            // so it must let presses through to the tab under it.
            badge->raycastTarget = false;
            badge->GetGameObject().SetActive(false);
            *t.badge = &badge->GetGameObject();
            y -= 90;
        }
    });
}

}  // namespace game::menu
