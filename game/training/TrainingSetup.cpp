/*
 * Registers the templates the training map spawns and ties the map to its scene setup. Install is
 * the entry: it registers the templates, makes sure the scene "Map_Training" is known and attaches
 * TrainingController::SetUpScene to it. Each template is a function that fills an empty root
 * object with children and components, so nothing is built until a template is used by its name.
 * The object names, clip names and sizes chosen here are relied on by TrainingTargetController,
 * which looks some of them up by text.
 */
#include "game/training/TrainingSetup.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/map/MapScene.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/FighterTemplates.h"
#include "game/liveops/TutorialDataController.h"
#include "game/training/CharacterControllerInTraining.h"
#include "game/training/TrainingController.h"
#include "game/training/TrainingTargetController.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;
using TutorialID = liveops::TutorialDataController::TutorialID;

namespace {

// The overlays the script shows, each a hint text on a canvas of its own above the HUD. They
// take no touches, so the controls they point at stay pressable.
constexpr TutorialID kOverlays[] = {
    TutorialID::Tutorial_YourCharacter,      TutorialID::Tutorial_MoveCharacter,
    TutorialID::Tutorial_MoveCharacterToTheLocation, TutorialID::Tutorial_Attack,
    TutorialID::Tutorial_AttackTarget,       TutorialID::Tutorial_PickItem,
    TutorialID::Tutorial_UsingItem,          TutorialID::Tutorial_ChangeDefaultWeapon,
    TutorialID::Tutorial_SecondWeaponAttackTarget, TutorialID::Tutorial_WeaponSelection,
    TutorialID::Tutorial_SelectWeapon,       TutorialID::Tutorial_SelectWeapon_OK,
    TutorialID::Tutorial_ChangedGunAttackTarget,
};

// The id does two jobs: it is the template's name and the tail of the localization term, so a new
// overlay needs a text under "Tutorial/" plus that same name. The panel is anchored to the middle
// of the screen and moved 230 units up, which keeps the centre of the view free.
void Overlay(GameObject& root, const std::string& id) {
    engine::World& w = root.GetWorld();
    auto* canvas = root.AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->SetSortingOrder(5);
    engine::RectOf(root);
    GameObject* panel = w.CreateObject("Hint", &root.GetTransform());
    auto& r = engine::RectOf(*panel);
    r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.SetSize({900, 80});
    r.SetAnchoredPosition({0, 230});
    auto* back = panel->AddComponent<engine::Image>();
    back->SetColor(engine::Color(0.05f, 0.1f, 0.2f, 0.8f));
    back->raycastTarget = false;
    GameObject* text = w.CreateObject("Text", &panel->GetTransform());
    engine::RectOf(*text).Stretch();
    auto* label = text->AddComponent<engine::Text>();
    label->fontSize = 30;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetColor(engine::Color(1, 1, 1, 1));
    text->AddComponent<platform::Localize>()->SetTerm("Tutorial/" + id);
}

// Clip lengths of the dummy's two clips.
constexpr float kAppearSeconds = 0.5f;
constexpr float kDeadSeconds = 0.6f;

// The root's origin is at the dummy's feet. The bar hangs at 2.4, the same height as kHeadHeight
// in TrainingTargetController.cpp, so change the two together.
void Target(GameObject& root) {
    engine::World& w = root.GetWorld();
    // Solid to bullets like a wall: a shot stops at the dummy it hits.
    root.SetTag("Environment");
    // A height of 2 centred at 1 covers y from 0 to 2, so the box stands on the ground when the
    // root does, and the bar at 2.4 clears its top by 0.4.
    auto* body = root.AddComponent<engine::BoxCollider>();
    body->size = {1, 2, 1};
    body->center = {0, 1, 0};
    auto* model = w.CreateObject("Model", &root.GetTransform())->AddComponent<engine::SkinnedMeshRenderer>();
    model->sharedMesh = "Mesh_TrainingTarget";
    model->sharedMaterials = {"Mat_TrainingTarget"};
    GameObject* bar = w.CreateObject("HealthBar", &root.GetTransform());
    bar->GetTransform().SetLocalPosition({0, 2.4f, 0});
    // This fill is the fallback: the controller's Start points healthBar at the head element's
    // fill instead when the match context supplies one.
    auto* fill = bar->AddComponent<engine::Image>();
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->SetColor(GameContrants::Colors::Red);
    auto* ani = root.AddComponent<engine::Animation>();
    // The controller starts both clips itself, the appear clip in OnEnable and the death clip in
    // Dead, so neither may start on its own.
    ani->playAutomatically = false;
    for (auto [name, length] : {std::pair{TrainingTargetController::kAppearClip, kAppearSeconds},
                                std::pair{TrainingTargetController::kDeadClip, kDeadSeconds}}) {
        engine::AnimationClipDef clip;
        clip.name = name;
        clip.length = length;
        // Each clip marks a single event, so it has to run once and stop.
        clip.loop = false;
        ani->AddClip(clip);
    }
    // Added after the Animation, because the controller's Awake looks that component up on the
    // same object.
    root.AddComponent<TrainingTargetController>()->healthBar = fill;
}

}  // namespace

