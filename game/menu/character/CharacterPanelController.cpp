/*
 * Fills the character panel from the character and skin controllers, handles its buttons, and
 * builds its object tree as a template. Set rebuilds everything; after that
 * SetSelectedCharacterSkin is the point that the arrows, a purchase and wearing a skin all pass
 * through. It marks the tile, stores the skin's row in currentCharacterSkinData and sets a scroll
 * target that Update then moves the grid towards. The buy and use handlers act on that stored row,
 * so they follow the last selection. Awake must come first, as it finds the grid and records its
 * resting position.
 */
#include "game/menu/character/CharacterPanelController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/SimpleMove.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/character/CharacterValueItem.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {

using Skins = character::CharacterSkinDataController;
using Character = character::CharacterDataController;

// The skin controller must exist before the panel calls this, since the pointer is dereferenced
// directly.
Skins& SkinData() { return *Skins::Instance(); }
Character& CharacterData() { return *Character::Instance(); }

}  // namespace

// The buttons built in RegisterTemplate refer to their handlers by these strings, so a handler's
// name has to change in both places together.
void CharacterPanelController::RegisterOps(engine::OpRegistrar<CharacterPanelController>& ops) {
    ops.Add("Set", &CharacterPanelController::Set);
    ops.Add("NextCharacterSkin", &CharacterPanelController::NextCharacterSkin);
    ops.Add("PrevCharacterSkin", &CharacterPanelController::PrevCharacterSkin);
    ops.Add("ScrollViewFocusOnCharacterSkin", &CharacterPanelController::ScrollViewFocusOnCharacterSkin);
    ops.Add("BuyCharacterSkinButtonOnClick", &CharacterPanelController::BuyCharacterSkinButtonOnClick);
    ops.Add("UseCharacterSkinButtonOnClick", &CharacterPanelController::UseCharacterSkinButtonOnClick);
    ops.Add("BackButtonOnClick", &CharacterPanelController::BackButtonOnClick);
}

CharacterPanelController* CharacterPanelController::Current() {
    return engine::CurrentWorld().FindObjectOfType<CharacterPanelController>();
}

void CharacterPanelController::Awake() {
    listCharacterSkinsGrid = Extension::GetChildByName(&GetGameObject(), "ListCharacterSkinsGrid", true);
    pfListCharacterSkinItem = ListCharacterSkinItem::kTemplate;
    animator = GetGameObject().GetComponent<engine::Animator>();
    // The grid has not been scrolled yet, so this x is the resting place that later targets are
    // measured from. Setting both fields to it means no scroll is pending.
    firstListCharacterSkinGridPositionX = newListCharacterSkinGridPositionX = GridPositionX();
}

// The content is filled before the panel is hidden, so the data is in place when it is first
// shown. Only Main is switched off; the root that carries this component is left alone.
void CharacterPanelController::Start() {
    Set();
    if (auto* a = animator.Get()) a->SetEnabled(false);
    screens::SetActive(main, false);
}

// Without a grid the position reads as 0, so callers need no null check of their own.
float CharacterPanelController::GridPositionX() const {
    auto* grid = listCharacterSkinsGrid.Get();
    return grid ? engine::RectOf(*grid).AnchoredPosition().x : 0.0f;
}

void CharacterPanelController::SetGridPositionX(float x) {
    if (auto* grid = listCharacterSkinsGrid.Get()) {
        auto& rect = engine::RectOf(*grid);
        rect.SetAnchoredPosition({x, rect.AnchoredPosition().y});
    }
}

// Moves the grid at constant speed and stops exactly on the target. With a frame time of 0.016 s a
// step is 16 units: going from 0 to -265, sixteen frames reach -256, and the next step would pass
// the target at -272, so the grid is set to -265 and the scroll ends.
void CharacterPanelController::Update() {
    if (!selectChanged) return;
    const float x = GridPositionX(), target = newListCharacterSkinGridPositionX;
    const float step = kGridSpeed * GetWorld().GetTime().deltaTime;
    if (target < x) {
        const float next = x - step;
        // Landing on the target instead of taking the full step keeps the grid from overshooting
        // and swinging back and forth around it.
        if (target >= next) {
            SetGridPositionX(target);
            selectChanged = false;
        } else {
            SetGridPositionX(next);
        }
    } else if (target > x) {
        const float next = x + step;
        if (target <= next) {
            SetGridPositionX(target);
            selectChanged = false;
        } else {
            SetGridPositionX(next);
        }
    } else {
        selectChanged = false;
    }
}

