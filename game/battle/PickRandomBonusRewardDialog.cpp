/*
 * Runs a timed card pick between the end of a match and its results screen. Set deals the cards
 * and resets the count and both flags, so it has to come before Show, which only opens the panel
 * and starts the timer. CooldownTime re-arms itself every second. At zero it fills up the missing
 * picks, turns the cards and calls Set on the match-over dialog. Continue then closes the panel
 * and shows that dialog, whose contents were prepared when the count ended.
 */
#include "game/battle/PickRandomBonusRewardDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/RandomBonusRewardItem.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Master.h"
#include "game/liveops/LiveOpsUi.h"

namespace game {

using engine::GameObject;
using Table_t = rewards::RewardDataController::BonusRewardsInMatchOver;
namespace ui = liveops::ui;

void PickRandomBonusRewardDialog::RegisterOps(engine::OpRegistrar<PickRandomBonusRewardDialog>& ops) {
    ops.Add("CooldownTime", &PickRandomBonusRewardDialog::CooldownTime);
    ops.Add("Continue", &PickRandomBonusRewardDialog::Continue);
}

PickRandomBonusRewardDialog* PickRandomBonusRewardDialog::Instance() {
    return engine::CurrentWorld().FindObjectOfType<PickRandomBonusRewardDialog>();
}

// The component sits on the root, and showing or hiding touches only the "Main" child. Awake finds
// "Main" and "ListRandomBonusRewardItems" by these exact names, so a rename here must be made
// there too.
PickRandomBonusRewardDialog* PickRandomBonusRewardDialog::Build(GameObject& canvas) {
    GameObject* root = canvas.GetWorld().CreateObject("PickRandomBonusRewardDialog", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    auto* dialog = root->AddComponent<PickRandomBonusRewardDialog>();
    GameObject* main = ui::Object(*root, "Main", {100, 100});
    engine::RectOf(*main).Stretch();
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.75f));
    ui::TermLabel(*main, "Title", 34, {800, 50}, {0, 230}, "Pick Your Bonus");
    dialog->txtTimeRemaining = ui::Label(*main, "TimeRemaining", 44, {120, 60}, {0, 170});
    dialog->listRandomBonusRewardItemRoot = ui::Object(*main, "ListRandomBonusRewardItems", {900, 220}, {0, 0});
    GameObject* button = ui::Button(*main, *root, "ContinueButton", "Continue", "Continue", {220, 64}, {0, -200});
    dialog->continueButton = button;
    dialog->main = main;
    button->SetActive(false);
    main->SetActive(false);
    return dialog;
}

void PickRandomBonusRewardDialog::Awake() {
    // Hidden at the scene's start; a copy built elsewhere finds its parts by name.
    if (engine::Transform* m = GetTransform().Find("Main")) {
        main = &m->GetGameObject();
        if (engine::Transform* row = m->Find("ListRandomBonusRewardItems")) listRandomBonusRewardItemRoot = &row->GetGameObject();
        m->GetGameObject().SetActive(false);
    }
}

// Returns a reference, so the empty fallback is a function-local static that outlives the call.
// Its zero counts make Set deal no cards and allow no picks.
const Table_t& PickRandomBonusRewardDialog::Table() {
    static const Table_t kNone = [] {
        Table_t t;
        t.TotalRewards = 0;
        t.MaxRewardCanPick = 0;
        return t;
    }();
    // A classic match without its data controller gets the empty table and does not fall through
    // to the level's table.
    if (Master::S().currentGameMode == Master::GameMode::Classic) {
        if (auto* data = MatchDataController::Instance()) return data->baseData.bonusRewardsInMatchOver;
        return kNone;
    }
    if (S().levelBonusTable)
        if (const Table_t* t = S().levelBonusTable()) return *t;
    return kNone;
}

bool PickRandomBonusRewardDialog::IsShown() const { return main.Get() && main.Get()->ActiveSelf(); }

// Reads the row's children rather than listRewardItem, so it also returns cards that have already
// left that list.
std::vector<RandomBonusRewardItem*> PickRandomBonusRewardDialog::Cards() const {
    std::vector<RandomBonusRewardItem*> cards;
    if (GameObject* row = listRandomBonusRewardItemRoot.Get())
        for (engine::Transform* child : row->GetTransform().Children())
            if (auto* card = child->GetGameObject().GetComponent<RandomBonusRewardItem>()) cards.push_back(card);
    return cards;
}