void TrainingSetup::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(TrainingController::kFighterTemplate, [](GameObject& root) {
        // The body comes from the same builder the battle templates use; the controller component
        // added next is what makes it the training fighter.
        FighterTemplates::BuildFighterBody(root, false);
        root.AddComponent<CharacterControllerInTraining>();
    });
    resources.RegisterTemplate(TrainingController::kTargetTemplate, Target);
    resources.RegisterTemplate(TrainingTargetController::kHeadElement, [](GameObject& root) {
        engine::World& w = root.GetWorld();
        auto& rect = engine::RectOf(root);
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetSize({120, 14});
        // TrainingTargetController::Start finds the fill by the path
        // "HealthBarBackground/HealthBarForceground". Renaming or reparenting either object, odd
        // spelling included, would leave that lookup empty and this bar would no longer follow the
        // dummy's health.
        GameObject* back = w.CreateObject("HealthBarBackground", &root.GetTransform());
        auto& br = engine::RectOf(*back);
        br.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        br.SetSize({120, 14});
        auto* backImage = back->AddComponent<engine::Image>();
        backImage->SetColor(engine::Color(0, 0, 0, 0.6f));
        backImage->raycastTarget = false;
        GameObject* fill = w.CreateObject("HealthBarForceground", &back->GetTransform());
        auto& fr = engine::RectOf(*fill);
        fr.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // The same size as the background, so the fill amount reads directly as health: at 0.5 the
        // red part covers 60 of the 120 units.
        fr.SetSize({120, 14});
        auto* bar = fill->AddComponent<engine::Image>();
        bar->type = engine::Image::Type::Filled;
        bar->fillMethod = engine::Image::FillMethod::Horizontal;
        bar->SetColor(GameContrants::Colors::Red);
        // Neither image of the bar takes touches, so a dummy's bar drawn over a control does not
        // block it.
        bar->raycastTarget = false;
    });
    for (TutorialID id : kOverlays) {
        const std::string name = liveops::TutorialDataController::Name(id);
        // The name is captured by value because the function is stored and runs long after this
        // loop's variable is gone.
        resources.RegisterTemplate(name, [name](GameObject& root) { Overlay(root, name); });
    }
}

void TrainingSetup::Install(engine::World& world) {
    RegisterTemplates(world.GetResources());
    auto& maps = world.Service<engine::MapScenes>();
    // A scene list that already has the map is left as it is; the setup below is attached in both
    // cases.
    if (!world.Scenes().Has("Map_Training")) maps.Register("Map_Training");
    maps.SetSetup("Map_Training", &TrainingController::SetUpScene);
}

}  // namespace game
