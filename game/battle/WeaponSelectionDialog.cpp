/*
 * Builds the weapon panel, fills its two pages with tiles and switches between them. Build makes
 * the widgets once and leaves them hidden; Show rebuilds the tiles from the fighter's equipped IDs
 * and the weapon controllers' lists, picks a page and then reveals the panel. A tile's press
 * repaints the tiles through Tiles without a rebuild. In training, Close also moves the tutorial
 * on and reports the end of the selection after a delay.
 */
#include "game/battle/WeaponSelectionDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/battle/WeaponItemInWeaponSelection.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/ButtonController.h"
#include "game/liveops/TutorialController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;

namespace {

constexpr float kInactiveTabOpacity = 0.3f;

GameObject* Box(GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 at) {
    return ui::Box(parent, name, anchor, anchor, size, at);
}

ButtonController* Button(GameObject& go, std::function<void()> onClick) {
    auto* b = go.AddComponent<ButtonController>();
    b->onClick.AddListener(std::move(onClick));
    return b;
}

// A caption with a term gets its words from the Localize component; `plain` is used when the term
// is empty. The text doesn't catch presses, so they reach the button below it.
void Caption(GameObject& parent, const std::string& term, const std::string& plain = {}) {
    GameObject* go = engine::CurrentWorld().CreateObject("Text", &parent.GetTransform());
    engine::RectOf(*go).Stretch();
    auto* t = go->AddComponent<engine::Text>();
    t->fontSize = 24;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    if (term.empty()) t->SetText(plain);
    else go->AddComponent<platform::Localize>()->SetTerm(term);
}

// Returns the page and hands its grid back through `grid`. Six columns take 6 x 110 + 5 x 10 = 710
// of the 720 width, and three rows take 350 of the 370 height, so 18 tiles fit without running
// over.
GameObject* Page(GameObject& main, const char* name, const char* gridName, GameObject*& grid) {
    GameObject* page = Box(main, name, {0.5f, 0}, {720, 370}, {0, 14});
    grid = Box(*page, gridName, {0.5f, 1}, {720, 370}, {0, 0});
    auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {110, 110};
    layout->spacing = {10, 10};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 6;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    return page;
}

void SetOpacity(engine::Image* image, float alpha) {
    if (!image) return;
    engine::Color c = image->GetColor();
    c.a = alpha;
    image->SetColor(c);
}

void ClearChildren(GameObject* parent) {
    if (!parent) return;
    // Works on a copy of the child list, since destroying a child alters the parent's own list
    // during the loop. The old tiles go at once, so the new ones aren't laid out or counted beside
    // them.
    const std::vector<engine::Transform*> children = parent->GetTransform().Children();
    for (engine::Transform* child : children) engine::CurrentWorld().DestroyImmediate(&child->GetGameObject());
}

// Without a grid, or when the template gives no tile component, nothing is added and the caller
// isn't told.
void AddTile(GameObject* grid, const std::string& id, bool equiping, bool locked) {
    if (!grid) return;
    GameObject* go = engine::CurrentWorld().GetResources().Instantiate(WeaponItemInWeaponSelection::kTemplate, &grid->GetTransform());
    auto* tile = go ? go->GetComponent<WeaponItemInWeaponSelection>() : nullptr;
    if (!tile) return;
    go->SetName(id);  // a tile is found by its weapon
    tile->Set(id, equiping, locked);
}

}  // namespace

void WeaponSelectionDialog::RegisterOps(engine::OpRegistrar<WeaponSelectionDialog>& ops) {
    ops.Add("Set", &WeaponSelectionDialog::Set);
    ops.Add("ShowGunButtonOnClick", &WeaponSelectionDialog::ShowGunButtonOnClick);
    ops.Add("ShowSecondWeaponOnClick", &WeaponSelectionDialog::ShowSecondWeaponOnClick);
    ops.Add("Close", &WeaponSelectionDialog::Close);
}

WeaponSelectionDialog* WeaponSelectionDialog::Instance() {
    return engine::CurrentWorld().FindObjectOfType<WeaponSelectionDialog>();
}

