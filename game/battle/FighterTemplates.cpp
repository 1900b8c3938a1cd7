/*
 * Builds in code the objects that the resource system makes by template name: four kinds of
 * fighter, the element over a fighter's head, the emoji and the blood effect. Register ties each
 * name to its builder. A fighter gets its body first, which is the same online and offline, and
 * then the components that control it. The animation states come from one clip table, turned into
 * a single animator controller that the fighters share.
 */
#include "game/battle/FighterTemplates.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/Audio.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterAIController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/CharacterControllerInMatchOffline.h"
#include "game/battle/CharacterControllerInMatchOnline.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchNetwork.h"
#include "game/battle/SmoothMovement.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "platform/rooms/NetworkView.h"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The table is made on the first call and kept, so the returned reference stays valid. Names are
// put together from layer, weapon and action: layer 1 with "Sword" and "Run" gives
// "Upper-Sword-Run". Code that plays a clip by name depends on this exact spelling.
const std::vector<FighterTemplates::Clip>& FighterTemplates::FighterClips() {
    static const std::vector<Clip> clips = [] {
        // The feet touch the ground twice a run cycle.
        const std::vector<engine::AnimationEvent> steps{{0.2f, "FootStep", {}}, {0.6f, "FootStep", {}}};
        std::vector<Clip> c;
        // An empty state first on each layer: a new fighter plays nothing until it idles.
        c.push_back({CharacterControllerInMatch::kNoAnimation, 0, 1.0f, true, {}});
        c.push_back({CharacterControllerInMatch::kNoAnimation, 1, 1.0f, true, {}});
        for (const char* weapon : {"Gun", "Sword", "Axe"}) {
            const std::string w = weapon;
            for (int layer = 0; layer < 2; ++layer) {
                const std::string p = (layer == 0 ? "Base-" : "Upper-") + w + "-";
                const std::vector<engine::AnimationEvent> none;
                c.push_back({p + "Idle", layer, 1.0f, true, none});
                // Only the base layer carries the step events; with both layers running, a second
                // set would raise FootStep twice for each step.
                c.push_back({p + "Run", layer, 0.8f, true, layer == 0 ? steps : none});
                // Attack, hit and death clips play once, while idle and run loop.
                c.push_back({p + "Attack", layer, w == "Gun" ? 0.3f : 0.5f, false, none});
                c.push_back({p + "GetHit", layer, 0.5f, false, none});
                c.push_back({p + "Dead", layer, 1.2f, false, none});
            }
            // The melee weapons also get five numbered swings, "Base-Axe-Attack-1" to
            // "Base-Axe-Attack-5", beside their plain attack clip. They exist on the base layer
            // only.
            if (w != "Gun")
                for (int i = 1; i <= 5; ++i) c.push_back({"Base-" + w + "-Attack-" + std::to_string(i), 0, 0.5f, false, {}});
        }
        // The throwing clips name no weapon and sit on the upper layer alone, so one pair serves
        // all three weapons.
        c.push_back({"Upper-Idle-ThrowItem", 1, 1.0f, true, {}});
        c.push_back({"Upper-Throw-ThrowItem", 1, 0.7f, false, {}});
        return c;
    }();
    return clips;
}

namespace {

// An unknown layer name yields a negative index; it becomes layer 0, so that SetLayer gets a
// usable number.
int LayerOf(engine::World& w, const char* name) {
    const int l = w.Service<engine::Physics>().GetLayers().NameToLayer(name);
    return l < 0 ? 0 : l;
}

GameObject* Child(GameObject& parent, const char* name, Vec3 local = {0, 0, 0}) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    go->GetTransform().SetLocalPosition(local);
    return go;
}

// Both anchors sit at the parent's centre, so the position is an offset from that centre and the
// size does not stretch with the parent.
GameObject* UiChild(GameObject& parent, const char* name, Vec2 size, Vec2 position) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

// A clip's layer number is used as an index into the controller's layers, so the base layer must
// be added first and the upper second, both before any state.
std::shared_ptr<const engine::AnimatorController> FighterAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    ctl->AddLayer("Base Layer");
    ctl->AddLayer("Upper Layer");
    for (const auto& clip : FighterTemplates::FighterClips()) {
        auto& state = ctl->layers[size_t(clip.layer)].AddState(clip.name, clip.length, clip.loop);
        state.events = clip.events;
    }
    return ctl;
}

}  // namespace

// A fighter gets one of the two match controllers, never both: the online branch returns before
// the offline one is added. The network view and the smoothing are already on the object when the
// online controller joins it.
void FighterTemplates::BuildFighter(GameObject& root, bool bot, bool online) {
    BuildFighterBody(root, bot);
    if (online) {
        root.AddComponent<platform::rooms::NetworkView>();
        root.AddComponent<SmoothMovement>();
        root.AddComponent<CharacterControllerInMatchOnline>();
        return;
    }
    root.AddComponent<CharacterControllerInMatchOffline>();
}

