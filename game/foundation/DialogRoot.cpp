/*
 * Ties the dialog canvas to the scene's "UICamera" and switches it between overlay and camera
 * rendering; both switches do nothing when the object has no Canvas.
 */
#include "game/foundation/DialogRoot.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DialogController.h"

namespace game {

// Null when the root cannot be made or carries no DialogRoot, so callers must check the result.
DialogRoot* DialogRoot::Instance() {
    engine::GameObject* root = DialogController::FindOrCreateRoot();
    return root ? root->GetComponent<DialogRoot>() : nullptr;
}

namespace {
engine::Camera* UICamera() {
    engine::GameObject* go = engine::CurrentWorld().Find("UICamera");
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}
}  // namespace

void DialogRoot::Awake() {
    if (engine::Camera* cam = UICamera())
        if (auto* canvas = GetGameObject().GetComponent<engine::Canvas>()) canvas->worldCamera = cam;
}

void DialogRoot::SetRenderModeToOverlay() {
    auto* canvas = GetGameObject().GetComponent<engine::Canvas>();
    if (!canvas) return;
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->SetSortingOrder(kOverlaySortingOrder);
}

void DialogRoot::SetRenderModeToCamera() {
    auto* canvas = GetGameObject().GetComponent<engine::Canvas>();
    if (!canvas) return;
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    // Looked up again here, so a camera that appeared after Awake is picked up; when none is found
    // the canvas keeps the one it had.
    if (engine::Camera* cam = UICamera()) canvas->worldCamera = cam;
}

}  // namespace game
