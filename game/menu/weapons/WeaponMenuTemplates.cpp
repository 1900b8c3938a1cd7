/*
 * Builds the object trees of the weapon menus in code and registers each under the name by which
 * it is later instantiated. A builder sizes the root, adds the controller component, creates the
 * children and stores references to them in the controller's fields. Buttons are tied to the
 * controller by method name, and animations find the content by the object name "Main", so those
 * strings have to agree with the classes and states that use them. Some templates nest others: a
 * weapon panel contains frag icons and a whole frags panel. The shared builders take the concrete
 * classes as template parameters, which keeps the two kinds alike in layout.
 */
#include "game/menu/weapons/WeaponMenuTemplates.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "game/foundation/DialogController.h"
#include "game/menu/weapons/BreakThroughGunCompletedDialog.h"
#include "game/menu/weapons/BreakThroughSecondWeaponCompletedDialog.h"
#include "game/menu/weapons/BuyGunCompleteDialog.h"
#include "game/menu/weapons/BuySecondWeaponCompleteDialog.h"
#include "game/menu/weapons/FragsIcon.h"
#include "game/menu/weapons/FragsRequire.h"
#include "game/menu/weapons/GetGunFragsPanel.h"
#include "game/menu/weapons/GetSecondWeaponFragsPanel.h"
#include "game/menu/weapons/GunFragsBoxController.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/GunValueItem.h"
#include "game/menu/weapons/ListGunItem.h"
#include "game/menu/weapons/ListSecondWeaponItem.h"
#include "game/menu/weapons/SecondWeaponFragsBoxController.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/menu/weapons/SecondWeaponValueItem.h"
#include "game/menu/weapons/SecondWeaponValueItemAfterUpgraded.h"
#include "game/menu/weapons/UpgradeSecondWeaponCompletedDialog.h"
#include "game/menu/weapons/WeaponBreakthroughCompleteValueItem.h"
#include "game/shop/ShopUi.h"

