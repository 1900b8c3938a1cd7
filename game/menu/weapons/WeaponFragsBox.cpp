/*
 * Runs the frag box screen for both weapon kinds: the panel builds a tile per box, and a tile
 * remembers its box by ID and looks it up again at each use. A press goes through OpenByCurrency
 * or OpenFree into Open, which draws the reward, credits it and leaves the rest to callbacks: box
 * panel, congratulation, then fresh tiles. The flag opening spans that whole chain and locks the
 * tile's buttons, so every path after it is set has to reach finished. The callbacks hold a Ref to
 * the tile and copies of the box values, since either may be gone when they run.
 */
#include "game/menu/weapons/WeaponFragsBox.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/menu/weapons/FragsIcon.h"
#include "game/menu/weapons/GetGunFragsPanel.h"
#include "game/menu/weapons/GetSecondWeaponFragsPanel.h"
#include "game/menu/weapons/GunFragsBoxController.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/SecondWeaponFragsBoxController.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/OpenBoxPanel.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/AdsController.h"

namespace game::weaponmenus {

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get()) g->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

// Children are switched off before the clearing, so none is still seen or laid out beside the new
// ones, whenever ClearAllChilds really removes them.
void ClearChildren(engine::GameObject* root) {
    if (!root) return;
    for (engine::Transform* child : root->GetTransform().Children()) child->GetGameObject().SetActive(false);
    Extension::ClearAllChilds(root);
}

// The menu's box panel; made under the dialog root the first time a box is opened.
rewards::OpenBoxPanel* BoxPanel() {
    // The scene is searched as well as the slot, so a panel that exists but is not in the slot yet
    // does not get a twin.
    engine::World& w = engine::CurrentWorld();
    if (!w.SingletonSlot<rewards::OpenBoxPanel>().Get() && !w.FindObjectOfType<rewards::OpenBoxPanel>()) {
        engine::GameObject* root = DialogController::FindOrCreateRoot();
        if (w.GetResources().HasTemplate("OpenBoxPanel"))
            w.GetResources().Instantiate("OpenBoxPanel", root ? &root->GetTransform() : nullptr);
    }
    return rewards::OpenBoxPanel::Instance();
}

}  // namespace

// ---- a tile ----

template <class K>
std::string WeaponFragsBox<K>::CountdownText(int seconds) {
    // Hours are not wrapped at 24: 3725 seconds give 01:02:05 and 90000 give 25:00:00. A timer
    // already past zero shows 00:00:00 instead of negative parts.
    if (seconds < 0) seconds = 0;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::string("<color=#FF0000FF>") + Term("Free in") + " " + clock + "</color>";
}

// The callers pass free and waiting as opposites, so one button shows: the paid one while waiting
// or for a box that is never free, otherwise the free one. Interactable follows opening, so
// opening must be changed before this call.
template <class K>
void WeaponFragsBox<K>::SetButtons(bool free, bool waiting, bool neverFree) {
    auto& a = assignObjects;
    SetActive(a.openButton, neverFree || waiting);
    SetActive(a.openFreeButton, !neverFree && free);
    if (auto* t = a.timeToFreeOpen.Get()) t->GetGameObject().SetActive(!neverFree && waiting);
    for (engine::GameObject* go : {a.openButton.Get(), a.openFreeButton.Get()})
        if (auto* b = go ? go->GetComponent<engine::Button>() : nullptr) b->SetInteractable(!opening);
}

// Also the refill after an opening. The ID is stored first because Box() searches by it; with an
// unknown ID the tile keeps its former pictures and texts.
template <class K>
void WeaponFragsBox<K>::Set(const std::string& boxID) {
    fragsBoxID = boxID;
    auto& a = assignObjects;
    const auto* box = Box();
    if (!box) {
        L().Error(std::string(K::kBoxTemplate) + ": no frag box " + boxID);
        return;
    }
    // The ID comes from data and becomes part of a sprite name, so one with a path in it leaves
    // the picture as it was.
    if (auto* icon = a.boxIcon.Get())
        if (IsPlainName(boxID)) icon->SetSprite(boxID + "_Icon");
    SetText(a.name, Term(boxID + "_Name"));
    SetText(a.timeToFreeOpen, CountdownText(box->TimeRemainingToFreeOpen));
    SetText(a.price, std::to_string(box->Price));
    if (auto* icon = a.currencyIcon.Get())
        if (IsPlainName(box->PriceCurrencyCode)) icon->SetSprite("GemIcon/" + box->PriceCurrencyCode);
    ClearChildren(a.listFragsGrid.Get());
    listGunFragsID = GetListFragsInGunFragsBox();
    if (engine::GameObject* grid = a.listFragsGrid.Get())
        for (const auto& id : listGunFragsID) {
            engine::GameObject* go = Extension::AddChild(grid, FragsIcon::kTemplate);
            if (auto* icon = go ? go->GetComponent<FragsIcon>() : nullptr) icon->Set(id, false, 1, 0.75f);
        }
    // A TimeToFree of -1 marks a box that has no free opening, whatever its remaining time says.
    const bool neverFree = box->TimeToFree == -1;
    SetButtons(box->TimeRemainingToFreeOpen <= 0, box->TimeRemainingToFreeOpen > 0, neverFree);
}

