/*
 * Lists the gemstone chests as a row of tiles and opens or closes by animation. `Awake` fills the
 * row once from the chest list of the gemstone data, while `Show` and `Close` only play animator
 * states that toggle the "Main" child. The root itself is not switched off by them, so the
 * component and its animator stay in place while the panel is closed.
 */
#include "game/menu/character/GetGemstonePanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/GemstoneDataController.h"
#include "game/menu/character/GemstoneChestSelect.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

GetGemstonePanel* GetGemstonePanel::Current() { return engine::CurrentWorld().FindObjectOfType<GetGemstonePanel>(); }

void GetGemstonePanel::Awake() {
    // An animator assigned beforehand is kept; the lookup on the own object is only a fallback.
    if (!animator) animator = GetGameObject().GetComponent<engine::Animator>();
    FirstSet();
}

void GetGemstonePanel::FirstSet() {
    engine::GameObject* root = listGemstoneChestRoot.Get();
    if (!root) return;
    // Emptying the row first makes the fill repeatable: a second call replaces the tiles instead
    // of doubling them.
    screens::ClearChildren(root);
    for (const auto& chest : character::GemstoneDataController::Instance()->listGemstoneChest) {
        engine::GameObject* go = screens::AddChild(root, GemstoneChestSelect::kTemplate);
        // A template that yields no object or no chest component is skipped, and the remaining
        // chests still get their tiles.
        if (auto* tile = go ? go->GetComponent<GemstoneChestSelect>() : nullptr) tile->Set(chest);
    }
}

void GetGemstonePanel::Show() {
    if (auto* a = animator.Get()) a->Play("Show");
}

void GetGemstonePanel::Close() {
    if (auto* a = animator.Get()) a->Play("Close");
}

void GetGemstonePanel::Build(engine::GameObject& root) {
    engine::RectOf(root).Stretch();
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    // The state names are what `Show` and `Close` play, and "Main" must equal the name of the
    // child created below.
    layer.AddState("Show", 0.3f).effects.push_back(engine::anim::Show("Main"));
    layer.AddState("Close", 0.3f).effects.push_back(engine::anim::Hide("Main"));
    auto* animator = root.AddComponent<engine::Animator>();
    animator->SetController(ctl);
    engine::GameObject* main = shop::UiObject(root, "Main", {1100, 560});
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.08f, 0.1f, 0.16f, 1));
    shop::AddTermText(*main, "Title", 34, {600, 50}, {0, 240}, "Gemstone/Chests");
    engine::GameObject* list = shop::UiObject(*main, "ListGemstoneChest", {1000, 400}, {0, -20});
    auto* row = list->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    row->spacing = 30;
    // The button sits under "Main" and hides with it, but its call goes to the root, where the
    // panel component is added.
    shop::AddButton(*main, root, "CloseButton", "X", "Close", {60, 60}, {510, 240});
    // Starts hidden, to match the closed state until "Show" is played.
    main->SetActive(false);
    auto* panel = root.AddComponent<GetGemstonePanel>();
    panel->listGemstoneChestRoot = list;
    panel->animator = animator;
}

}  // namespace game::menu