CharacterControllerInMatch* WeaponSelectionDialog::OwnFighter() {
    MatchContext* match = MatchContext::Current();
    return match ? match->OwnFighter() : nullptr;
}

WeaponSelectionDialog* WeaponSelectionDialog::Build(GameObject& canvas) {
    engine::World& world = engine::CurrentWorld();
    GameObject* root = world.CreateObject("WeaponSelectionDialog", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    // The component goes on the root, while Show and Close switch `main` below it, so closing the
    // panel doesn't turn off the object that Instance looks for.
    auto* panel = root->AddComponent<WeaponSelectionDialog>();

    GameObject* main = world.CreateObject("Main", &root->GetTransform());
    engine::RectOf(*main).Stretch();
    // The shade takes the presses meant for the match below while the panel is open.
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.55f));
    GameObject* frame = Box(*main, "Frame", {0.5f, 0.5f}, {760, 470}, {0, 0});
    frame->AddComponent<engine::Image>()->SetColor(engine::Color(0.1f, 0.12f, 0.18f, 0.95f));

    GameObject* gunTab = Box(*frame, "GunTab", {0, 1}, {200, 56}, {20, -12});
    panel->bgGunButton = gunTab->AddComponent<engine::Image>();
    panel->bgGunButton->SetColor(engine::Color(0.3f, 0.5f, 0.9f, 1));
    Button(*gunTab, [panel] { panel->ShowGunButtonOnClick(); });
    Caption(*gunTab, "Menu/Guns");
    GameObject* meleeTab = Box(*frame, "SecondWeaponTab", {0, 1}, {200, 56}, {230, -12});
    panel->bgSecondWeaponButton = meleeTab->AddComponent<engine::Image>();
    panel->bgSecondWeaponButton->SetColor(engine::Color(0.3f, 0.5f, 0.9f, 1));
    Button(*meleeTab, [panel] { panel->ShowSecondWeaponOnClick(); });
    Caption(*meleeTab, "Menu/SecondWeapon");
    GameObject* close = Box(*frame, "CloseButton", {1, 1}, {56, 56}, {-12, -12});
    close->AddComponent<engine::Image>()->SetColor(engine::Color(0.8f, 0.25f, 0.25f, 1));
    Button(*close, [panel] { panel->Close(); });
    Caption(*close, "", "X");

    // One variable serves both calls: the second Page overwrites it, so the gun grid has to be
    // stored before then.
    GameObject* grid = nullptr;
    panel->listGunRoot = Page(*frame, "ListGunRoot", "ListGunsGrid", grid);
    panel->listGunGridGroup = grid;
    panel->listSecondWeaponRoot = Page(*frame, "ListSecondWeaponRoot", "ListSecondWeaponsGrid", grid);
    panel->listSecondWeaponGridGroup = grid;
    panel->main = main;
    main->SetActive(false);
    return panel;
}

bool WeaponSelectionDialog::IsShown() const {
    GameObject* m = main.Get();
    return m && m->ActiveSelf();
}

// Reads the grids' children afresh at each call. The pointers hold until SetGun or SetSecondWeapon
// next clears its grid, so they aren't for keeping.
std::vector<WeaponItemInWeaponSelection*> WeaponSelectionDialog::Tiles() const {
    std::vector<WeaponItemInWeaponSelection*> out;
    for (GameObject* grid : {listGunGridGroup.Get(), listSecondWeaponGridGroup.Get()}) {
        if (!grid) continue;
        for (engine::Transform* child : grid->GetTransform().Children())
            if (auto* tile = child->GetGameObject().GetComponent<WeaponItemInWeaponSelection>()) out.push_back(tile);
    }
    return out;
}

// Rebuilds both pages without opening the panel, changing the tab or playing the sound.
void WeaponSelectionDialog::Set() {
    SetGun();
    SetSecondWeapon();
}