namespace game::weaponmenus {

using shop::AddButton;
using shop::AddImage;
using shop::AddTermText;
using shop::AddText;
using shop::UiObject;

namespace {

using AnimationType = DialogController::DialogOption::AnimationType;

// One value for the show state and the hide states, so content comes and goes at the same pace.
constexpr float kPanelMove = 0.4f;

// A panel whose content "Main" comes in with `show` and goes away at the end of each of `hides`.
std::shared_ptr<engine::AnimatorController> ContentAnimator(std::initializer_list<const char*> hides) {
    // State names are what the panels play: the frags panel plays "Show" and "Close". Idle has no
    // effects, so until something is played the content stays as the builder left it, visible or
    // hidden.
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    auto& show = layer.AddState("Show", kPanelMove);
    // Main is switched on as well as faded in, because a panel may start with it inactive.
    show.effects = {engine::anim::Show("Main"), engine::anim::Fade("Main", 0, 1)};
    for (const char* h : hides) {
        auto& hide = layer.AddState(h, kPanelMove);
        // The fade is paired with Hide, so the content ends up inactive and not merely
        // transparent; otherwise its buttons could still take presses.
        hide.effects = {engine::anim::Fade("Main", 1, 0), engine::anim::Hide("Main")};
    }
    return ctl;
}

// A centred text that ignores presses. Labels often lie on buttons and would otherwise catch the
// press meant for the button below.
engine::Text* Label(engine::GameObject& parent, const std::string& name, int size, engine::Vec2 box,
                    engine::Vec2 at = {0, 0}) {
    engine::Text* t = AddText(parent, name, size, box, at);
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// The same as Label, but the text comes from a localization term, so a key and not a finished text
// is passed.
engine::Text* TermLabel(engine::GameObject& parent, const std::string& name, int size, engine::Vec2 box,
                        engine::Vec2 at, const std::string& term) {
    engine::Text* t = AddTermText(parent, name, size, box, at, term);
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// An image for show only; without raycastTarget off it would block a button it covers. Images that
// should take presses are added with AddImage or AddComponent instead.
engine::Image* Picture(engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at = {0, 0}) {
    engine::Image* i = AddImage(parent, name, size, at);
    i->raycastTarget = false;
    return i;
}

// The frag item widget: tier background, weapon icon, and the detail texts below it.
void BuildFragsIcon(engine::GameObject& root) {
    // The root measures only the picture. The texts hang below it: the name is centred at -68 and
    // 30 high, so it begins at -53, just past the picture's edge at -50. A layout that counts 100
    // units per icon leaves no room for them.
    engine::RectOf(root).SetSize({100, 100});
    auto* icon = root.AddComponent<FragsIcon>();
    icon->assignObjects.bg = Picture(root, "BG", {100, 100});
    icon->assignObjects.itemIcon = Picture(root, "ItemIcon", {84, 84});
    icon->assignObjects.fragsName = Label(root, "FragsName", 22, {300, 30}, {0, -68});
    icon->assignObjects.quantity = Label(root, "Quantity", 22, {200, 28}, {0, -96});
    icon->assignObjects.total = Label(root, "Total", 20, {300, 28}, {0, -122});
}

// A FragsRequire: the item and "current / required".
FragsRequire* BuildFragsRequire(engine::GameObject& parent, const std::string& name, engine::Vec2 at) {
    // The item comes from its registered template, so FragsIcon::kTemplate must be known before a
    // panel is built. If it cannot be made, fragsIcon stays unset and the two numbers are still
    // created.
    engine::GameObject* go = UiObject(parent, name, {300, 80}, at);
    auto* r = go->AddComponent<FragsRequire>();
    engine::GameObject* icon = go->GetWorld().GetResources().Instantiate(FragsIcon::kTemplate, &go->GetTransform());
    if (icon) {
        icon->SetName("FragsIcon");
        engine::RectOf(*icon).SetAnchoredPosition({-100, 0});
        // A scale of 0.7 brings the 100-unit icon to 70, which fits the 80-unit height of this
        // block.
        icon->GetTransform().SetLocalScale({0.7f, 0.7f, 0.7f});
        r->fragsIcon = icon->GetComponent<FragsIcon>();
    }
    r->txtCurrentValue = Label(*go, "CurrentValue", 30, {90, 40}, {0, 0});
    // The slash stands midway between the numbers at 0 and 110. It never changes, so no reference
    // is kept.
    Label(*go, "Slash", 30, {20, 40}, {55, 0})->SetText("/");
    r->txtRequireValue = Label(*go, "RequireValue", 30, {90, 40}, {110, 0});
    return r;
}

template <class K, class RowClass>
void BuildRow(engine::GameObject& root) {
    // One stat row. The parts are placed from left to right: title, values, rating bar, upgrade
    // count and button, the last ending at 375 of the 380 units right of the centre. Widening one
    // part means moving its neighbours.
    engine::RectOf(root).SetSize({760, 58});
    auto* row = root.AddComponent<RowClass>();
    auto& a = row->assignObjects;
    a.bgValue = Picture(root, "BgValue", {760, 58});
    a.bgValue->SetColor(engine::Color(0.16f, 0.18f, 0.25f, 1));
    a.txtTitle = Label(root, "Title", 24, {170, 50}, {-290, 0});
    // Both values hang on one parent, so a single switch shows or hides them together.
    engine::GameObject* values = UiObject(root, "ValueRoot", {200, 50}, {-120, 0});
    a.valueRoot = values;
    a.txtBaseValue = Label(*values, "BaseValue", 26, {100, 50}, {-45, 0});
    a.txtUpgradeValue = Label(*values, "UpgradeValue", 22, {100, 50}, {50, 0});
    a.txtUpgradeValue->SetColor(engine::Color(0, 1, 0.17f, 1));
    engine::Image* barBack = Picture(root, "RatingBar", {160, 16}, {70, 0});
    barBack->SetColor(engine::Color(0.3f, 0.3f, 0.33f, 1));
    a.ratingBar = &barBack->GetGameObject();
    a.imgRating = Picture(barBack->GetGameObject(), "Rating", {160, 16});
    // A filled image is cut to a share of its width and is not resized: a fill of 0.5 shows 80 of
    // the 160 units, with the grey bar behind it for the rest.
    a.imgRating->type = engine::Image::Type::Filled;
    a.imgRating->fillMethod = engine::Image::FillMethod::Horizontal;
    a.imgRating->SetColor(engine::Color(1, 0.8f, 0.2f, 1));
    engine::GameObject* times = UiObject(root, "UpgradedTimesRoot", {60, 50}, {185, 0});
    a.upgradedTimes = Label(*times, "UpgradedTimes", 22, {60, 50});
    // The press calls Upgrade on the row's root, so the row class has to offer a method of exactly
    // that name.
    engine::GameObject* button = AddButton(root, root, "UpgradeButton", "", "Upgrade", {150, 48}, {300, 0});
    a.upgradeButton = button->GetComponent<engine::Button>();
    a.upgradeIcon = button->GetComponent<engine::Image>();
    engine::GameObject* price = UiObject(*button, "PriceRoot", {150, 48});
    a.priceRoot = price;
    Picture(*price, "GoldIcon", {30, 30}, {-50, 0})->SetSprite("gold_icon");
    a.upgradePrice = Label(*price, "Price", 24, {100, 44}, {15, 0});
    // The button is tinted white (grey when it cannot act): dark text reads on both.
    const engine::Color ink(0.16f, 0.1f, 0.02f, 1);
    a.upgradePrice->SetColor(ink);
    // Lies in the same place as PriceRoot, so the two must not be shown together. A new row starts
    // with the price visible.
    engine::GameObject* max = UiObject(*button, "MaxRoot", {150, 48});
    a.maxRoot = max;
    TermLabel(*max, "Max", 24, {150, 44}, {0, 0}, "Weapon/Max")->SetColor(ink);
    max->SetActive(false);
    // A wide text for rows that show a description in place of numbers. It reaches from -190 to
    // 370 and so covers the values, bar, count and button; it starts hidden and those parts have
    // to give way when it is used.
    a.valueContent = AddText(root, "ValueContent", 22, {560, 54}, {90, 0});
    a.valueContent->raycastTarget = false;
    a.valueContent->GetGameObject().SetActive(false);
}

template <class K, class TileClass>
void BuildTile(engine::GameObject& root) {
    // A weapon tile in the scrolling list. The tile class is handed no references here, so the
    // child names Main, Icon and LockIcon are what remains to find the parts by.
    engine::RectOf(root).SetSize({250, 140});
    engine::Image* bg = AddImage(root, "Main", {250, 140});
    bg->SetColor(engine::Color(0.55f, 0.58f, 0.65f, 1));
    bg->raycastTarget = false;
    Picture(root, "Icon", {200, 110});
    engine::Image* lock = Picture(root, "LockIcon", {40, 40}, {95, 45});
    lock->SetColor(engine::Color(0.1f, 0.1f, 0.1f, 0.9f));
    // The whole tile is its button.
    root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
    // The fully clear image on the root is what takes the press, because the pictures above it
    // have raycastTarget off. Without it the button would have no surface.
    root.AddComponent<engine::Button>()->onClick.AddCall(&root, "OnClick");
    // Added last, when the children and the button already exist.
    root.AddComponent<TileClass>();
}

template <class K, class BoxClass>
void BuildBoxTile(engine::GameObject& root) {
    // A frag box tile, with its fields wired for WeaponFragsBox. It starts with its texts and
    // pictures unfilled; Set supplies them from the box data.
    engine::RectOf(root).SetSize({420, 400});
    root.AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.2f, 0.28f, 1));
    auto* box = root.AddComponent<BoxClass>();
    auto& a = box->assignObjects;
    a.name = Label(root, "Name", 28, {400, 40}, {0, 170});
    a.boxIcon = Picture(root, "BoxIcon", {120, 120}, {0, 95});
    // The frag items at three quarters of their size, up to five a row.
    engine::GameObject* frags = UiObject(root, "ListFragsGrid", {400, 150}, {0, -40});
    auto* grid = frags->AddComponent<engine::GridLayoutGroup>();
    grid->childAlignment = engine::TextAnchor::MiddleCenter;
    grid->cellSize = {75, 75};
    grid->spacing = {4, 4};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Five cells of 75 with four gaps of 4 take 391 of the 400 units. A sixth column would need
    // 470 and spill out of the tile.
    grid->constraintCount = 5;
    a.listFragsGrid = frags;
    a.timeToFreeOpen = Label(root, "TimeToFreeOpen", 22, {400, 30}, {0, -122});
    // The paid and the free button share one position and are both active when built. SetButtons
    // decides which is seen, so a tile must go through Set before it is shown.
    engine::GameObject* open = AddButton(root, root, "OpenButton", "", "OpenByCurrency", {220, 60}, {0, -160});
    a.openButton = open;
    a.currencyIcon = Picture(*open, "CurrencyIcon", {40, 40}, {-70, 0});
    a.price = Label(*open, "Price", 28, {140, 56}, {20, 0});
    // OpenFree is the WeaponFragsBox method that may ask for a video first, while the paid button
    // goes straight to OpenByCurrency.
    engine::GameObject* free = AddButton(root, root, "OpenFreeButton", "Weapon/OpenFree", "OpenFree", {220, 60}, {0, -160});
    free->GetComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.7f, 0.3f, 1));
    a.openFreeButton = free;
}