void PickRandomBonusRewardDialog::Set() {
    auto& world = GetWorld();
    const bool classic = Master::S().currentGameMode == Master::GameMode::Classic;
    // The template depends on the mode, so the game mode must be settled before Set is called.
    pf_randomBonusRewardItem = classic ? RandomBonusRewardItem::kTemplate : RandomBonusRewardItem::kTemplateZombie;
    listRewardItem.clear();
    listRewardOpenedByPlayer.clear();
    GameObject* row = listRandomBonusRewardItemRoot.Get();
    if (!row) return;
    for (engine::Transform* child : row->GetTransform().Children()) world.DestroyImmediate(&child->GetGameObject());
    const Table_t& table = Table();
    // A table asking for no card or for more picks than cards is read within its cards.
    const int total = std::max(0, table.TotalRewards);
    const float step = RandomBonusRewardItem::kWidth + 20;
    for (int i = 0; i < total; ++i) {
        GameObject* go = world.GetResources().Instantiate(pf_randomBonusRewardItem, &row->GetTransform());
        if (!go) break;
        go->SetName("Card" + std::to_string(i));
        // Centres the row on zero: three cards land at -1, 0 and 1 steps, four at -1.5, -0.5, 0.5
        // and 1.5.
        engine::RectOf(*go).SetAnchoredPosition({(float(i) - float(total - 1) / 2) * step, 0});
        if (auto* card = go->GetComponent<RandomBonusRewardItem>()) listRewardItem.emplace_back(card);
    }
    // Limits the picks to the cards really created, not to the table's total: 3 picks with 2 cards
    // become 2, and a negative number becomes 0. With 0 the end of the count goes straight to
    // turning the cards.
    maxRewardsPlayerCanOpen = std::clamp(table.MaxRewardCanPick, 0, int(listRewardItem.size()));
    currentTimeRemaining = kCountdownFrom;
    countdownEnded = false;
    continued = false;
    ui::SetActive(continueButton, false);
    ui::SetText(txtTimeRemaining.Get(), std::to_string(currentTimeRemaining));
}

void PickRandomBonusRewardDialog::Show() {
    const bool classic = Master::S().currentGameMode == Master::GameMode::Classic;
    showNameAnimation = classic ? "Show" : "ShowInZombieMatch";
    closeNameAnimation = classic ? "Close" : "CloseInZombieMatch";
    showButtonAnimation = classic ? "ShowButton" : "ShowButtonZombieMatch";
    closeButtonAnimation = classic ? "CloseButton" : "CloseButtonZombieMatch";
    ui::SetActive(main, true);
    AudioController::Instance()->PlaySound("snd_special");
    // The first step comes 1 s after the dialog opens, then one a second, all in real time.
    Delay(kCountdownStart, [this] { CooldownTime(); }, true);
}

// With a start value of 5 the calls come 1 to 5 seconds after Show and display 4, 3, 2, 1 and 0,
// so the picking ends five seconds after the panel opens.
void PickRandomBonusRewardDialog::CooldownTime() {
    if (countdownEnded) return;
    currentTimeRemaining -= 1;
    ui::SetText(txtTimeRemaining.Get(), std::to_string(std::max(0, currentTimeRemaining)));
    AudioController::Instance()->PlaySound("snd_tick");
    if (currentTimeRemaining > 0) {
        Delay(1, [this] { CooldownTime(); }, true);
        return;
    }
    // Set before the picks and the grant, so a further call returns at the top and neither can run
    // twice for one Set. It also lets Continue through.
    countdownEnded = true;
    auto& random = GetWorld().GetRandom();
    if (int(listRewardOpenedByPlayer.size()) < maxRewardsPlayerCanOpen) {
        // Tops up only what is missing: with 3 allowed and 1 turned, two more are opened. The loop
        // counts on OpenByPlayer to move a card from listRewardItem to listRewardOpenedByPlayer,
        // since both sizes steer it.
        while (int(listRewardOpenedByPlayer.size()) < maxRewardsPlayerCanOpen && !listRewardItem.empty()) {
            const size_t before = listRewardItem.size();
            RandomBonusRewardItem* card = listRewardItem[size_t(random.Range(0, int(before)))].Get();
            if (card) card->OpenByPlayer();
            // A card that refused (or is gone) leaves the row, so the loop always ends.
            if (listRewardItem.size() == before) listRewardItem.erase(listRewardItem.begin());
        }
        // Goes through Cards() because the loop above may have dropped unturned cards from
        // listRewardItem, and those must be turned as well.
        Delay(kOpenAllAfterRandomPicks, [this] {
            AudioController::Instance()->PlaySound("snd_showHideDialog");
            for (RandomBonusRewardItem* card : Cards()) card->Open();
        }, true);
        // Counted from now, not from the turning: 2.7 s against 2 s puts the button 0.7 s after
        // the cards turn, the same gap as in the other branch.
        Delay(kButtonAfterRandomPicks, [this] { ShowButton(); }, true);
    } else {
        // No picks are missing, so there is nothing to wait for: the cards still in listRewardItem
        // turn at once.
        AudioController::Instance()->PlaySound("snd_showHideDialog");
        for (auto& ref : listRewardItem)
            if (RandomBonusRewardItem* card = ref.Get()) card->Open();
        Delay(kButtonAfterOwnPicks, [this] { ShowButton(); }, true);
    }
    // The rewards are granted while the cards are still turning.
    if (MatchOverDialog* results = MatchOverDialog::Instance()) results->Set();
}

void PickRandomBonusRewardDialog::ShowButton() {
    AudioController::Instance()->PlaySound("snd_showHide");
    ui::SetActive(continueButton, true);
}

void PickRandomBonusRewardDialog::Continue() {
    // Refuses a call before the count has ended and every repeat after the first, so the results
    // are shown once per Set.
    if (continued || !countdownEnded) return;
    continued = true;
    ui::SetActive(continueButton, false);
    // The panel stays up for another 0.6 s and closes in the same step that shows the results,
    // leaving no gap between the two.
    Delay(kResultsAfterContinue, [this] {
        ui::SetActive(main, false);
        if (MatchOverDialog* results = MatchOverDialog::Instance()) results->Show();
    }, true);
}

}  // namespace game