// The tiles must be built before the selection, because SetSelectedCharacterSkin finds the tile by
// skin ID in the map that SetListCharacterSkins fills.
void CharacterPanelController::Set() {
    SetCharacterInfo();
    SetListCharacterSkins();
    SetSelectedCharacterSkin(SkinData().dataOnServer.UsedCharacterSkinID);
}

void CharacterPanelController::SetCharacterInfo() {
    auto& a = assignObjects;
    engine::GameObject* root = a.goValuesRoot.Get();
    // The rows are created anew on each call, so the old ones have to go first or they would pile
    // up.
    screens::ClearChildren(root);
    auto& ch = CharacterData();
    const auto& c = ch.currentCharacterData;
    screens::SetText(a.txtCharacterName, c.Name);
    screens::SetText(a.txtLevel, std::to_string(c.Level));
    // A stored maximum of 0 would divide by zero: the bar reads full then.
    if (auto* bar = a.imgEXP.Get()) bar->SetFillAmount(c.MaxEXP <= 0 ? 1.0f : float(c.CurrentEXP) / float(c.MaxEXP));
    screens::SetText(a.txtPoints, std::to_string(ch.dataOnServer.Points));
    // The alert compares the level in the server data with the maximum, while the level text above
    // comes from the current character data.
    screens::SetActive(a.maxLevelAlert, ch.dataOnServer.Level >= ch.baseData.MaxLevel);
    struct Row {
        const char* title;
        float value;
        Character::UpgradeableTypes type;
    };
    const Row rows[] = {{"Health", c.MaxHealth, Character::UpgradeableTypes::Health},
                        {"Armor", c.Armor, Character::UpgradeableTypes::Armor},
                        {"Move Speed", c.MoveSpeed, Character::UpgradeableTypes::MoveSpeed},
                        {"Dodge", c.Dodge, Character::UpgradeableTypes::Dodge}};
    // The array's order sets both the order of creation and the index handed to each row. A row
    // that cannot be created, or lacks its component, is skipped without stopping the others.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* go = screens::AddChild(root, a.pfvalueItem);
        if (auto* row = go ? go->GetComponent<CharacterValueItem>() : nullptr)
            row->Set(rows[i].title, rows[i].value, rows[i].type, i);
    }
}

// Rebuilds the grid and both lookup maps together, so that neither keeps references to tiles just
// cleared.
void CharacterPanelController::SetListCharacterSkins() {
    listCharacterSkinItems.clear();
    listCharacterSkinItemsByIndex.clear();
    engine::GameObject* grid = listCharacterSkinsGrid.Get();
    screens::ClearChildren(grid);
    int index = 0;
    // Two passes over the catalogue put owned skins first and keep catalogue order within each
    // group. With A not owned and B and C owned, the tiles come out as B 0, C 1, A 2.
    for (bool bought : {true, false})
        for (const auto& skin : SkinData().listCharacterSkinData) {
            if (skin->IsBought != bought) continue;
            engine::GameObject* go = screens::AddChild(grid, pfListCharacterSkinItem);
            auto* tile = go ? go->GetComponent<ListCharacterSkinItem>() : nullptr;
            if (!tile) continue;
            // Named by its skin, so each tile has a path of its own.
            go->SetName("ListCharacterSkinItem_" + skin->ID);
            tile->Set(skin->ID, bought);
            listCharacterSkinItems[skin->ID] = tile;
            // The index advances only when a tile was really made, so the keys run from 0 without
            // gaps. NextCharacterSkin relies on that when it compares with the map's size.
            listCharacterSkinItemsByIndex[index++] = tile;
        }
}