template <class K, class PanelClass>
void BuildFragsPanel(engine::GameObject& root) {
    // The root stays active and just Main is hidden, so the panel's component can be found and its
    // animator can play while nothing is seen.
    engine::RectOf(root).Stretch();
    root.AddComponent<engine::Animator>()->SetController(ContentAnimator({"Close"}));
    auto* panel = root.AddComponent<PanelClass>();
    engine::GameObject* main = UiObject(root, "Main", {1280, 720});
    engine::RectOf(*main).Stretch();
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.05f, 0.06f, 0.1f, 0.94f));
    TermLabel(*main, "Title", 40, {800, 60}, {0, 300}, "Weapon/GetFrags");
    engine::GameObject* grid = UiObject(*main, "ListFragsBoxGrid", {1000, 420}, {0, 10});
    auto* row = grid->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    row->spacing = 30;
    // FirstSet fills this grid and does nothing but return when it is missing, so the panel would
    // stay empty without this assignment.
    panel->assignObjects.listFragsBoxGrid = grid;
    AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {590, 310});
    // Hidden until the "Show" state switches Main on again.
    main->SetActive(false);
}

template <class K, class PanelClass, class FragsPanelClass>
void BuildPanel(engine::GameObject& root, const char* prev, const char* next, const char* buy, const char* equip,
                const char* breakthrough) {
    // A whole weapon panel. The button methods come in as strings because the two controllers name
    // them differently, for example PrevGun and PrevSecondWeapon; the shared ones, such as
    // BackToHome, are written out here. Both kinds use the same two hide states, "Hide" and
    // "GunToHome".
    engine::RectOf(root).Stretch();
    root.AddComponent<engine::Animator>()->SetController(ContentAnimator({"Hide", "GunToHome"}));
    auto* p = root.AddComponent<PanelClass>();
    engine::GameObject* main = UiObject(root, "Main", {1280, 720});
    engine::RectOf(*main).Stretch();
    p->main = main;
    p->colorsTitleOfValue = WeaponValueItem<K>::DefaultTitleColors();
    // One colour for each stat from 0 to 3. A longer default list is cut and a shorter one is
    // padded, so an index in that range is always valid.
    p->colorsTitleOfValue.resize(4);

    AddButton(*main, root, "BackButton", "Weapon/Back", "BackToHome", {140, 60}, {-560, 310});

    // The tiles: four in view, the grid moved to scroll.
    engine::GameObject* view = UiObject(*main, "ListView", {1060, 150}, {0, -270});
    view->AddComponent<engine::Image>()->SetColor(engine::Color(0.08f, 0.09f, 0.13f, 0.85f));
    // Clips the grid, which is far wider than the view; without it tiles would be drawn across the
    // whole screen.
    view->AddComponent<engine::RectMask2D>();
    // A tile of 250 plus the spacing of 15 makes a step of 265, so the view of 1060 shows four and
    // the grid of 4240 has room for sixteen. The grid is placed by its centre: -530 + 2120 + 8
    // puts its left edge at -522, 8 units inside the view. Change the tile width or the spacing
    // and this number must follow.
    constexpr float kGridWidth = 265 * 16;
    engine::GameObject* grid = UiObject(*view, K::kGrid, {kGridWidth, 140}, {-530 + kGridWidth / 2 + 8, 0});
    auto* row = grid->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleLeft;
    row->spacing = 15;
    p->listGrid = grid;
    // The arrow replaces the "X" on the button's own label. The chain has no null test, so it
    // depends on AddButton making a child called "Text" that carries a Text component.
    AddButton(*main, root, "PrevButton", "X", prev, {70, 140}, {-580, -270})->GetTransform().Find("Text")
        ->GetGameObject().GetComponent<engine::Text>()->SetText("<");
    AddButton(*main, root, "NextButton", "X", next, {70, 140}, {580, -270})->GetTransform().Find("Text")
        ->GetGameObject().GetComponent<engine::Text>()->SetText(">");

    // The detail.
    auto& d = p->detailInfoObjects;
    d.txtName = Label(*main, "WeaponName", 44, {700, 60}, {-150, 230});
    engine::GameObject* values = UiObject(*main, "ValuesRoot", {760, 320}, {-150, 30});
    // Rows are added later and stacked from the top. Five rows of 58 with gaps of 4 take 306 of
    // the 320 units; a sixth would run over.
    auto* column = values->AddComponent<engine::VerticalLayoutGroup>();
    column->childAlignment = engine::TextAnchor::UpperCenter;
    column->spacing = 4;
    d.goValuesRoot = values;

    engine::GameObject* side = UiObject(*main, "Side", {340, 480}, {440, 40});
    d.fragsRequireToUnlock = BuildFragsRequire(*side, "FragsRequireToUnlock", {0, 180});
    // The label and the number sit under one parent, so the level alert is switched as a whole and
    // the controller only writes the number.
    engine::GameObject* levelAlert = UiObject(*side, "UnlockAtLevelAlert", {320, 40}, {0, 120});
    TermLabel(*levelAlert, "Text", 24, {240, 40}, {-30, 0}, "Weapon/UnlockAtLevel")->SetColor(engine::Color(1, 0.4f, 0.3f, 1));
    d.txtUnlockAtLevelAlert = levelAlert;
    d.txtUnlockAtLevelVale = Label(*levelAlert, "Value", 26, {60, 40}, {125, 0});
    auto& b = d.buttons;
    // Buy, Equip, Equipped and Max level all lie at the same spot. Just the last is hidden here,
    // so the controller has to leave one of them visible when it fills the detail.
    b.btnBuy = AddButton(*side, root, "BuyButton", "Buy", buy, {260, 70}, {0, 50});
    b.btnEquip = AddButton(*side, root, "EquipButton", "Weapon/Equip", equip, {260, 70}, {0, 50});
    engine::GameObject* equipped = AddButton(*side, root, "EquipedButton", "Weapon/Equipped", "", {260, 70}, {0, 50});
    equipped->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
    b.btnEquiped = equipped;
    b.btnMaxLevel = AddButton(*side, root, "MaxLevelButton", "Weapon/Max", "", {260, 70}, {0, 50});
    b.btnMaxLevel->SetActive(false);
    // A child of the buy button, placed at its upper right corner, so it moves and disappears with
    // the button. The controller switches the mark alone through unlockAlert.
    engine::Image* alert = Picture(*b.btnBuy.Get(), "UnlockAlert", {24, 24}, {122, 28});
    alert->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
    p->alerts.unlockAlert = &alert->GetGameObject();
    engine::GameObject* breakButton =
        AddButton(*side, root, "BreakthroughButton", "Weapon/Breakthrough", breakthrough, {260, 70}, {0, -40});
    breakButton->GetComponent<engine::Image>()->SetColor(engine::Color(0.85f, 0.5f, 0.1f, 1));
    b.btnBreakthrough = breakButton;
    // The frag requirement and the "max" text below share one position, so they are alternatives:
    // one while a breakthrough is possible, the other at the end. Neither is hidden here.
    engine::GameObject* require = UiObject(*side, "BreakthroughRequire", {320, 80}, {0, -120});
    b.fragsRequire = require;
    d.fragsRequireToBreakthrough = BuildFragsRequire(*require, "FragsRequireToBreakthrough", {0, 0});
    engine::GameObject* max = UiObject(*side, "BreakthroughMax", {320, 60}, {0, -120});
    TermLabel(*max, "Text", 30, {320, 60}, {0, 0}, "Weapon/Max");
    b.max = max;
    AddButton(*side, root, "FragsButton", "Weapon/GetFrags", "OpenFragsPanel", {260, 60}, {0, -200});

    // The status line stays in sight while the content steps aside for a breakthrough.
    engine::GameObject* status = UiObject(root, "Status", {600, 60}, {-150, -170});
    status->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    // Status is a child of the root and not of Main, so the fade and the hiding of Main do not
    // reach it. It has to be switched on and off separately.
    p->goStatus = status;
    p->txtStatus = Label(*status, "TxtStatus", 32, {600, 60});
    status->SetActive(false);

    // Its frags panel, over the panel and independent of its content.
    engine::GameObject* frags = UiObject(root, K::kFragsPanel, {1280, 720});
    // The frags panel has an animator and a Main of its own, so opening or closing it plays
    // nothing on the weapon panel. Being built inside this template, it exists as soon as the
    // weapon panel does.
    BuildFragsPanel<K, FragsPanelClass>(*frags);
}