// With no fighter or no record, the IDs from the last reading stay and the tiles are marked by
// them.
void WeaponSelectionDialog::GetWeaponID() {
    CharacterControllerInMatch* own = OwnFighter();
    if (!own || !own->data) return;
    equipedGunID = own->data->EquippedGunID;
    equipedSecondWeaponID = own->data->EquippedSecondWeaponID;
}

void WeaponSelectionDialog::SetGun() {
    GetWeaponID();
    ClearChildren(listGunGridGroup.Get());
    auto* guns = weapons::GunDataController::Instance();
    for (const auto& g : guns->GetListGunDataBought()) AddTile(listGunGridGroup.Get(), g->ID, g->ID == equipedGunID, false);
    // A gun that is equipped but not bought still shows as locked: the tile paints the locked
    // colour over the equipped one.
    for (const auto& g : guns->GetListGunDataNotBought()) AddTile(listGunGridGroup.Get(), g->ID, g->ID == equipedGunID, true);
}

// Reads the equipped IDs itself, so this page can be rebuilt without SetGun having run.
void WeaponSelectionDialog::SetSecondWeapon() {
    GetWeaponID();
    ClearChildren(listSecondWeaponGridGroup.Get());
    auto* melee = weapons::SecondWeaponDataController::Instance();
    GameObject* grid = listSecondWeaponGridGroup.Get();
    for (const auto& w : melee->GetListSecondWeaponBought()) AddTile(grid, w->ID, w->ID == equipedSecondWeaponID, false);
    for (const auto& w : melee->GetListSecondWeaponNotBought()) AddTile(grid, w->ID, w->ID == equipedSecondWeaponID, true);
}

// Tiles and tab are settled before `main` turns active, so the panel opens with its contents in
// place. A type other than SecondWeapon opens the gun page.
void WeaponSelectionDialog::Show(WeaponTypes weaponType) {
    SetGun();
    SetSecondWeapon();
    currentShowWeaponType = weaponType;
    if (weaponType == WeaponTypes::SecondWeapon) ShowSecondWeapon();
    else ShowGun();
    if (GameObject* m = main.Get()) m->SetActive(true);
    AudioController::Instance()->PlaySound(kShowHideSound);
}

// Both pages keep their tiles; the switch changes which root is active and dims the other tab.
// currentShowWeaponType isn't touched, so it keeps the kind Show was asked for.
void WeaponSelectionDialog::ShowGun() {
    if (GameObject* p = listGunRoot.Get()) p->SetActive(true);
    if (GameObject* p = listSecondWeaponRoot.Get()) p->SetActive(false);
    SetOpacity(bgGunButton.Get(), 1);
    SetOpacity(bgSecondWeaponButton.Get(), kInactiveTabOpacity);
}

void WeaponSelectionDialog::ShowSecondWeapon() {
    if (GameObject* p = listGunRoot.Get()) p->SetActive(false);
    if (GameObject* p = listSecondWeaponRoot.Get()) p->SetActive(true);
    SetOpacity(bgGunButton.Get(), kInactiveTabOpacity);
    SetOpacity(bgSecondWeaponButton.Get(), 1);
}

void WeaponSelectionDialog::Close() {
    if (GameObject* m = main.Get()) m->SetActive(false);
    AudioController::Instance()->PlaySound(kShowHideSound);
    MatchContext* match = MatchContext::Current();
    if (!match || !match->IsTraining()) return;
    if (CharacterControllerInMatch* own = OwnFighter()) {
        // Training goes on with the gun in the hand, whichever kind was chosen in the panel.
        own->SetWeapon(WeaponTypes::Gun);
        own->Idle(true);
    }
    using liveops::TutorialController;
    TutorialController::Hide(TutorialController::TutorialID::Tutorial_SelectWeapon_OK, true, false);
    // The match is looked up again when the delay ends, because it may have gone in the meantime;
    // the handler holds no pointer to it.
    Delay(
        kTrainingDoneDelay,
        [] {
            if (MatchContext* m = MatchContext::Current()) m->DoneWeaponSelection();
        },
        true);
}

}  // namespace game