// Selects a skin by ID and brings tile marks, stored row, detail area and scroll target into line
// with it. The ID must belong to a tile from the last SetListCharacterSkins.
void CharacterPanelController::SetSelectedCharacterSkin(const std::string& characterSkinID) {
    auto it = listCharacterSkinItems.find(characterSkinID);
    if (it == listCharacterSkinItems.end() || !it->second) {
        // A skin in use that the catalogue lacks has no tile: the selection stays where it was.
        GetWorld().GetLog().Warning("CharacterPanelController: no tile for the skin " + characterSkinID);
        return;
    }
    // Clearing every tile before marking one leaves a single selected tile, whatever was selected
    // before.
    for (auto& [id, tile] : listCharacterSkinItems)
        if (auto* t = tile.Get()) t->SetSelected(false);
    it->second->SetSelected(true);
    currentSelectedCharacterSkinItem = it->second;
    // The ID map does not hold positions, so the index is found by comparing tile objects. The
    // arrow buttons step from this index.
    for (auto& [index, tile] : listCharacterSkinItemsByIndex)
        if (tile.Get() == it->second.Get()) currentSelectedCharacterSkinItemIndex = index;
    // Has to be stored before the detail call below, which takes the bonuses, price and ownership
    // from this field and not from its argument.
    currentCharacterSkinData = SkinData().GetDataByID(characterSkinID);
    SetCharacterSkinDetailInfo(characterSkinID);
    const int position = currentSelectedCharacterSkinItemIndex;
    // The first two tiles are in view at the grid's first place, so it goes back there for them.
    newListCharacterSkinGridPositionX =
        position >= 2 ? firstListCharacterSkinGridPositionX - (float(position) * kTilePitch - 2 * kTilePitch)
                      : firstListCharacterSkinGridPositionX;
    // Starts the movement in Update only if the grid is not already in place. A selection made
    // during a scroll simply replaces the target, and the grid carries on from where it is.
    selectChanged = newListCharacterSkinGridPositionX != GridPositionX();
}

std::string CharacterPanelController::BonusText(const Skins::CharacterSkinBaseData& skin) {
    std::string text;
    const std::pair<float, const char*> bonuses[] = {{skin.BonusHeatlh, "%</color> Health, "},
                                                     {skin.BonusMoveSpeed, "%</color> Move Speed, "},
                                                     {skin.BonusArmor, "%</color> Armor, "},
                                                     {skin.BonusDodge, "%</color> Dodge, "}};
    // Each piece ends in a comma and a space. Bonuses of 10 for health and 5 for armor, with the
    // others at 0, give "+10% Health, +5% Armor, " with color tags around the numbers.
    for (const auto& [bonus, words] : bonuses)
        if (bonus > 0)
            text += std::string("<color=") + GameContrants::Colors::Green_Hex + ">+" + screens::NumberText(bonus) + words;
    // Returning here for an empty text also protects the next line, where subtracting 2 from a
    // size of 0 would wrap round to a huge length.
    if (text.empty()) return screens::Term("None");
    text.resize(text.size() - 2);
    // The stat names are translated in the finished text, so these words must match the ones in
    // the table above.
    for (const char* word : {"Health", "Move Speed", "Armor", "Dodge"})
        text = screens::ReplaceAll(text, word, screens::Term(word));
    return text;
}

void CharacterPanelController::SetCharacterSkinDetailInfo(const std::string& characterSkinID) {
    auto& a = assignObjects;
    auto& skins = SkinData();
    // The displayed name comes from the row of the ID that CheckFirstCharacterID returns, while
    // bonuses, price and buttons come from the selected skin's own row.
    const std::string shown = skins.CheckFirstCharacterID(characterSkinID);
    if (auto shownRow = skins.GetDataByID(shown)) screens::SetText(a.txtSkinName, shownRow->Name);
    auto skin = currentCharacterSkinData;
    // Without a stored row the bonus, price, model and buttons keep their previous state; only the
    // name may have changed by then.
    if (!skin) return;
    screens::SetText(a.txtSkinBonus, BonusText(*skin));
    screens::SetText(a.txtCharacterSkinPrice, std::to_string(skin->Price));
    // Shows the selected skin on the menu's model even when it is not owned. The third argument is
    // false here, where UseCharacterSkinButtonOnClick passes true to wear it.
    if (auto* model = MenuModel()) skins.SetCharacterSkin(model, characterSkinID, false, true);
    const bool inUse = skin->ID == skins.dataOnServer.UsedCharacterSkinID;
    // The three conditions exclude each other and cover every case: not owned shows buy, owned and
    // in use shows the marker, owned but not in use shows use. The template puts all three at the
    // same spot, so just one may be active.
    screens::SetActive(a.buttons.btnBuyCharacterSkin, !skin->IsBought);
    screens::SetActive(a.buttons.btnCharacterSkinUsed, skin->IsBought && inUse);
    screens::SetActive(a.buttons.btnUseCharacterSkin, skin->IsBought && !inUse);
}