void BreakthroughRow(engine::GameObject& root) {
    // A before-and-after line for one stat. The ">" between the numbers is fixed text, and the new
    // value is green to stand out from the old one.
    engine::RectOf(root).SetSize({620, 60});
    auto* row = root.AddComponent<WeaponBreakthroughCompleteValueItem>();
    row->imgBgTitle = Picture(root, "BgTitle", {220, 50}, {-190, 0});
    row->txtTitle = Label(root, "Title", 26, {220, 50}, {-190, 0});
    row->txtValueBefore = Label(root, "ValueBefore", 28, {130, 50}, {20, 0});
    Label(root, "Arrow", 28, {40, 50}, {110, 0})->SetText(">");
    row->txtValueNow = Label(root, "ValueNow", 30, {130, 50}, {210, 0});
    row->txtValueNow->SetColor(engine::Color(0, 1, 0.17f, 1));
}

// The row of the melee upgrade dialog. It shows a single value, so it is narrower than the
// breakthrough row and has no arrow.
void UpgradedRow(engine::GameObject& root) {
    engine::RectOf(root).SetSize({560, 60});
    auto* row = root.AddComponent<SecondWeaponValueItemAfterUpgraded>();
    row->imgBgTitle = Picture(root, "BgTitle", {220, 50}, {-150, 0});
    row->txtTitle = Label(root, "Title", 26, {220, 50}, {-150, 0});
    row->txtUpgradeValue = Label(root, "UpgradeValue", 30, {200, 50}, {140, 0});
}

