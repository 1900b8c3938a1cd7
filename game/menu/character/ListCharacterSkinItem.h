#pragma once
// One tile of the character panel's skin grid: icon and background of the displayed look, a lock
// while the skin is not owned, and a tap that selects the skin. Template
// "CharacterPanel/ListCharacterSkinItem".
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class ListCharacterSkinItem : public engine::Component {
    VEX_COMPONENT(ListCharacterSkinItem, engine::Component)
public:
    static constexpr const char* kTemplate = "CharacterPanel/ListCharacterSkinItem";

    static void RegisterOps(engine::OpRegistrar<ListCharacterSkinItem>& ops) {
        ops.Add("OnClick", &ListCharacterSkinItem::OnClick);
    }

    // The stored identifier, never the displayed one.
    std::string characterSkinID;
    engine::Ref<engine::Image> imgIcon, imgBG, lockIcon;
    engine::Color normalColor{0.75f, 0.75f, 0.78f, 1}, selectedColor{1, 1, 1, 1};
    std::string imgSelected, imgUnselected;
    bool isSelected = false;

    void Awake() override;
    void Set(const std::string& characterSkinID, bool isUnlocked);
    void SetSelected(bool isSelected);
    void OnClick();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
