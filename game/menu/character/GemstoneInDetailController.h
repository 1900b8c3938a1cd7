#pragma once
// A gemstone with its tile, name, level and filled-in description, laid out in a row (the
// dialog's candidates) or a column (the dialog's detail, the congratulation of a won gemstone).
// Template "GemstoneInDetail".
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/character/GemstoneDataController.h"
#include "game/foundation/ButtonController.h"
#include "game/menu/character/GemstoneController.h"

namespace game::menu {

class GemstoneInDetailController : public engine::Component {
    VEX_COMPONENT(GemstoneInDetailController, engine::Component)
public:
    using GemstoneData = character::GemstoneDataController::GemstoneData;
    using ClickAction = std::function<void(GemstoneInDetailController*)>;

    static constexpr const char* kTemplate = "GemstoneInDetail";

    static void RegisterOps(engine::OpRegistrar<GemstoneInDetailController>& ops) {
        ops.Add("OnClick", &GemstoneInDetailController::OnClick);
    }

    struct Horizontal {
        engine::Ref<engine::GameObject> root;
        engine::Ref<GemstoneController> gemstoneController;
        engine::Ref<engine::Text> name, description;
    };
    struct Vertical {
        engine::Ref<engine::GameObject> root;
        engine::Ref<GemstoneController> gemstoneController;
        engine::Ref<engine::Text> name, level, description;
    };

    std::optional<GemstoneData> gemstoneData;
    bool enableInteractive = true;
    ClickAction onClick;
    Horizontal horizontal;
    Vertical vertical;
    engine::Ref<ButtonController> button;

    // By the ID of an owned gemstone. An ID the bag does not hold (a merge or a later grant took
    // the stack) shows the catalogue gemstone at the ID's level; anything else shows nothing.
    void Set(const std::string& id, bool isHorizontal, ClickAction action);
    void Set(const GemstoneData& record, bool isHorizontal, ClickAction action);
    void OnClick();

    // The description with its value coloured and its words in the player's language.
    static std::string DescriptionOf(const GemstoneData& record);

    static void Build(engine::GameObject& root);
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