template <class DialogClass>
engine::GameObject* ValueDialog(engine::GameObject& root, const char* title, bool lookUpRoot) {
    // The frame shared by the dialogs that list stat values. It creates an empty column; the
    // dialog class adds the rows. Four rows of 60 with gaps of 6 take 258 of its 280 units.
    DialogController::AddDialogAnimator(root, AnimationType::Scale);
    auto* d = root.AddComponent<DialogClass>();
    // Must name the same type as the animator added above, since the two are set separately.
    d->dialogOption.animationType = AnimationType::Scale;
    engine::GameObject* main = shop::AddDialogFrame(root, {720, 480});
    TermLabel(*main, "Title", 38, {680, 60}, {0, 190}, title);
    engine::GameObject* values = UiObject(*main, "ValueRoot", {640, 280}, {0, 0});
    auto* column = values->AddComponent<engine::VerticalLayoutGroup>();
    column->childAlignment = engine::TextAnchor::MiddleCenter;
    column->spacing = 6;
    // With lookUpRoot true the field is left unset, and the object name "ValueRoot" is the way
    // left to reach the column. Renaming the object would matter for such a dialog.
    if (!lookUpRoot) d->valueRoot = values;
    TermLabel(*main, "TapToClose", 22, {600, 40}, {0, -200}, "Weapon/TapToClose");
    return main;
}