// Once the free button is shown the countdown text is inactive, so later calls return early until
// Set starts a new wait.
template <class K>
void WeaponFragsBox<K>::Update() {
    const auto* box = Box();
    if (!box || box->TimeToFree == -1) return;
    auto* t = assignObjects.timeToFreeOpen.Get();
    if (!t || !t->GetGameObject().ActiveSelf()) return;
    t->SetText(CountdownText(box->TimeRemainingToFreeOpen));
    // The wait is over while the panel is open: the free opening shows at once.
    if (box->TimeRemainingToFreeOpen <= 0) SetButtons(true, false, false);
}

template <class K>
void WeaponFragsBox<K>::OpenByCurrency() {
    Open(false);
}

// Open(true) runs either at once or after the video, and checks the timer and opening again
// itself, as both may have changed while the video played. A failed video opens nothing and leaves
// the timer alone.
template <class K>
void WeaponFragsBox<K>::OpenFree() {
    if (opening) return;
    auto* ads = shop::AdsController::Instance();
    if (!ads->baseData.ShowAdsWhenOpenBox) {
        Open(true);
        return;
    }
    engine::Ref<WeaponFragsBox<K>> self(this);
    ads->ShowRewardedVideo(
        [self] {
            if (auto* me = self.Get()) me->Open(true);
        },
        [](const std::string&) {
            DialogController::ShowConfirmAlertDialog(Term("WatchVideoFailed"), Term("WatchVideoFailedToOpenBox"), true, false,
                                                     nullptr, nullptr, "Yes");
        });
}

