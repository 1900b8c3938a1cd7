#pragma once
// The chest offers panel: one offer tile per chest of the catalogue, in catalogue order. It lives
// in the gemstone dialog and slides in over it.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/anim/Animator.h"

namespace game::menu {

class GetGemstonePanel : public engine::Component {
    VEX_COMPONENT(GetGemstonePanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GetGemstonePanel>& ops) {
        ops.Add("Show", &GetGemstonePanel::Show);
        ops.Add("Close", &GetGemstonePanel::Close);
        ops.Add("FirstSet", &GetGemstonePanel::FirstSet);
    }

    engine::Ref<engine::GameObject> listGemstoneChestRoot;
    engine::Ref<engine::Animator> animator;

    // The panel of the active scene; null when none is loaded.
    static GetGemstonePanel* Current();

    void Awake() override;
    // Rebuilds every offer tile from the controller's chest records.
    void FirstSet();
    void Show();
    void Close();

    // Builds the panel on `root`: its content "Main" (hidden until shown), the tiles' row and a
    // close button.
    static void Build(engine::GameObject& root);
};

}  // namespace game::menu