// The bought dialog needs no references to its parts, because its texts are fixed terms. Its two
// buttons call EquipButtonOnClick and Close on the root by name, so DialogClass must have both.
template <class DialogClass>
void BuyDialog(engine::GameObject& root) {
    DialogController::AddDialogAnimator(root, AnimationType::Scale);
    auto* d = root.AddComponent<DialogClass>();
    d->dialogOption.animationType = AnimationType::Scale;
    engine::GameObject* main = shop::AddDialogFrame(root, {640, 380});
    TermLabel(*main, "Title", 38, {600, 60}, {0, 130}, "Weapon/Bought");
    TermLabel(*main, "Content", 26, {580, 80}, {0, 30}, "Weapon/BoughtContent");
    AddButton(*main, root, "EquipButton", "Weapon/Equip", "EquipButtonOnClick", {220, 70}, {-130, -110});
    AddButton(*main, root, "CloseButton", "OK", "Close", {220, 70}, {130, -110});
}

}  // namespace

// Has to run before a weapon screen is instantiated. The builders are only stored here and run at
// instantiation, so a template may use another one registered further down.
void WeaponMenuTemplates::Register(engine::Resources& res) {
    res.RegisterTemplate(FragsIcon::kTemplate, [](engine::GameObject& root) { BuildFragsIcon(root); });
    res.RegisterTemplate(GunMenu::kTileTemplate, [](engine::GameObject& root) { BuildTile<GunMenu, ListGunItem>(root); });
    res.RegisterTemplate(SecondWeaponMenu::kTileTemplate,
                         [](engine::GameObject& root) { BuildTile<SecondWeaponMenu, ListSecondWeaponItem>(root); });
    res.RegisterTemplate(GunMenu::kRowTemplate, [](engine::GameObject& root) { BuildRow<GunMenu, GunValueItem>(root); });
    res.RegisterTemplate(SecondWeaponMenu::kRowTemplate,
                         [](engine::GameObject& root) { BuildRow<SecondWeaponMenu, SecondWeaponValueItem>(root); });
    res.RegisterTemplate(GunMenu::kBoxTemplate,
                         [](engine::GameObject& root) { BuildBoxTile<GunMenu, GunFragsBoxController>(root); });
    res.RegisterTemplate(SecondWeaponMenu::kBoxTemplate, [](engine::GameObject& root) {
        BuildBoxTile<SecondWeaponMenu, SecondWeaponFragsBoxController>(root);
    });
    // The strings must match methods of GunPanelController, in the order previous, next, buy,
    // equip, breakthrough. The compiler does not check them, so a renamed method has to be changed
    // here too.
    res.RegisterTemplate(GunMenu::kPanel, [](engine::GameObject& root) {
        BuildPanel<GunMenu, GunPanelController, GetGunFragsPanel>(root, "PrevGun", "NextGun", "BuyGunButtonOnClick",
                                                                  "EquipGunButtonOnClick", "BreakthroughGun");
    });
    res.RegisterTemplate(SecondWeaponMenu::kPanel, [](engine::GameObject& root) {
        BuildPanel<SecondWeaponMenu, SecondWeaponPanelController, GetSecondWeaponFragsPanel>(
            root, "PrevSecondWeapon", "NextSecondWeapon", "BuySecondWeaponButtonOnClick",
            "EquipSecondWeaponButtonOnClick", "BreakthroughSecondWeapon");
    });
    // Registered once for both kinds: kRowTemplate does not depend on K, so the melee dialog's
    // constant is the same name.
    res.RegisterTemplate(WeaponBreakthroughDialog<GunMenu>::kRowTemplate, BreakthroughRow);
    res.RegisterTemplate(UpgradeSecondWeaponCompletedDialog::kRowTemplate, UpgradedRow);
    res.RegisterTemplate(GunMenu::kBreakthroughDialog, [](engine::GameObject& root) {
        ValueDialog<BreakThroughGunCompletedDialog>(root, "Weapon/BreakthroughCompleted", false);
    });
    res.RegisterTemplate(SecondWeaponMenu::kBreakthroughDialog, [](engine::GameObject& root) {
        ValueDialog<BreakThroughSecondWeaponCompletedDialog>(root, "Weapon/BreakthroughCompleted", false);
    });
    // Exists for melee weapons alone, so its name is written out here and is no member of the kind
    // structs. It is also the one dialog built with lookUpRoot true.
    res.RegisterTemplate("UpgradeSecondWeaponCompletedDialog", [](engine::GameObject& root) {
        ValueDialog<UpgradeSecondWeaponCompletedDialog>(root, "Weapon/UpgradeCompleted", true);
    });
    res.RegisterTemplate(GunMenu::kBuyDialog, [](engine::GameObject& root) { BuyDialog<BuyGunCompleteDialog>(root); });
    res.RegisterTemplate(SecondWeaponMenu::kBuyDialog,
                         [](engine::GameObject& root) { BuyDialog<BuySecondWeaponCompleteDialog>(root); });
}

}  // namespace game::weaponmenus