// The order matters: checks and the draw come first, then the buttons are locked, then the frags
// are credited. A free opening shows its result directly; a paid one shows it only when the price
// is accepted.
template <class K>
void WeaponFragsBox<K>::Open(bool isOpenFree) {
    if (opening) return;
    const auto* box = Box();
    if (!box) {
        L().Error(std::string(K::kBoxTemplate) + ": no frag box " + fragsBoxID);
        return;
    }
    if (isOpenFree && box->TimeRemainingToFreeOpen > 0) return;
    auto* currency = economy::CurrencyController::Instance();
    const std::string code = box->PriceCurrencyCode;
    const int balance = currency->GetCurrencyByCode(code);
    // A balance equal to the price is enough: with a price of 50, 49 is refused and 50 goes on.
    if (!isOpenFree && balance < box->Price) {
        DialogController::Show("NotEnoughCurrencyDialog", {code}, nullptr, true, 1);
        return;
    }
    // Drawn before anything is paid: a table that gives no frag of a known weapon costs nothing.
    rewards::RewardDataController::RewardList drawn =
        rewards::RewardDataController::Instance()->GetRandomRewards(box->RandomFragsData, 0);
    const std::string rewardID = drawn.empty() ? std::string() : drawn.front().RewardID;
    const std::string weaponID = game::weapons::WeaponIDOfFrags(rewardID);
    // The search at position 0 tests the beginning only, so a gun box refuses
    // "SecondWeaponFrags_X". An empty draw fails here too, so drawn has at least one entry from
    // here on.
    if (rewardID.rfind(K::kFragsPrefix, 0) != 0 || weaponID.empty() || !K::Get(weaponID)) {
        L().Error(std::string(K::kBoxTemplate) + ": " + fragsBoxID + " gave no frags of a known weapon (\"" + rewardID +
                  "\"); nothing is charged");
        DialogController::ShowConfirmAlertDialog(Term("ActionFailed"), Term("ActionFailedContent"), true, false);
        return;
    }
    // Only the first reward of a draw counts.
    drawn.resize(1);
    // Taken before the frags are credited and kept by value. A paid opening also restarts the
    // timer when the free one was due at this moment.
    const bool freeWasDue = box->TimeRemainingToFreeOpen <= 0;
    const std::string boxID = fragsBoxID, boxName = box->Name;
    opening = true;
    SetButtons(box->TimeRemainingToFreeOpen <= 0, box->TimeRemainingToFreeOpen > 0, box->TimeToFree == -1);
    engine::Ref<WeaponFragsBox<K>> self(this);
    // Unlocks before Set, because Set redraws the buttons from opening. Without this call the tile
    // would refuse every later press.
    auto finished = [self] {
        if (auto* me = self.Get()) {
            me->opening = false;
            me->Set(me->fragsBoxID);
        }
    };
    auto show = [drawn, weaponID, freeWasDue, boxID, boxName, finished] {
        if (freeWasDue) K::RestartFreeTimer(boxID);
        if (auto* panel = K::Panel::Current()) panel->Set(true);
        BoxPanel()->Show(boxID, boxName, [drawn, finished] {
            rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::GotWeaponFrags, drawn,
                                                   [finished] {
                                                       // Read from the slot, not through BoxPanel(), which
                                                       // would build a new panel just to close it.
                                                       if (auto* box = engine::CurrentWorld().SingletonSlot<rewards::OpenBoxPanel>().Get())
                                                           box->Close();
                                                       // The tile is released before FirstSet, which clears
                                                       // all tiles of the panel, this one included.
                                                       finished();
                                                       if (auto* frags = K::FragsPanel::Current()) frags->FirstSet();
                                                   });
        });
    };
    const int quantity = drawn.front().Quantity;
    if (isOpenFree) {
        K::AddFrags(weaponID, quantity);
        show();
        return;
    }
    // Reached with opening already set, so finished must run before leaving.
    if (!K::D().dataRead) {
        L().Error(std::string(K::kBoxTemplate) + ": the weapon record was never read; nothing is charged");
        finished();
        return;
    }
    // The price and the record with the frags go as one request, so a game that dies on the way
    // leaves both or neither; a refused request takes the frags back.
    PlayFabManager::OneWrite together;
    K::AddFrags(weaponID, quantity);
    // SetCurrency gets the new total, not the difference: 120 held and a price of 50 writes 70. On
    // refusal the same quantity is added with a minus sign, which undoes the credit above.
    currency->SetCurrency(code, balance - box->Price, show, [finished, weaponID, quantity](const std::string& why) {
        L().Error(std::string(K::kBoxTemplate) + ": the price was not taken: " + why);
        K::AddFrags(weaponID, -quantity);
        finished();
    });
}

// ---- the panel ----

template <class K>
typename K::FragsPanel* WeaponFragsPanel<K>::Current() {
    return engine::CurrentWorld().FindObjectOfType<typename K::FragsPanel>();
}

template <class K>
void WeaponFragsPanel<K>::Start() {
    engine::GameObject& self = GetGameObject();
    if (!animator.Get()) animator = self.GetComponent<engine::Animator>();
    FirstSet();
}

// Throws away the tiles and builds them from the current boxes, so it serves the first filling and
// every refresh.
template <class K>
void WeaponFragsPanel<K>::FirstSet() {
    engine::GameObject* grid = assignObjects.listFragsBoxGrid.Get();
    ClearChildren(grid);
    if (!grid) return;
    for (const auto& box : K::Boxes()) {
        engine::GameObject* go = Extension::AddChild(grid, K::kBoxTemplate);
        if (auto* tile = go ? go->GetComponent<typename K::BoxTile>() : nullptr) tile->Set(box.ID);
    }
}

template <class K>
void WeaponFragsPanel<K>::Show() {
    FirstSet();
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("Show");
    }
}

// The weapon panel checks its alert again, since frags won here may have changed it. The object
// itself stays; the animation hides its content.
template <class K>
void WeaponFragsPanel<K>::Close() {
    if (auto* panel = K::Panel::Current()) panel->CheckAlert();
    if (auto* a = animator.Get()) {
        a->SetEnabled(true);
        a->Play("Close");
    }
}

// The member bodies live in this file, so a kind that is not instantiated here fails at link time.
template class WeaponFragsBox<GunMenu>;
template class WeaponFragsBox<SecondWeaponMenu>;
template class WeaponFragsPanel<GunMenu>;
template class WeaponFragsPanel<SecondWeaponMenu>;

}  // namespace game::weaponmenus
