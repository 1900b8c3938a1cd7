/*
 * Draws a gemstone tile, keeps its selection mark and passes clicks to whoever set it up. SetInfo
 * brings the tile to the look of an empty slot, and Set builds on that by adding the icon, level,
 * quantity and alert of a record. A click first moves the mark to this tile and then calls the
 * stored action with the tile itself, so the owner can read its type and record. RemoveGemstone
 * updates both the tile and the gemstone data controller.
 */
#include "game/menu/character/GemstoneController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {

using Type = character::GemstoneDataController::GemstoneType;

// The sprites and size that tell the gemstone types apart. SetInfo searches the table by type, so
// a new type needs a row here as well as a level text.
struct Look {
    Type type;
    const char* bg;
    const char* bgSelected;
    float scale;
};

constexpr Look kLooks[] = {
    {Type::Main, "Gemstone_Main_BG", "Gemstone_Main_BG_Selected", 1.1f},
    {Type::ExtraAttack, "Gemstone_ExtraAttack_BG", "Gemstone_ExtraAttack_BG_Selected", 1.0f},
    {Type::ExtraBase, "Gemstone_ExtraBase_BG", "Gemstone_ExtraBase_BG_Selected", 1.0f},
};

}  // namespace

// Switches every optional part off first, so nothing of an earlier gemstone stays visible when a
// tile is reused. It leaves gemstoneData and isSet alone: callers set or clear those themselves.
void GemstoneController::SetInfo(GemstoneType type, bool interactive, ClickAction action) {
    gemstoneType = type;
    enableInteractive = interactive;
    onClick = std::move(action);
    auto& a = assignObjects;
    screens::SetActive(a.levelRoot, false);
    screens::SetActive(a.bgSelected, false);
    screens::SetActive(a.mainIcon, false);
    screens::SetActive(a.levelGemstoneMain, false);
    screens::SetActive(a.levelGemstoneExtraAttack, false);
    screens::SetActive(a.levelGemstoneExtraBase, false);
    screens::SetActive(a.quantity, false);
    screens::SetActive(a.upgradeableAlert, false);
    for (const Look& look : kLooks) {
        if (look.type != type) continue;
        if (auto* root = a.imageRoot.Get()) root->GetTransform().SetLocalScale({look.scale, look.scale, look.scale});
        // Each type has its own level text in its own colour. Set writes through levelTextUsing,
        // so it doesn't have to know the type.
        a.levelTextUsing = look.type == Type::Main          ? a.levelGemstoneMain
                           : look.type == Type::ExtraAttack ? a.levelGemstoneExtraAttack
                                                            : a.levelGemstoneExtraBase;
        screens::SetActive(a.levelTextUsing, true);
        if (auto* bg = a.bg.Get()) bg->SetSprite(look.bg);
        if (auto* sel = a.bgSelected.Get()) sel->SetSprite(look.bgSelected);
    }
    // An empty slot still shows where it is.
    screens::SetActive(a.bg, true);
    if (auto* b = button.Get()) b->Enable(interactive);
}

// SetInfo has to run before the parts below are switched on, because it hides them all and picks
// the level text to write to.
void GemstoneController::Set(const GemstoneData& record, bool interactive, bool showQuantity, bool showAlert,
                             ClickAction action) {
    isSet = true;
    gemstoneData = record;
    SetInfo(record.Type, interactive, std::move(action));
    auto& a = assignObjects;
    if (auto* icon = a.mainIcon.Get()) {
        icon->SetSprite(record.BaseID);
        icon->GetGameObject().SetActive(true);
    }
    screens::SetActive(a.bgSelected, false);
    screens::SetText(a.levelTextUsing, std::to_string(record.Level));
    screens::SetActive(a.levelRoot, true);
    screens::SetText(a.quantity, "x" + std::to_string(record.Quantity));
    screens::SetActive(a.quantity, showQuantity);
    // Overrides SetInfo, which shows the background in every case: a gemstone that can't be
    // clicked appears without one.
    screens::SetActive(a.bg, interactive);
    if (auto* b = button.Get()) b->Enable(interactive);
    // Reaching the price is enough: 3 held at a price of 3 shows the alert, 2 held does not.
    screens::SetActive(a.upgradeableAlert, showAlert && record.Quantity >= record.PriceForNextUpgrade);
}

