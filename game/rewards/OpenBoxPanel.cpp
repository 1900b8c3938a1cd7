/*
 * Runs the opening of one reward box on a panel and tells the caller when it is open. Show puts
 * the box under the container and starts the panel's entrance; an event in that state plays the
 * box's preparing state, a tap on the button calls OpenBox, and a timer then calls OpenComplete,
 * which runs the caller's callback. These steps reach each other by op name, so RegisterOps, the
 * animation event, the button and Invoke must agree on the spelling. RegisterTemplates has to run
 * before Show, which picks the box among the registered templates.
 */
#include "game/rewards/OpenBoxPanel.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/foundation/Extension.h"

namespace game::rewards {

namespace {
engine::Animator* AnimatorOf(engine::GameObject* go) { return go ? go->GetComponent<engine::Animator>() : nullptr; }
}  // namespace

void OpenBoxPanel::RegisterOps(engine::OpRegistrar<OpenBoxPanel>& ops) {
    ops.Add("PrepairToOpenBox", &OpenBoxPanel::PrepairToOpenBox);
    ops.Add("OpenBox", &OpenBoxPanel::OpenBox);
    ops.Add("OpenComplete", &OpenBoxPanel::OpenComplete);
    ops.Add("Close", &OpenBoxPanel::Close);
}

// The template adds the Animator before this component, so it is there to be found.
void OpenBoxPanel::Awake() { animator = GetGameObject().GetComponent<engine::Animator>(); }

void OpenBoxPanel::Show(const std::string& id, const std::string& name, std::function<void()> onComplete) {
    auto& log = GetWorld().GetLog();
    log.Info("set");
    boxID = id;
    onOpenComplete = std::move(onComplete);
    if (auto* label = assignObjects.boxName.Get())
        if (auto* t = label->GetComponent<engine::Text>()) t->SetText(name);
    engine::GameObject* container = assignObjects.boxContainer.Get();
    Extension::ClearAllChilds(container);
    // Cleared because the code below may add no box; the later steps then find no animator and do
    // nothing, instead of reaching for the box just removed.
    box = nullptr;
    // The identifier comes from title data: it names a template, never a path.
    auto& res = GetWorld().GetResources();
    std::string path = id;
    // A slash is refused even in an otherwise acceptable relative path, because a template name
    // has no folders.
    const bool plain = engine::Resources::IsSafeRelativePath(id) && id.find('/') == std::string::npos;
    if (!plain) {
        log.Error("OpenBoxPanel: not a box name: " + id);
        path = kGenericBox;
    } else if (!res.HasTemplate(id)) {
        path = KindTemplate(id);
        if (path == kGenericBox) log.Warning("OpenBoxPanel: no box template " + id + "; the plain box is shown");
    }
    // The fallback is checked too: RegisterTemplates registers kGenericBox only if boxIDs lists
    // it. Without it the panel still comes in, with an empty container.
    if (res.HasTemplate(path)) box = Extension::AddChild(container, path, -1);
    // A box of a kind wears the picture of its own identifier.
    if (plain && path != id && path != kGenericBox)
        if (auto* icon = box.Get() ? Extension::GetChildByName(box.Get(), "Icon", true) : nullptr)
            if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(id + "_Icon");
    GetGameObject().SetActive(true);
    if (auto* a = animator.Get()) a->Play("OpenBoxPanel", -1, 0);
}

// Matches by case-sensitive substring, so "GunFragsBox_2" gives "GunFragsBoxModel". Show asks only
// after finding no template under the identifier itself.
const char* OpenBoxPanel::KindTemplate(const std::string& id) {
    // The longer kind first: a melee box's identifier also holds "WeaponFragsBox".
    if (id.find("SecondWeaponFragsBox") != std::string::npos) return kSecondWeaponBox;
    if (id.find("GunFragsBox") != std::string::npos) return kGunBox;
    if (id.find("GemstoneChest") != std::string::npos) return kGemstoneChest;
    return kGenericBox;
}

void OpenBoxPanel::PrepairToOpenBox() {
    GetWorld().GetLog().Info("PrepairToOpenBox");
    if (auto* a = AnimatorOf(box.Get())) a->Play("PrepairToOpenBox");
}

void OpenBoxPanel::OpenBox() {
    GetWorld().GetLog().Info("OpenBox");
    if (auto* a = AnimatorOf(box.Get())) a->Play("OpenBox");
    // The delay equals the length AddBoxStates gives the "OpenBox" state, so the callback comes as
    // that state ends. It is scheduled even when there is no box to animate.
    Invoke("OpenComplete", kOpenTime);
}

void OpenBoxPanel::OpenComplete() {
    GetWorld().GetLog().Info("OpenComplete");
    // The panel stays up after the callback; taking it down needs a separate call to Close.
    if (onOpenComplete) onOpenComplete();
}

void OpenBoxPanel::Close() {
    if (auto* a = animator.Get()) a->Play("CloseOpenBoxPanel");
}

void OpenBoxPanel::AddBoxStates(engine::GameObject& box) {
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    layer.AddState("PrepairToOpenBox", 1, true);
    layer.AddState("OpenBox", OpenBoxPanel::kOpenTime);
    auto* a = box.GetComponent<engine::Animator>();
    // An Animator the template already has is reused, so AnimatorOf finds the one that carries
    // these states.
    if (!a) a = box.AddComponent<engine::Animator>();
    a->SetController(ctl);
}

void OpenBoxPanel::RegisterTemplates(engine::Resources& resources, const std::vector<std::string>& boxIDs) {
    resources.RegisterTemplate("OpenBoxPanel", [](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        // The panel comes in, then its box gets ready to be opened; it goes away once out.
        auto& in = layer.AddState("OpenBoxPanel", 0.4f);
        in.effects.push_back(engine::anim::Show(""));
        // The event has to lie within the state's length: 0.35 against 0.4.
        in.events.push_back({0.35f, "PrepairToOpenBox", {}});
        layer.AddState("CloseOpenBoxPanel", 0.4f).effects.push_back(engine::anim::Hide(""));
        root.AddComponent<engine::Animator>()->SetController(ctl);
        engine::RectOf(root).Stretch();
        engine::GameObject* container = w.CreateObject("BoxContainer", &root.GetTransform());
        engine::RectOf(*container).SetSize({400, 400});
        engine::GameObject* name = w.CreateObject("BoxName", &root.GetTransform());
        engine::RectOf(*name).SetSize({600, 80});
        name->AddComponent<engine::Text>();
        // The box opens when the player taps it: the preparing state first, then the opening.
        engine::GameObject* tap = w.CreateObject("OpenButton", &root.GetTransform());
        engine::RectOf(*tap).SetSize({400, 400});
        // Alpha 0 keeps the tap area invisible while still giving the button a graphic to receive
        // taps.
        tap->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
        auto* panel = root.AddComponent<OpenBoxPanel>();
        tap->AddComponent<engine::Button>()->onClick.AddCall(&root, "OpenBox");
        panel->assignObjects.boxContainer = container;
        panel->assignObjects.boxName = name;
    });
    for (const auto& id : boxIDs)
        resources.RegisterTemplate(id, [](engine::GameObject& root) {
            engine::RectOf(root).SetSize({300, 300});
            root.AddComponent<engine::Image>();
            AddBoxStates(root);
        });
    // One box of each kind, tinted by kind, showing the opened box's own picture.
    struct Kind {
        const char* name;
        engine::Color color;
    };
    for (Kind k : {Kind{kGunBox, engine::Color(0.85f, 0.45f, 0.15f, 1)},
                   Kind{kSecondWeaponBox, engine::Color(0.3f, 0.5f, 0.9f, 1)},
                   Kind{kGemstoneChest, engine::Color(0.6f, 0.3f, 0.8f, 1)}})
        resources.RegisterTemplate(k.name, [color = k.color](engine::GameObject& root) {
            engine::RectOf(root).SetSize({300, 300});
            root.AddComponent<engine::Image>()->SetColor(color);
            // Show looks this child up by the name "Icon" to set the picture.
            engine::GameObject* icon = root.GetWorld().CreateObject("Icon", &root.GetTransform());
            engine::RectOf(*icon).SetSize({220, 220});
            icon->AddComponent<engine::Image>()->raycastTarget = false;
            AddBoxStates(root);
        });
}

}  // namespace game::rewards
