/*
 * Draws one skin tile and passes its tap on. The template builds the child images, Awake finds
 * them again by name, Set turns the displayed look into sprite names, and SetSelected applies tint
 * and background. A tap goes to the current character panel with the stored identifier; the tile
 * does not change its own selection there.
 */
#include "game/menu/character/ListCharacterSkinItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/foundation/ButtonController.h"
#include "game/foundation/Extension.h"
#include "game/menu/character/CharacterPanelController.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {
engine::Image* ImageOf(engine::GameObject& root, const char* name) {
    engine::GameObject* go = Extension::GetChildByName(&root, name, true);
    return go ? go->GetComponent<engine::Image>() : nullptr;
}
}  // namespace

// The names must match the children made in RegisterTemplate. One that is not found leaves its
// reference empty, and the setters skip that part.
void ListCharacterSkinItem::Awake() {
    imgIcon = ImageOf(GetGameObject(), "Icon");
    imgBG = ImageOf(GetGameObject(), "Main");
    lockIcon = ImageOf(GetGameObject(), "LockIcon");
}

void ListCharacterSkinItem::Set(const std::string& id, bool isUnlocked) {
    characterSkinID = id;
    // Sprites come from the identifier returned here, which may differ from `id`; OnClick still
    // sends the stored `id`.
    const std::string shown = character::CharacterSkinDataController::Instance()->CheckFirstCharacterID(id);
    imgSelected = shown + "_BG_On";
    imgUnselected = shown + "_BG_Off";
    if (auto* icon = imgIcon.Get()) icon->SetSprite(shown + "_Icon");
    if (auto* lock = lockIcon.Get()) lock->GetGameObject().SetActive(!isUnlocked);
    // The sprite names have just changed, so the current selection is applied again; otherwise the
    // background would keep its old sprite.
    SetSelected(isSelected);
}

void ListCharacterSkinItem::SetSelected(bool selected) {
    isSelected = selected;
    const engine::Color tint = selected ? selectedColor : normalColor;
    if (auto* icon = imgIcon.Get()) icon->SetColor(tint);
    if (auto* bg = imgBG.Get()) {
        bg->SetColor(tint);
        const std::string& sprite = selected ? imgSelected : imgUnselected;
        // Before the first Set both names are empty, and then just the tint changes.
        if (!sprite.empty()) bg->SetSprite(sprite);
    }
}

void ListCharacterSkinItem::OnClick() {
    if (auto* panel = CharacterPanelController::Current()) panel->SetSelectedCharacterSkin(characterSkinID);
}

void ListCharacterSkinItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({240, 240});
        shop::AddImage(root, "Main", {240, 240});
        shop::AddImage(root, "Icon", {180, 180})->raycastTarget = false;
        engine::Image* lock = shop::AddImage(root, "LockIcon", {60, 60}, {80, 80});
        lock->SetSprite("lock_icon");
        lock->raycastTarget = false;
        root.AddComponent<ListCharacterSkinItem>();
        root.AddComponent<ButtonController>()->onClick.AddCall(&root, "OnClick");
    });
}

}  // namespace game::menu