// Stops at the last tile instead of wrapping round: with 5 tiles and index 4, next is 5, which is
// not below the size, so nothing happens.
void CharacterPanelController::NextCharacterSkin() {
    const int next = currentSelectedCharacterSkinItemIndex + 1;
    auto it = listCharacterSkinItemsByIndex.find(next);
    if (next < int(listCharacterSkinItemsByIndex.size()) && it != listCharacterSkinItemsByIndex.end() && it->second)
        SetSelectedCharacterSkin(it->second->characterSkinID);
}

// Stops at the first tile: from index 0 the previous index is -1, and the selection stays.
void CharacterPanelController::PrevCharacterSkin() {
    const int prev = currentSelectedCharacterSkinItemIndex - 1;
    auto it = listCharacterSkinItemsByIndex.find(prev);
    if (prev >= 0 && it != listCharacterSkinItemsByIndex.end() && it->second)
        SetSelectedCharacterSkin(it->second->characterSkinID);
}

void CharacterPanelController::ScrollViewFocusOnCharacterSkin() {
    // Selections at index 0 to 2 leave the grid where it is.
    if (currentSelectedCharacterSkinItemIndex < 3) return;
    auto* tile = currentSelectedCharacterSkinItem.Get();
    auto* grid = listCharacterSkinsGrid.Get();
    if (!tile || !grid) return;
    const engine::Vec3 at = tile->GetGameObject().GetTransform().Position();
    GetWorld().GetLog().Info(std::to_string(at.x));
    const engine::Vec3 from = grid->GetTransform().Position();
    // Only x is taken from the tile; y and z are the grid's own, so the move is purely sideways.
    SimpleMove::MoveTo(grid, {at.x, from.y, from.z}, 10000, false, nullptr);
}

// Checks ownership and balance locally, then leaves the purchase to the skin controller and
// updates the panel only in its success callback. An owned skin or a missing selection ends the
// call at once.
void CharacterPanelController::BuyCharacterSkinButtonOnClick() {
    auto skin = currentCharacterSkinData;
    if (!skin || skin->IsBought) return;
    // As every other gem purchase, a balance equal to the price buys.
    if (skin->Price > economy::CurrencyController::Instance()->Gem()) {
        DialogController::Show("NotEnoughCurrencyDialog", {GameContrants::PlayFab::GEM_CODE}, nullptr, true, 1);
        return;
    }
    // The ID is copied because the selection may have changed by the time the callback runs.
    const std::string id = skin->ID;
    // The callback may run after the panel is gone, so it holds a reference it can test instead of
    // the raw pointer.
    engine::Ref<CharacterPanelController> self(this);
    // The skin is the player's, and shown as bought, once the backend took the gems.
    SkinData().BuyCharacterSkin(
        id,
        [self, id] {
            auto* me = self.Get();
            if (!me) return;
            // The tile is looked up again by ID, since the list may have been rebuilt while the
            // request was running. It changes its look in place; owned skins move to the front
            // only at the next SetListCharacterSkins.
            auto it = me->listCharacterSkinItems.find(id);
            if (it != me->listCharacterSkinItems.end() && it->second) it->second->Set(id, true);
            AudioController::Instance()->PlaySound("snd_buy");
            if (auto* effects = me->MenuEffectRoot())
                EffectController::CreateEffect("Eff_Bought", {0, 0, 0}, effects, 1.5f, kEffectLifetime);
            // Selecting again reads the row afresh, so the buy button gives way once the row says
            // the skin is owned. It also brings the selection back to this skin if the player had
            // moved on.
            me->SetSelectedCharacterSkin(id);
        },
        [](const std::string& reason) {
            // This callback captures no panel, so it logs through the current world and can show
            // the alert even after the panel is gone.
            engine::CurrentWorld().GetLog().Warning("CharacterPanelController: the skin was not bought: " + reason);
            DialogController::ShowConfirmAlertDialog(screens::Term("ActionFailed"), screens::Term("ActionFailedContent"),
                                                     true, false, nullptr, nullptr, "Yes", "No");
        });
}

