/*
 * Plays the opening of one gift pack and passes on what was in it. Waking starts a timer, so the
 * pack identifier must be set before kOpenDelay runs out; ShowNew does that right after creating
 * the dialog. Open then draws the contents, shows the effect for kOpenedTime, closes the dialog
 * and gives the list to onOpened, or grants it through GotRewards when no callback is set.
 */
#include "game/rewards/OpenGiftPackDialog.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/CongratulationDialog.h"

namespace game::rewards {

void OpenGiftPackDialog::OnAwake() {
    if (auto* e = openedEffect.Get()) e->SetActive(false);
    AudioController::Instance()->PlaySound("snd_openGift", 1.8f);
    engine::Ref<OpenGiftPackDialog> self(this);
    Extension::WaitAndDo(
        kOpenDelay,
        [self] {
            if (auto* me = self.Get()) me->Open();
        },
        this, true);
}

void OpenGiftPackDialog::Set(std::shared_ptr<std::vector<std::string>> list) {
    // A null list becomes an empty one, so the next line can read it; an empty list leaves the
    // current pack selected.
    listGiftPackID = list ? std::move(list) : std::make_shared<std::vector<std::string>>();
    if (!listGiftPackID->empty()) Set(listGiftPackID->front());
}

void OpenGiftPackDialog::Set(const std::string& id) {
    giftPackID = id;
    // An unknown identifier keeps the earlier giftPackData.
    if (const auto* data = RewardDataController::Instance()->GetGiftPackData(id)) giftPackData = *data;
}

void OpenGiftPackDialog::Open() {
    if (auto* icon = giftPackIcon.Get())
        if (auto* img = icon->GetComponent<engine::Image>()) img->SetSprite(giftPackID + "_Opened_Icon");
    if (auto* anim = giftPackAnimation.Get())
        if (auto* a = anim->GetComponent<engine::Animation>()) a->Stop();
    if (auto* e = openedEffect.Get()) e->SetActive(true);
    auto drawn = RewardDataController::Instance()->GetGiftPackRewards(giftPackID);
    engine::Ref<OpenGiftPackDialog> self(this);
    Extension::WaitAndDo(
        kOpenedTime,
        [self, drawn] {
            auto* me = self.Get();
            if (!me) return;
            if (auto* e = me->openedEffect.Get()) e->SetActive(false);
            // Taken out of the dialog first, because closing it may destroy the member.
            Opened opened = std::move(me->onOpened);
            me->onOpened = nullptr;
            me->CloseImmediately();
            if (opened)
                opened(drawn);
            else
                RewardDataController::Instance()->GotRewards(RewardDataController::RewardList(drawn), true);
        },
        this, true);
}

OpenGiftPackDialog* OpenGiftPackDialog::ShowClaimed(const std::string& pack) {
    auto* rewards = RewardDataController::Instance();
    auto show = rewards->GotRewardsShownLater(rewards->GetGiftPackRewards(pack));
    // The rewards are already granted, so the list the dialog draws for itself is ignored.
    return ShowNew(pack, [show](const RewardDataController::RewardList&) { show(nullptr); });
}

OpenGiftPackDialog* OpenGiftPackDialog::ShowNew(const std::string& pack, Opened onOpened) {
    engine::GameObject* go = DialogController::Show(kName, {}, nullptr, true, 1, true);
    auto* dialog = go ? go->GetComponent<OpenGiftPackDialog>() : nullptr;
    // onOpened has not run when this returns null; the caller has to deal with the pack, as
    // OpenGiftPack does.
    if (!dialog) return nullptr;
    dialog->Set(pack);
    dialog->onOpened = std::move(onOpened);
    return dialog;
}

}  // namespace game::rewards
