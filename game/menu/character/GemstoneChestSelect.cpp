/*
 * Shows a chest offer and carries an opening through from the click to the congratulation. Set
 * stores the record and draws it; from then on Update redraws the countdown and swaps the buttons
 * when the free opening becomes ready or is used up. OpenChest hands the gemstone data controller
 * a callback, which leads to ShowOpened, the box panel, the congratulation and at last a refresh
 * of the offers. These later steps hold weak references or copies, since the tile may be gone by
 * the time they run.
 */
#include "game/menu/character/GemstoneChestSelect.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/Master.h"
#include "game/menu/character/GemstoneDialog.h"
#include "game/menu/character/GetGemstonePanel.h"
#include "game/menu/character/ScreenBits.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/OpenBoxPanel.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {
using GDC = character::GemstoneDataController;

// A TimeToFree of -1 marks a chest with no free opening, so it is not ready even with 0 seconds
// remaining. With any other TimeToFree, 0 or fewer remaining seconds means ready.
bool FreeReady(const GDC::GemstoneChestData& c) { return c.TimeToFree != -1 && c.TimeRemainingToFreeOpen <= 0; }
}  // namespace

// Looked up by ID on each call. The reference may point into the controller's own records, so use
// it at once and don't keep it across an opening.
const GemstoneChestSelect::GemstoneChestData& GemstoneChestSelect::Current() const {
    if (const auto* live = GDC::Instance()->GetGemstoneChestData(gemstoneChestData.ID)) return *live;
    return gemstoneChestData;
}

// Levels {3, 1, 5} give "Lv1-5", {2, 2} gives "Lv2" and an empty list gives an empty string. The
// order of the levels doesn't matter.
std::string GemstoneChestSelect::LevelRange(const std::vector<int>& levels) {
    if (levels.empty()) return "";
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return *low < *high ? "Lv" + std::to_string(*low) + "-" + std::to_string(*high) : "Lv" + std::to_string(*low);
}

// The record is stored first because RedrawCountdown and ChooseButtons go through Current, which
// needs its ID.
void GemstoneChestSelect::Set(const GemstoneChestData& r) {
    gemstoneChestData = r;
    screens::SetText(name, screens::Term(r.Name));
    screens::SetText(description, screens::Term("Gemstone") + " <color=#FFE800FF> " + LevelRange(r.GemstoneLevels) +
                                      "</color>");
    screens::SetText(price, std::to_string(r.Price));
    if (auto* icon = chestIcon.Get()) icon->SetSprite(r.ID + "_Icon");
    if (auto* icon = priceCurrencyIcon.Get()) icon->SetSprite("GemIcon/" + r.PriceCurrencyCode);
    screens::SetActive(openButton, false);
    screens::SetActive(openFreeButton, false);
    RedrawCountdown();
    ChooseButtons();
}

// Exactly one of the two open buttons is left active. The countdown goes with the paid one, and
// only for a chest that has a free opening at all.
void GemstoneChestSelect::ChooseButtons() {
    const auto& r = Current();
    shownFree = FreeReady(r);
    screens::SetActive(openButton, !shownFree);
    screens::SetActive(openFreeButton, shownFree);
    screens::SetActive(timeToFree, r.TimeToFree != -1 && !shownFree);
}

void GemstoneChestSelect::RedrawCountdown() {
    // Held at 0, so a remaining time that has run below zero is not drawn as a negative one.
    const int seconds = std::max(Current().TimeRemainingToFreeOpen, 0);
    screens::SetText(timeToFree, std::string("<color=") + GameContrants::Colors::Red_Hex + ">" +
                                     screens::Term("Free in") + " " + Master::ConvertSecondsToHours(seconds) +
                                     " </color>");
}

void GemstoneChestSelect::Update() {
    RedrawCountdown();
    // A countdown that ran out offers the free opening at once, not after the next rebuild.
    if (FreeReady(Current()) != shownFree) ChooseButtons();
}