void CharacterPanelController::UseCharacterSkinButtonOnClick() {
    auto skin = currentCharacterSkinData;
    // Only an owned skin can be worn.
    if (!skin || !skin->IsBought) return;
    const std::string id = skin->ID;
    AudioController::Instance()->PlaySound("snd_equiped", 1.5f);
    // Wearing with saving rebuilds the final stats, so the skin's bonuses count at once.
    SkinData().SetCharacterSkin(MenuModel(), id, true, true);
    currentCharacterSkinData = SkinData().GetDataByID(id);
    // Comes after the skin is put on, because the detail area compares the skin with
    // UsedCharacterSkinID to choose between the use button and the marker.
    SetSelectedCharacterSkin(id);
    // The stat rows and the menu's base info are refreshed last, so that they read the stats as
    // they are with the new skin.
    SetCharacterInfo();
    if (auto* menu = UIMenuController::Current()) menu->SetCharacterBaseInfo();
}

void CharacterPanelController::BackButtonOnClick() {
    if (auto* menu = UIMenuController::Current()) menu->GoToHome();
}

// Looked up on each call, so it follows whichever model the menu is showing. It is null when there
// is no menu or no model on show.
engine::GameObject* CharacterPanelController::MenuModel() const {
    auto* menu = UIMenuController::Current();
    return menu ? menu->assignObjects.showRoot.Character.ObjectShowing.Get() : nullptr;
}

// A null result only costs the purchase its visual effect; the sound and the new selection do not
// depend on it.
engine::GameObject* CharacterPanelController::MenuEffectRoot() const {
    auto* menu = UIMenuController::Current();
    return menu ? menu->assignObjects.showRoot.Character.EffectRoot.Get() : nullptr;
}

