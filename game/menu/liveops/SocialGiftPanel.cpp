/*
 * Pays the one-time like gift in two steps. LikePage sets isWaitingLike and opens the page; when
 * the application regains focus, OnApplicationFocus clears the flag, records the gift as taken and
 * shows the pack. The lasting record is in GiftCenterDataController, and the flag just ties a
 * return to an earlier press.
 */
#include "game/menu/liveops/SocialGiftPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Master.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

// The like button stays active after the gift is taken, so the page can still be opened; the alert
// alone shows that it was.
void SocialGiftPanel::Set() {
    auto* gifts = GiftCenterDataController::Instance();
    SetActive(assignObjects.likedAlert, gifts->dataOnServer.likedUseOnFacebook);
    SetActive(assignObjects.likeButton, true);
    if (auto* icon = assignObjects.giftPackIcon.Get()) icon->SetSprite(gifts->baseData.likeUseOnFacebook.GiftPackID + "_Icon");
}

void SocialGiftPanel::LikePage() { doLikePage(); }

void SocialGiftPanel::doLikePage() {
    // The flag is set only while the gift is available, so later visits open the page without a
    // claim on return.
    if (GiftCenterDataController::Instance()->IsCanGetSocialGift()) isWaitingLike = true;
    if (Master::S().openUrl) Master::S().openUrl(kPageLink);
    else GetWorld().GetLog().Info(std::string("SocialGiftPanel: open ") + kPageLink);
}

void SocialGiftPanel::OnApplicationFocus(bool focused) {
    // Losing focus on the way to the page arrives here with false and must leave the flag set for
    // the return.
    if (!focused || !isWaitingLike) return;
    // Cleared before the claim, so one press leads to at most one attempt however often focus
    // changes.
    isWaitingLike = false;
    auto* gifts = GiftCenterDataController::Instance();
    // The mark and the pack's payout go as one request.
    PlayFabManager::OneWrite together;
    // Taken before TakeSocialGift marks the record, so a refused request can put back the state
    // from before the claim.
    auto undo = gifts->Restorer();
    // Once ever: the record says whether it was taken, also by another run of the panel.
    if (!gifts->TakeSocialGift()) return;
    together.IfRefused(undo);
    Set();
    const std::string pack = gifts->baseData.likeUseOnFacebook.GiftPackID;
    // The gift is already marked as taken at this point; a pack without a dialog is logged and
    // does not undo the mark.
    if (!rewards::OpenGiftPackDialog::ShowClaimed(pack))
        GetWorld().GetLog().Error("SocialGiftPanel: no gift pack dialog for \"" + pack + "\"");
}

void SocialGiftPanel::Build(engine::GameObject& panel) {
    auto* p = panel.AddComponent<SocialGiftPanel>();
    shop::AddTermText(panel, "Title", 26, {700, 40}, {0, 170}, "GiftCenter/LikeTitle");
    engine::Image* icon = shop::AddImage(panel, "GiftPackIcon", {180, 180}, {0, 40});
    icon->raycastTarget = false;
    p->assignObjects.giftPackIcon = icon;
    engine::GameObject* like = shop::AddButton(panel, panel, "LikeButton", "GiftCenter/Like", "LikePage", {240, 64}, {0, -100});
    like->GetComponent<engine::Image>()->SetColor(engine::Color(0.25f, 0.4f, 0.85f, 1));
    p->assignObjects.likeButton = like;
    engine::Text* liked = shop::AddTermText(panel, "LikedAlert", 20, {600, 30}, {0, -160}, "GiftCenter/Liked");
    liked->GetGameObject().SetActive(false);
    p->assignObjects.likedAlert = &liked->GetGameObject();
}

}  // namespace game::menu
