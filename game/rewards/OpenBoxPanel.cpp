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
    box = nullptr;
    // The identifier comes from title data: it names a template, never a path.
    auto& res = GetWorld().GetResources();
    std::string path = id;
    if (!engine::Resources::IsSafeRelativePath(id) || id.find('/') != std::string::npos) {
        log.Error("OpenBoxPanel: not a box name: " + id);
        path = kGenericBox;
    } else if (!res.HasTemplate(id)) {
        log.Warning("OpenBoxPanel: no box template " + id + "; the plain box is shown");
        path = kGenericBox;
    }
    if (res.HasTemplate(path)) box = Extension::AddChild(container, path, -1);
    if (auto* a = animator.Get()) a->Play("OpenBoxPanel");
}

void OpenBoxPanel::PrepairToOpenBox() {
    GetWorld().GetLog().Info("PrepairToOpenBox");
    if (auto* a = AnimatorOf(box.Get())) a->Play("PrepairToOpenBox");
}

void OpenBoxPanel::OpenBox() {
    GetWorld().GetLog().Info("OpenBox");
    if (auto* a = AnimatorOf(box.Get())) a->Play("OpenBox");
    Invoke("OpenComplete", kOpenTime);
}

void OpenBoxPanel::OpenComplete() {
    GetWorld().GetLog().Info("OpenComplete");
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
    if (!a) a = box.AddComponent<engine::Animator>();
    a->SetController(ctl);
}

void OpenBoxPanel::RegisterTemplates(engine::Resources& resources, const std::vector<std::string>& boxIDs) {
    resources.RegisterTemplate("OpenBoxPanel", [](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        layer.AddState("OpenBoxPanel", 0.4f);
        layer.AddState("CloseOpenBoxPanel", 0.4f);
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
}

}  // namespace game::rewards
