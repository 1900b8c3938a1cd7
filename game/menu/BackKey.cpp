#include "game/menu/BackKey.h"

#include <initializer_list>
#include <string>

#include "engine/Engine.h"
#include "game/battle/SettingsInMatchDialog.h"
#include "game/battle/UIMatchController.h"
#include "game/foundation/ButtonController.h"
#include "game/foundation/DialogController.h"
#include "game/menu/UIMenuController.h"
#include "game/training/UITrainingController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::menu {

namespace {

// The buttons that leave a screen without choosing anything: close, back, resume, cancel, no.
bool IsBackName(const std::string& name) {
    for (const char* n : {"CloseButton", "BackButton", "ResumeButton", "CancelButton", "NoButton"})
        if (name == n) return true;
    return false;
}

// Whether `go` is a usable button, pressed when `press` is set.
bool PressButton(engine::GameObject& go, bool press) {
    if (auto* b = go.GetComponent<engine::Button>(); b && b->IsActiveAndEnabled() && b->IsInteractable()) {
        if (press) b->Press();
        return true;
    }
    if (auto* b = go.GetComponent<ButtonController>(); b && b->IsActiveAndEnabled()) {
        if (press) b->OnPointerClick(engine::PointerEventData{});
        return true;
    }
    return false;
}

// The first showing, usable close or back button under `root`, depth first: the one a player
// would press to leave it. A dialog without one (a question that must be answered) has none.
engine::GameObject* BackButtonUnder(engine::GameObject& root) {
    if (!root.ActiveInHierarchy()) return nullptr;
    for (engine::Transform* child : root.GetTransform().Children()) {
        engine::GameObject& go = child->GetGameObject();
        if (!go.ActiveInHierarchy()) continue;
        if (IsBackName(go.Name()) && PressButton(go, false)) return &go;
        if (engine::GameObject* b = BackButtonUnder(go)) return b;
    }
    return nullptr;
}

bool TypingInAField(engine::World& world) {
    for (engine::InputField* f : world.FindObjectsOfType<engine::InputField>())
        if (f->IsFocused()) return true;
    return false;
}

bool PressBackOf(engine::GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return false;
    engine::GameObject* b = BackButtonUnder(*go);
    return b && PressButton(*b, true);
}

}  // namespace

void BackKey::Install(engine::World& world) {
    // Made first, so its latch runs before this hook in the same phase.
    world.Service<engine::Input>();
    world.AddPhaseHook(engine::FramePhase::Input, [](engine::World& w) {
        if (w.Service<engine::Input>().GetKeyDown("Escape")) Press(w);
    });
}

bool BackKey::Press(engine::World& world) {
    engine::World::Scope scope(world);
    // A focused text field keeps Escape for itself.
    if (TypingInAField(world)) return false;
    const auto dialogs = DialogController::ShowingDialogs();
    if (!dialogs.empty()) return PressBackOf(&dialogs.back()->GetGameObject());

    if (UIMenuController* menu = UIMenuController::Current()) {
        const auto& a = menu->assignObjects;
        for (engine::GameObject* panel : {a.firstTopUpPanel.Get(), a.todayPackPanel.Get(), a.treasureChestPanel.Get(),
                                          a.miniGamePanel.Get(), a.gemstonePanel.Get(), a.panels.current.Get()})
            if (PressBackOf(panel)) return true;
        return false;
    }

    const bool hasSettings = world.GetResources().HasTemplate(SettingsInMatchDialog::kTemplate);
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->Setting();
        return true;
    }
    if (zombie::ZombieUIMatchController* hud = zombie::ZombieUIMatchController::Instance()) {
        hud->Setting();
        return true;
    }
    if (UITrainingController::Instance() && hasSettings) {
        DialogController::Show(SettingsInMatchDialog::kTemplate, {}, nullptr, true, 1, false);
        return true;
    }
    return false;
}

}  // namespace game::menu
