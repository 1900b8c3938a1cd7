/*
 * Offers two daily gifts, one for sharing and one for inviting friends, and pays each as a gift
 * pack. A button starts the Facebook request, and its callback returns to the panel, which asks
 * the data controller to take the day's gift, redraws, and opens the pack only if the gift was
 * taken. The mark and the payout are grouped in one backend write, with a restorer taken
 * beforehand. Both sides share the same widget structure, so one helper draws them and one loop
 * builds them.
 */
#include "game/menu/liveops/FacebookGiftPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/FacebookController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

namespace {

// The action button and the done button swap places, and the alert text goes with the done button.
// The icon's sprite name comes from the pack's ID: "GiftPack_01" would give "GiftPack_01_Icon".
void ShowGift(FacebookGiftPanel::Gift& gift, bool available, const std::string& pack) {
    SetActive(gift.button, available);
    SetActive(gift.doneButton, !available);
    if (auto* t = gift.alert.Get()) t->GetGameObject().SetActive(!available);
    if (auto* icon = gift.giftPackIcon.Get()) icon->SetSprite(pack + "_Icon");
}

void OpenPack(const std::string& pack) {
    if (!rewards::OpenGiftPackDialog::ShowClaimed(pack))
        engine::CurrentWorld().GetLog().Error("FacebookGiftPanel: no gift pack dialog for \"" + pack + "\"");
}

}  // namespace

void FacebookGiftPanel::Set() {
    auto* gifts = GiftCenterDataController::Instance();
    isCanShare = gifts->IsCanGetShareFacebookGift();
    isCanInviteFriends = gifts->IsCanGetInviteFriendsGift();
    ShowGift(assignObjects.shareFacebook, isCanShare, gifts->baseData.dailyShare.GiftPackID);
    ShowGift(assignObjects.inviteFriends, isCanInviteFriends, gifts->baseData.dailyInviteFriends.GiftPackID);
}

void FacebookGiftPanel::Share() {
    // The callback may run after the panel is gone, so it holds a checked reference instead of a
    // bare this; if the panel no longer exists, it does nothing.
    engine::Ref<FacebookGiftPanel> self(this);
    FacebookController::Instance()->FeedShare([self] {
        if (self) self->Shared();
    });
}

void FacebookGiftPanel::InviteFriends() {
    engine::Ref<FacebookGiftPanel> self(this);
    // Guarded in the same way as Share. Sending the request pays nothing by itself; Invited
    // decides about the gift.
    FacebookController::Instance()->AppRequest([self] {
        if (self) self->Invited();
    });
}

// Taken once a server day: a second share the same day stamps and pays nothing.
void FacebookGiftPanel::Shared() {
    auto* gifts = GiftCenterDataController::Instance();
    // The day's mark and the pack's payout go as one request.
    PlayFabManager::OneWrite together;
    // Must come before the take below, so that the state it restores does not yet contain today's
    // mark.
    auto undo = gifts->Restorer();
    const bool taken = gifts->TakeShareFacebookGift();
    // Placed after the take, so that the button reflects the new mark, and before the return, so
    // that a refused share also refreshes the panel.
    Set();
    if (!taken) return;
    together.IfRefused(undo);
    OpenPack(gifts->baseData.dailyShare.GiftPackID);
}

// Follows the same order as Shared, with the invite gift's own mark and pack: restorer, take,
// redraw, and a payout only when taken.
void FacebookGiftPanel::Invited() {
    auto* gifts = GiftCenterDataController::Instance();
    PlayFabManager::OneWrite together;
    auto undo = gifts->Restorer();
    const bool taken = gifts->TakeInviteFriendsGift();
    Set();
    if (!taken) return;
    together.IfRefused(undo);
    OpenPack(gifts->baseData.dailyInviteFriends.GiftPackID);
}

void FacebookGiftPanel::Build(engine::GameObject& panel) {
    auto* p = panel.AddComponent<FacebookGiftPanel>();
    struct Side {
        const char* name;
        float x;
        const char* title;
        const char* button;
        const char* operation;
        const char* done;
        // Points into the component's assignObjects, so the loop stores each side's widgets
        // straight into the right gift. The component therefore has to be added before the table
        // is filled.
        Gift* gift;
    };
    const Side sides[] = {
        {"ShareFacebook", -210, "GiftCenter/ShareTitle", "GiftCenter/Share", "Share", "GiftCenter/Shared",
         &p->assignObjects.shareFacebook},
        {"InviteFriends", 210, "GiftCenter/InviteTitle", "GiftCenter/Invite", "InviteFriends", "GiftCenter/Invited",
         &p->assignObjects.inviteFriends},
    };
    for (const Side& s : sides) {
        engine::GameObject* box = shop::UiObject(panel, s.name, {380, 400}, {s.x, 0});
        box->AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.21f, 0.3f, 1));
        shop::AddTermText(*box, "Title", 24, {360, 40}, {0, 165}, s.title);
        engine::Image* icon = shop::AddImage(*box, "GiftPackIcon", {160, 160}, {0, 50});
        icon->raycastTarget = false;
        s.gift->giftPackIcon = icon;
        // The button sits in the side's box but calls the panel, because that is the object
        // carrying this component.
        engine::GameObject* button = shop::AddButton(*box, panel, "Button", s.button, s.operation, {220, 60}, {0, -100});
        button->GetComponent<engine::Image>()->SetColor(engine::Color(0.25f, 0.4f, 0.85f, 1));
        s.gift->button = button;
        engine::GameObject* done = shop::AddButton(*box, panel, "DoneButton", s.done, "", {220, 60}, {0, -100});
        done->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
        // The done button lies exactly where the action button is, so it starts hidden until Set
        // finds the gift already taken.
        done->SetActive(false);
        s.gift->doneButton = done;
        engine::Text* alert = shop::AddTermText(*box, "Alert", 18, {360, 30}, {0, -160}, "GiftCenter/ComeBackTomorrow");
        alert->GetGameObject().SetActive(false);
        s.gift->alert = alert;
    }
}

}  // namespace game::menu
