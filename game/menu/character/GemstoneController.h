#pragma once
// One square gemstone tile: a slot of the gemstone dialog (empty or holding a gemstone), a bag
// stack, or the picture inside a detail view. Template "Gemstone".
#include <functional>
#include <optional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/character/GemstoneDataController.h"
#include "game/foundation/ButtonController.h"

namespace game::menu {

class GemstoneController : public engine::Component {
    VEX_COMPONENT(GemstoneController, engine::Component)
public:
    using GemstoneData = character::GemstoneDataController::GemstoneData;
    using GemstoneType = character::GemstoneDataController::GemstoneType;
    using ClickAction = std::function<void(GemstoneController*)>;

    static constexpr const char* kTemplate = "Gemstone";

    static void RegisterOps(engine::OpRegistrar<GemstoneController>& ops) {
        ops.Add("OnClick", &GemstoneController::OnClick);
    }

    struct AssignObjects {
        engine::Ref<engine::GameObject> imageRoot;
        engine::Ref<engine::Image> bg, bgSelected, mainIcon;
        engine::Ref<engine::GameObject> levelRoot;
        engine::Ref<engine::Text> levelGemstoneMain, levelGemstoneExtraAttack, levelGemstoneExtraBase;
        engine::Ref<engine::Text> quantity;
        engine::Ref<engine::GameObject> upgradeableAlert;
        engine::Ref<engine::Text> levelTextUsing;
    };

    // The runtime record shown; a copy, since every rebuild replaces the controller's records.
    std::optional<GemstoneData> gemstoneData;
    GemstoneType gemstoneType = GemstoneType::Main;
    bool enableInteractive = true;
    ClickAction onClick;
    bool isSet = false;
    AssignObjects assignObjects;
    engine::Ref<ButtonController> button;

    // An empty slot of the type.
    void SetInfo(GemstoneType type, bool enableInteractive, ClickAction action);
    void Set(const GemstoneData& record, bool enableInteractive, bool showQuantity, bool showAlertIfCanUpgrade,
             ClickAction action);
    void OnClick();
    // The mark of the tile last clicked: every other tile in the scene drops its own.
    void Selected();
    void Deselected();
    bool IsSelected() const;
    // Takes the tile's gemstone out of its slot and leaves the tile empty.
    void RemoveGemstone();

    static void Build(engine::GameObject& root, engine::Vec2 size = {110, 110});
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