void FighterTemplates::BuildFighterBody(GameObject& root, bool bot) {
    engine::World& w = root.GetWorld();
    root.SetTag(FighterTemplates::kTag);
    root.SetLayer(LayerOf(w, FighterTemplates::kLayer));
    auto* body = root.AddComponent<engine::CapsuleCollider>();
    // A height of 2 around a centre at 1 puts the capsule's bottom at 0, so the root's origin lies
    // at the fighter's feet.
    body->center = {0, 1, 0};
    body->radius = 0.5f;
    body->height = 2;
    auto* agent = root.AddComponent<engine::NavMeshAgent>();
    agent->angularSpeed = 0;  // the sticks turn the fighter, not its path
    agent->speed = 0.7f;
    // Built with the first fighter and shared by later ones, hence const: a change made for one
    // fighter would show on all.
    static const std::shared_ptr<const engine::AnimatorController> animator = FighterAnimator();
    root.AddComponent<engine::Animator>()->SetController(animator);
    root.AddComponent<engine::AudioSource>();

    GameObject* armature = Child(root, "Armature");
    // Parts are numbered from 1, not 0, and their renderers start without a mesh.
    for (int i = 0; i < character::CharacterMeshTemplates::kModelParts; ++i)
        Child(*armature, ("Part_" + std::to_string(i + 1)).c_str())->AddComponent<engine::SkinnedMeshRenderer>();
    // The three weapon mounts share one point at hand height. ItemRoot has the same offset but
    // hangs from the root itself, so it does not depend on the state of WeaponRoot.
    GameObject* mounts = Child(root, "WeaponRoot", {0.3f, 1.2f, 0.4f});
    Child(*mounts, "GunRoot");
    Child(*mounts, "SwordRoot");
    Child(*mounts, "AxeRoot");
    Child(root, "ItemRoot", {0.3f, 1.2f, 0.4f});
    Child(root, "EffectRoot", {0, 1, 0});
    Child(root, "LockedTarget", {0, 0.05f, 0});
    Child(root, "MapMarker")->AddComponent<MiniMapMarker>();
    // The melee hit volume, in front of the fighter, live only during a swing.
    GameObject* melee = Child(root, "SecondWeaponCollider", {0, 1, 1});
    melee->SetLayer(LayerOf(w, FighterTemplates::kLayer));
    auto* volume = melee->AddComponent<engine::BoxCollider>();
    // Centred 1 ahead of the fighter, a depth of 1.6 reaches from 0.2 to 1.8 in front of it. As a
    // trigger it reports overlaps without pushing anything.
    volume->size = {1.6f, 1.5f, 1.6f};
    volume->isTrigger = true;

    if (bot) root.AddComponent<CharacterAIController>();
}

namespace {

// Lays out the name, health bar, emoji place and alert icons around the centre of the root.
void HeadElement(GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSize({160, 60});
    GameObject* info = UiChild(root, "PlayerInfo", {160, 60}, {0, 70});
    GameObject* back = UiChild(*info, "HealthBarBackground", {120, 12}, {0, -12});
    back->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    // The fill has the same size as its dark background and lies on top of it, so the background
    // shows wherever a lower fill amount uncovers it.
    GameObject* fill = UiChild(*back, "HealthBarForceground", {120, 12}, {0, 0});
    auto* bar = fill->AddComponent<engine::Image>();
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->SetColor(GameContrants::Colors::Red);
    GameObject* name = UiChild(*info, "PlayerName", {220, 30}, {0, 12});
    auto* text = name->AddComponent<engine::Text>();
    text->fontSize = 20;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // Lets touches pass through the name to whatever lies beneath it.
    text->raycastTarget = false;
    UiChild(root, "Emoji", {64, 64}, {0, 140});
    GameObject* alerts = UiChild(root, "Alert", {150, 40}, {0, 110});
    // The icons stand at -45, 0 and 45; at 36 wide they leave gaps of 9 and cover 126 of the row's
    // 150.
    float x = -45;
    for (const char* icon : {"UsingMagnetAlert", "SlowMovementAlert", "LockedTargetByRocket"}) {
        GameObject* a = UiChild(*alerts, icon, {36, 36}, {x, 0});
        a->AddComponent<engine::Image>()->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
        x += 45;
    }
}

}  // namespace

// The flags passed to BuildFighter are bot, then online; the offline templates leave the second
// out. These names must be registered before anything creates an object from them.
void FighterTemplates::Register(engine::Resources& resources) {
    resources.RegisterTemplate(MatchController::kOwnFighterOffline, [](GameObject& root) { BuildFighter(root, false); });
    resources.RegisterTemplate(MatchController::kBotOffline, [](GameObject& root) { BuildFighter(root, true); });
    resources.RegisterTemplate(MatchNetwork::kOwnFighterOnline, [](GameObject& root) { BuildFighter(root, false, true); });
    resources.RegisterTemplate(MatchNetwork::kBotOnline, [](GameObject& root) { BuildFighter(root, true, true); });
    resources.RegisterTemplate(CharacterControllerInMatch::kHeadElement, HeadElement);
    resources.RegisterTemplate(CharacterControllerInMatch::kEmojiTemplate, [](GameObject& root) {
        auto& rect = engine::RectOf(root);
        rect.SetSize({64, 64});
        root.AddComponent<engine::Image>()->raycastTarget = false;
    });
    resources.RegisterTemplate(CharacterControllerInMatch::kBloodEffect, [](GameObject& root) {
        auto* ps = root.AddComponent<engine::ParticleSystem>();
        // A particle born at the end of the 0.5 second cycle lives another 0.5, so the effect
        // needs a full second to fade out.
        ps->duration = 0.5f;
        ps->startLifetime = 0.5f;
    });
}

}  // namespace game
