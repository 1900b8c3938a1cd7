/*
 * Builds the VIP dialog and fills it from the VIP and top-up controllers. The template builder
 * creates the objects and stores them in the dialog's assignObjects, which the fill methods write
 * to later. On show, Set picks the player's own level and fills the progress, the detail and the
 * level buttons. Pressing a level button moves currentVIPIndex and refills only the detail and the
 * buttons. The detail fill also leaves listReward and isCanClaim behind, and the claim relies on
 * both, so it has to run before a claim can succeed.
 */
#include "game/shop/VIPDialog.h"

#include <charconv>

#include "game/backend/ServerClock.h"
#include "game/economy/EconomyDialogs.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/rewards/RewardItem.h"
#include "game/shop/ShopUi.h"
#include "game/shop/TopUpDataController.h"
#include "platform/i18n/Localization.h"

namespace game::shop {

namespace {

// An empty reference is skipped, so callers need not check that the object still exists.
void Active(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.Get()) g->SetActive(on);
}

// The level number in a level button's name: the part after the first "_" up to the next one.
std::optional<int> LevelOfButtonName(const std::string& name) {
    // "VIP_3" has its first "_" at 3 and no second one, so the part is "3" and the result 3.
    // "VIP_3_Big" gives 3 as well.
    size_t first = name.find('_');
    if (first == std::string::npos) return std::nullopt;
    size_t end = name.find('_', first + 1);
    std::string part = name.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
    int value = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part has to be a number: "VIP_3a" stops the parse before the end and gives none,
    // as does "VIP_" with its empty part.
    if (ec != std::errc() || p != part.data() + part.size() || part.empty()) return std::nullopt;
    return value;
}

}  // namespace

void VIPLevelLabel::Apply() {
    if (auto* text = GetComponent<engine::Text>()) text->SetText(ReplaceAll(Term("VIP/Level"), "{0}", std::to_string(level)));
}

// The text is written at once as well as on a language change, because the language may have
// changed while the label was disabled and not subscribed. The callback holds a reference instead
// of this, so a label that is gone is skipped.
void VIPLevelLabel::OnEnable() {
    engine::Ref<VIPLevelLabel> self(this);
    token = GetWorld().Service<platform::Localization>().SubscribeLanguageChanged([self] {
        if (VIPLevelLabel* l = self.Get()) l->Apply();
    });
    Apply();
}

void VIPLevelLabel::OnDisable() {
    // Looked up with a null check, since the label can be disabled when the service is no longer
    // there.
    if (auto* loc = GetWorld().FindService<platform::Localization>()) loc->Unsubscribe(token);
}

// These names must match the ones RegisterTemplate gives to the buttons, which call the methods by
// name.
void VIPDialog::RegisterOps(engine::OpRegistrar<VIPDialog>& ops) {
    ops.Add("ClaimReward", &VIPDialog::ClaimReward);
    ops.Add("VIPButtonOnClick", &VIPDialog::VIPButtonOnClick);
    ops.Add("TopUpButtonOnClick", &VIPDialog::TopUpButtonOnClick);
}

void VIPDialog::Set() {
    auto* vip = VIPDataController::Instance();
    const int level = vip->dataOnServer.CurrentVIP;
    // Level 3 gives index 2. A player without a level (0) also gets index 0, so the dialog opens
    // on level 1 as a preview.
    currentVIPIndex = level > 0 ? level - 1 : 0;
    if (const auto* data = vip->LevelData(currentVIPIndex + 1)) vipBaseData = *data;
    SetVIPProgress();
    SetVIPDetail();
    SetVIPButton();
}

void VIPDialog::SetVIPProgress() {
    auto* vip = VIPDataController::Instance();
    const int level = vip->dataOnServer.CurrentVIP;
    const auto& thresholds = vip->baseData.TopUpValueOfEachVIP;
    // At the top, or with no next threshold in the table: the maximum mark.
    const bool atTop = level >= vip->baseData.MaxVip || level < 0 || size_t(level) >= thresholds.size();
    // With the four default thresholds, level 3 still has a next one at index 3, while level 4 has
    // none and shows the maximum mark although MaxVip is 5.
    Active(assignObjects.progress, !atTop);
    Active(assignObjects.maxVIP, atTop);
    if (atTop) return;
    const int total = TopUpDataController::Instance()->dataOnServer.CurrentTopUpValue;
    // The table counts from 0 and levels from 1, so the player's level is the index of the next
    // level's threshold. With the default table, level 1 and a total of 250 give next = 500, the
    // text "250/500" and a bar at 0.5.
    const int next = thresholds[size_t(level)];
    if (auto* t = assignObjects.currentVIP.Get()) t->SetText(std::to_string(level));
    if (auto* t = assignObjects.nextVIP.Get()) t->SetText(std::to_string(level + 1));
    if (auto* t = assignObjects.topUpValue.Get()) t->SetText(std::to_string(total) + "/" + std::to_string(next));
    // A threshold of zero would divide by zero, so it shows a full bar.
    if (auto* bar = assignObjects.progressBar.Get()) bar->SetFillAmount(next > 0 ? float(total) / float(next) : 1.0f);
}