// The mark is moved before the action runs, so the action already finds this tile selected.
void GemstoneController::OnClick() {
    if (!enableInteractive) return;
    Selected();
    if (onClick) onClick(this);
}

// Clears the mark on every tile found in the world, this one included, and only then sets its own;
// the other order would wipe it again.
void GemstoneController::Selected() {
    for (auto* tile : GetWorld().FindObjectsOfType<GemstoneController>()) tile->Deselected();
    screens::SetActive(assignObjects.bgSelected, true);
}

void GemstoneController::Deselected() { screens::SetActive(assignObjects.bgSelected, false); }

// The active state of the mark is the only record of the selection. It is the object's own state,
// so a hidden parent makes no difference.
bool GemstoneController::IsSelected() const {
    auto* sel = assignObjects.bgSelected.Get();
    return sel && sel->GetGameObject().ActiveSelf();
}

// The ID is copied before the record is dropped, and the tile already reads as empty when the
// controller is called. The type and click action stay, so the slot can be filled again.
void GemstoneController::RemoveGemstone() {
    if (!isSet) return;
    const std::string id = gemstoneData ? gemstoneData->ID : std::string();
    gemstoneData.reset();
    isSet = false;
    if (!id.empty()) character::GemstoneDataController::Instance()->RemoveGemstoneFromSlot(id);
    SetInfo(gemstoneType, true, onClick);
}

// All sizes follow from size: at the default 110 by 110 the icon is 77 by 77 and the level strip
// sits at y = -41. Only parts under ImageRoot grow with the type's scale, so the texts and the
// alert keep theirs.
void GemstoneController::Build(engine::GameObject& root, engine::Vec2 size) {
    auto& rect = engine::RectOf(root);
    rect.SetSize(size);
    auto* tile = root.AddComponent<GemstoneController>();
    auto& a = tile->assignObjects;
    engine::GameObject* imageRoot = shop::UiObject(root, "ImageRoot", size);
    a.imageRoot = imageRoot;
    a.bg = shop::AddImage(*imageRoot, "BG", size);
    // The mark and the icon lie over the background and are no raycast targets, so they don't
    // catch the pointer in its place.
    engine::Image* selected = shop::AddImage(*imageRoot, "BGSelected", size);
    selected->raycastTarget = false;
    a.bgSelected = selected;
    engine::Image* icon = shop::AddImage(*imageRoot, "MainIcon", {size.x * 0.7f, size.y * 0.7f});
    icon->raycastTarget = false;
    a.mainIcon = icon;
    engine::GameObject* levelRoot = shop::UiObject(root, "LevelRoot", {size.x, 26}, {0, -size.y / 2 + 14});
    a.levelRoot = levelRoot;
    auto level = [&](const char* name, engine::Color color) {
        engine::Text* t = shop::AddText(*levelRoot, name, 20, {size.x, 26});
        t->SetColor(color);
        t->raycastTarget = false;
        return t;
    };
    a.levelGemstoneMain = level("LevelMain", engine::Color(1, 0.93f, 0.2f, 1));
    a.levelGemstoneExtraAttack = level("LevelExtraAttack", engine::Color(1, 0.45f, 0.35f, 1));
    a.levelGemstoneExtraBase = level("LevelExtraBase", engine::Color(0.45f, 0.85f, 1, 1));
    engine::Text* quantity = shop::AddText(root, "Quantity", 20, {size.x / 2, 24}, {size.x / 4, size.y / 2 - 14});
    quantity->raycastTarget = false;
    a.quantity = quantity;
    engine::Image* alert = shop::AddImage(root, "UpgradeableAlert", {20, 20}, {-size.x / 2 + 12, size.y / 2 - 12});
    alert->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
    alert->raycastTarget = false;
    a.upgradeableAlert = &alert->GetGameObject();
    auto* button = root.AddComponent<ButtonController>();
    button->onClick.AddCall(&root, "OnClick");
    tile->button = button;
    // Comes last because SetInfo works through the references assigned above. It leaves a new tile
    // looking like an empty main slot.
    tile->SetInfo(GemstoneType::Main, true, nullptr);
}

void GemstoneController::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) { Build(root); });
}

}  // namespace game::menu