// The value rows and skin tiles are registered along with the panel because it creates them by
// template name when it is filled.
void CharacterPanelController::RegisterTemplate(engine::Resources& resources) {
    CharacterValueItem::RegisterTemplate(resources);
    ListCharacterSkinItem::RegisterTemplate(resources);
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        using shop::AddButton;
        using shop::AddImage;
        using shop::AddText;
        using shop::AddTermText;
        using shop::UiObject;
        engine::RectOf(root).Stretch();
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        // The effects of Show and Hide address their object by name, so the child created below
        // has to be called "Main".
        layer.AddState("Show", 0.3f).effects.push_back(engine::anim::Show("Main"));
        layer.AddState("Hide", 0.3f).effects.push_back(engine::anim::Hide("Main"));
        root.AddComponent<engine::Animator>()->SetController(ctl);
        auto* panel = root.AddComponent<CharacterPanelController>();
        auto& a = panel->assignObjects;
        engine::GameObject* main = UiObject(root, "Main", {1280, 720});
        panel->main = main;
        AddButton(*main, root, "BackButton", "CharacterPanel/Back", "BackButtonOnClick", {140, 60}, {-550, 300});

        // Left: the character and its stats.
        engine::GameObject* info = UiObject(*main, "Info", {440, 580}, {-400, -30});
        info->AddComponent<engine::Image>()->SetColor(engine::Color(0.1f, 0.12f, 0.18f, 0.9f));
        a.txtCharacterName = AddText(*info, "CharacterName", 30, {400, 44}, {0, 255});
        AddTermText(*info, "LevelTitle", 22, {120, 34}, {-130, 210}, "CharacterPanel/Level");
        a.txtLevel = AddText(*info, "Level", 26, {80, 34}, {-40, 210});
        a.maxLevelAlert =
            &AddTermText(*info, "MaxLevelAlert", 20, {160, 34}, {110, 210}, "CharacterPanel/MaxLevel")->GetGameObject();
        engine::Image* expBack = AddImage(*info, "EXPBar", {380, 20}, {0, 175});
        expBack->SetColor(engine::Color(0.2f, 0.2f, 0.22f, 1));
        engine::Image* exp = AddImage(expBack->GetGameObject(), "Forceground", {380, 20});
        // The horizontal fill is what SetFillAmount drives: 150 of 600 experience gives 0.25,
        // which shows 95 of the bar's 380 units.
        exp->type = engine::Image::Type::Filled;
        exp->fillMethod = engine::Image::FillMethod::Horizontal;
        exp->SetColor(engine::Color(0.3f, 0.8f, 0.35f, 1));
        a.imgEXP = exp;
        AddTermText(*info, "PointsTitle", 22, {200, 34}, {-80, 135}, "CharacterPanel/Points");
        a.txtPoints = AddText(*info, "Points", 26, {80, 34}, {80, 135});
        engine::GameObject* values = UiObject(*info, "ValuesRoot", {460, 300}, {0, -45});
        // The layout group places the stat rows, so SetCharacterInfo adds them without giving
        // positions.
        auto* column = values->AddComponent<engine::VerticalLayoutGroup>();
        column->spacing = 8;
        column->childAlignment = engine::TextAnchor::UpperCenter;
        a.goValuesRoot = values;

        // Right: the skins.
        engine::GameObject* skins = UiObject(*main, "Skins", {560, 580}, {340, -30});
        skins->AddComponent<engine::Image>()->SetColor(engine::Color(0.1f, 0.12f, 0.18f, 0.9f));
        a.txtSkinName = AddText(*skins, "SkinName", 30, {500, 44}, {0, 255});
        a.txtSkinBonus = AddText(*skins, "SkinBonus", 22, {520, 34}, {0, 215});
        // The width is 2 * 265 - 25 = 505, room for two tiles of 240 with a gap of 25 between
        // them. The mask cuts off whatever part of the grid lies outside.
        engine::GameObject* view = UiObject(*skins, "ListCharacterSkinsView", {2 * kTilePitch - 25, 250}, {0, 40});
        view->AddComponent<engine::RectMask2D>();
        // The grid is 265 * 7 = 1855 wide and sits at (1855 - 505) / 2 = 675. Its left edge is
        // then 675 - 927.5 = -252.5, the left edge of the 505 wide view, so the first tile starts
        // flush with it. Awake records this x as the resting place.
        const float gridWidth = kTilePitch * 7;
        engine::GameObject* grid = UiObject(*view, "ListCharacterSkinsGrid", {gridWidth, 240},
                                            {(gridWidth - (2 * kTilePitch - 25)) / 2, 0});
        auto* row = grid->AddComponent<engine::HorizontalLayoutGroup>();
        // Spacing plus the tile width of 240 must add up to kTilePitch, as scroll targets are
        // counted in whole pitches.
        row->spacing = kTilePitch - 240;
        row->childAlignment = engine::TextAnchor::MiddleLeft;
        AddButton(*skins, root, "PrevButton", "", "PrevCharacterSkin", {40, 90}, {-262, 40});
        // The button gets an empty term, and its arrow is written straight into the child named
        // Text. The path depends on the child names that AddButton uses.
        shop::SetText(&skins->GetTransform().Find("PrevButton/Text")->GetGameObject(), "<");
        AddButton(*skins, root, "NextButton", "", "NextCharacterSkin", {40, 90}, {262, 40});
        shop::SetText(&skins->GetTransform().Find("NextButton/Text")->GetGameObject(), ">");
        engine::GameObject* price = UiObject(*skins, "Price", {200, 44}, {0, -120});
        AddImage(*price, "GemIcon", {36, 36}, {-50, 0})->SetSprite("GemIcon/GE");
        a.txtCharacterSkinPrice = AddText(*price, "Value", 28, {120, 44}, {30, 0});
        // Buy button, use button and in-use marker share one position and size;
        // SetCharacterSkinDetailInfo decides which of them is visible.
        a.buttons.btnBuyCharacterSkin =
            AddButton(*skins, root, "BuyButton", "CharacterPanel/Buy", "BuyCharacterSkinButtonOnClick", {220, 64}, {0, -200});
        engine::GameObject* use =
            AddButton(*skins, root, "UseButton", "CharacterPanel/Use", "UseCharacterSkinButtonOnClick", {220, 64}, {0, -200});
        use->GetComponent<engine::Image>()->SetColor(engine::Color(0.15f, 0.65f, 0.3f, 1));
        a.buttons.btnUseCharacterSkin = use;
        a.buttons.btnCharacterSkinUsed =
            &AddTermText(*skins, "UsedMarker", 26, {220, 64}, {0, -200}, "CharacterPanel/InUse")->GetGameObject();
    });
}

}  // namespace game::menu