// Both buttons end here. The ID is copied and the tile held weakly, so the result can arrive after
// the offers were rebuilt; it is then simply not shown.
void GemstoneChestSelect::OpenChest(bool isOpenFree) {
    auto* gems = GDC::Instance();
    const std::string id = gemstoneChestData.ID;
    engine::Ref<GemstoneChestSelect> self(this);
    auto onOpened = [self](const std::vector<RewardData>& rewards) {
        if (auto* me = self.Get()) me->ShowOpened(rewards);
    };
    if (isOpenFree) {
        // The free button may have been drawn before the record changed, so readiness is tested
        // again on the live record.
        if (!FreeReady(Current())) return;
        gems->OpenChestFree(id, onOpened);
    } else {
        gems->OpenChest(id, false, onOpened);
    }
    // Runs as soon as the request has been handed over, whether or not onOpened has been called
    // yet.
    if (auto* dialog = GemstoneDialog::Current()) dialog->CheckAlert();
}

void GemstoneChestSelect::ShowOpened(const std::vector<RewardData>& rewards) {
    auto& w = GetWorld();
    if (rewards.empty()) {
        // The draw failed (logged); nothing to show, and the offers show the fresh records.
        if (auto* panel = GetGemstonePanel::Current()) panel->FirstSet();
        return;
    }
    // The box panel opens over the menu and goes when the congratulation closes.
    rewards::OpenBoxPanel* box = w.FindObjectOfType<rewards::OpenBoxPanel>();
    // Only a box panel created here is destroyed afterwards; one already in the scene is closed
    // and left for reuse.
    bool own = false;
    if (!box) {
        engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>();
        engine::GameObject* go = screens::AddChild(canvas ? &canvas->GetGameObject() : nullptr, "OpenBoxPanel");
        box = go ? go->GetComponent<rewards::OpenBoxPanel>() : nullptr;
        own = box != nullptr;
    }
    auto congratulate = [rewards] { rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::GotGemstone, rewards); };
    // Without a box panel the rewards still have to be shown, so the congratulation opens
    // directly.
    if (!box) return congratulate();
    engine::Ref<rewards::OpenBoxPanel> boxRef(box);
    const auto& chest = Current();
    // Two callbacks in a row: the box ends by opening the congratulation, and closing that closes
    // the box and redraws the offers. Neither captures the tile, which FirstSet may replace.
    box->Show(chest.ID, chest.Name, [boxRef, rewards, own] {
        rewards::CongratulationDialog::ShowNew(
            rewards::CongratulationDialog::Type::GotGemstone, rewards, [boxRef, own] {
                if (auto* b = boxRef.Get()) {
                    b->Close();
                    // The half second keeps the object alive for a while after Close has been
                    // called on it.
                    if (own) b->GetWorld().Destroy(&b->GetGameObject(), 0.5f);
                }
                if (auto* panel = GetGemstonePanel::Current()) panel->FirstSet();
            });
    });
    box->PrepairToOpenBox();
}

void GemstoneChestSelect::Build(engine::GameObject& root) {
    engine::RectOf(root).SetSize({300, 400});
    root.AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.2f, 0.28f, 1));
    auto* tile = root.AddComponent<GemstoneChestSelect>();
    tile->chestIcon = shop::AddImage(root, "ChestIcon", {160, 160}, {0, 90});
    tile->name = shop::AddText(root, "Name", 24, {280, 60}, {0, -8});
    tile->description = shop::AddText(root, "Description", 20, {280, 30}, {0, -52});
    tile->timeToFree = shop::AddText(root, "TimeToFree", 18, {280, 28}, {0, -84});
    engine::GameObject* open = shop::AddButton(root, root, "OpenButton", "", "OpenChestByCurrency", {220, 64}, {0, -150});
    tile->priceCurrencyIcon = shop::AddImage(*open, "PriceCurrencyIcon", {36, 36}, {-60, 0});
    tile->priceCurrencyIcon->raycastTarget = false;
    // The price is the button's own label, moved 20 to the right to leave room for the currency
    // icon at -60.
    tile->price = shop::TextOf(open);
    engine::RectOf(tile->price->GetGameObject()).SetAnchoredPosition({20, 0});
    tile->openButton = open;
    // Sits on the same spot as the paid button, which works because ChooseButtons keeps only one
    // of them active.
    engine::GameObject* free = shop::AddButton(root, root, "OpenFreeButton", "Gemstone/OpenFree", "OpenChestFree",
                                               {220, 64}, {0, -150});
    free->GetComponent<engine::Image>()->SetColor(engine::Color(0.15f, 0.65f, 0.3f, 1));
    tile->openFreeButton = free;
    for (auto* t : {tile->name.Get(), tile->description.Get(), tile->timeToFree.Get()}) t->raycastTarget = false;
}

void GemstoneChestSelect::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) { Build(root); });
}

}  // namespace game::menu