void VIPDialog::SetVIPDetail() {
    auto* vip = VIPDataController::Instance();
    // Off until the branch below proves a claim is possible, so a flag left by another level never
    // carries over.
    isCanClaim = false;
    engine::GameObject* root = assignObjects.listRewardRoot.Get();
    // The rows of the previous fill go first, or each press of a level button would add to them.
    if (root) Extension::ClearAllChilds(root);
    const auto* shown = vip->LevelData(currentVIPIndex + 1);
    // A copy of the rewards on show, which is what ClaimReward hands out. A level without a record
    // leaves it empty.
    listReward = shown ? shown->ListReward : std::vector<VIPDataController::RewardData>{};
    if (root)
        for (const auto& reward : listReward) {
            engine::GameObject* row = Extension::AddChild(root, rewardItemTemplate, 0.95f);
            if (auto* item = row ? row->GetComponent<rewards::RewardItem>() : nullptr) item->Set(reward, true, true);
        }
    // The three buttons share one place in the dialog, so all are hidden before exactly one is
    // shown.
    Active(assignObjects.claimButton, false);
    Active(assignObjects.claimedButton, false);
    Active(assignObjects.notReachButton, false);
    // A claim is offered only at the player's own level. At level 3, index 2 shows the claim or
    // claimed button, and every other index, lower or higher, the third one.
    if (vip->dataOnServer.CurrentVIP == currentVIPIndex + 1) {
        if (vip->IsCanClaimReward()) {
            Active(assignObjects.claimButton, true);
            isCanClaim = true;
        } else {
            Active(assignObjects.claimedButton, true);
        }
    } else {
        Active(assignObjects.notReachButton, true);
    }
    for (size_t k = 0; k < assignObjects.benefit.size(); ++k) {
        engine::Text* line = assignObjects.benefit[k].Get();
        if (!line) continue;
        // A level with fewer benefits than lines blanks the rest, which would otherwise keep the
        // text of the level shown before.
        if (!shown || k >= shown->ListBenefit.size()) {
            line->SetText("");
            continue;
        }
        // The term follows the benefit's position, not its ID: the first benefit uses
        // "VIPBenifit/VIPBenifit_1". The order of ListBenefit must therefore match the order of
        // the terms.
        std::string text = Term("VIPBenifit/VIPBenifit_" + std::to_string(k + 1));
        text = ReplaceAll(text, "<value>", economy::ShortestText(shown->ListBenefit[k].Value));
        text = ReplaceAll(text, "<GreenColor>", GameContrants::Colors::Green_Hex);
        line->SetText(text);
    }
}

// Marks the level on show with a full-colour icon and greys the others. Button i stands for level
// i + 1 because the template adds them in level order.
void VIPDialog::SetVIPButton() {
    for (size_t i = 0; i < assignObjects.vipButton.size(); ++i) {
        engine::GameObject* button = assignObjects.vipButton[i].Get();
        engine::GameObject* icon = button ? Extension::GetChildByName(button, "Icon", true) : nullptr;
        if (auto* img = icon ? icon->GetComponent<engine::Image>() : nullptr)
            img->SetColor(int(i) == currentVIPIndex ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1));
    }
}

void VIPDialog::VIPButtonOnClick(engine::GameObject* vipButton) {
    if (!vipButton) return;
    auto level = LevelOfButtonName(vipButton->Name());
    // A name without a number and a number outside the level table end the same way: an error in
    // the log and the dialog unchanged.
    if (!level || !VIPDataController::Instance()->LevelData(*level)) {
        GetWorld().GetLog().Error("VIPDialog: no level in the button name " + vipButton->Name());
        return;
    }
    // The progress is not refilled, as it depends on the player's own level and not on the one on
    // show.
    currentVIPIndex = *level - 1;
    SetVIPDetail();
    SetVIPButton();
}

void VIPDialog::ClaimReward() {
    auto* vip = VIPDataController::Instance();
    // Once a day, at the player's own level: a second press finds the claim gone.
    if (!isCanClaim || vip->dataOnServer.CurrentVIP != currentVIPIndex + 1 || !vip->IsCanClaimReward()) return;
    // Without a server time there is no day to record, so nothing is granted and the flag stays on
    // for another press.
    const auto now = ServerClock::Now();
    if (!now) return;
    // Cleared before the grant, so that a press arriving during it is refused.
    isCanClaim = false;
    // The grant works on its own copy, because SetVIPDetail assigns listReward anew.
    auto granted = listReward;
    rewards::RewardDataController::Instance()->GotRewards(granted, true);
    // The day has to be recorded before SetVIPDetail below, which asks IsCanClaimReward again.
    vip->dataOnServer.ClaimedRewardDay = VIPDataController::ShortDateText(*now);
    vip->SaveDataOnServer();
    Active(assignObjects.claimButton, false);
    Active(assignObjects.notReachButton, false);
    Active(assignObjects.claimedButton, true);
    SetVIPDetail();
    SetVIPButton();
    // Off whatever the refill decided, until the detail is filled again.
    isCanClaim = false;
}

void VIPDialog::TopUpButtonOnClick() { DialogController::Show("TopUpDialog"); }

void VIPDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("VIPDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<VIPDialog>();
        auto& a = dialog->assignObjects;
        engine::GameObject* main = AddDialogFrame(root, {1200, 680});
        engine::GameObject* progress = UiObject(*main, "Progress", {800, 80}, {0, 270});
        a.progress = progress;
        a.currentVIP = AddText(*progress, "CurrentVIP", 28, {80, 50}, {-360, 0});
        a.nextVIP = AddText(*progress, "NextVIP", 28, {80, 50}, {360, 0});
        a.progressBar = AddImage(*progress, "ProgressBar", {560, 30});
        a.progressBar->type = engine::Image::Type::Filled;
        a.topUpValue = AddText(*progress, "TopUpValue", 24, {300, 40});
        a.maxVIP = UiObject(*main, "MaxVIP", {400, 80}, {0, 270});
        AddTermText(*a.maxVIP, "Text", 30, {400, 80}, {0, 0}, "VIP/Max");
        engine::GameObject* buttons = UiObject(*main, "VIPButtons", {200, 500}, {-480, -40});
        // Buttons run downwards 100 apart, level 1 at y 200 and level 5 at -200. VIPButtonOnClick
        // reads the level back from the name, so the "VIP_" form must stay.
        for (int level = 1; level <= 5; ++level) {
            std::string name = "VIP_" + std::to_string(level);
            engine::GameObject* b = UiObject(*buttons, name, {180, 80}, {0, 200 - 100 * float(level - 1)});
            b->AddComponent<engine::Image>();
            b->AddComponent<engine::Button>()->onClick.AddCall(&root, "VIPButtonOnClick", b);
            // The icon and the text lie over the button and must let the press through to it.
            AddImage(*b, "Icon", {160, 60})->raycastTarget = false;
            auto* label = AddText(*b, "Text", 26, {160, 60});
            label->raycastTarget = false;
            // SetLevel writes the text again, so the label is right even if it was already enabled
            // with level 0.
            label->GetGameObject().AddComponent<VIPLevelLabel>()->SetLevel(level);
            a.vipButton.push_back(b);
        }
        engine::GameObject* list = UiObject(*main, "ListReward", {700, 180}, {80, 100});
        list->AddComponent<engine::HorizontalLayoutGroup>();
        a.listRewardRoot = list;
        // The number of lines made here is the number of benefits the dialog can show;
        // SetVIPDetail goes by the size of this list.
        for (int k = 0; k < 3; ++k)
            a.benefit.push_back(AddText(*main, "Benefit_" + std::to_string(k + 1), 24, {700, 40},
                                        {80, -40 - 50 * float(k)}));
        a.claimButton = AddButton(*main, root, "ClaimButton", "VIP/Claim", "ClaimReward", {220, 70}, {80, -280});
        a.claimedButton = AddButton(*main, root, "ClaimedButton", "VIP/Claimed", "", {220, 70}, {80, -280});
        a.notReachButton = AddButton(*main, root, "NotReachButton", "VIP/NotReached", "", {220, 70}, {80, -280});
        AddButton(*main, root, "TopUpButton", "TopUp/TopUp", "TopUpButtonOnClick", {220, 70}, {420, -280});
        AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {560, 300});
    });
}

}  // namespace game::shop
