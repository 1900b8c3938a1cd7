/*
 * Builds and fills the dialog that tells the player about rewards, weapon frags, a gemstone or a
 * level gained. RegisterTemplates supplies the builders, which make a dialog with all its panels
 * hidden. ShowNew asks the framework for a fresh dialog and passes the rewards to Set, which
 * reveals the one panel matching the type, fills it and starts the framework's show, at once or
 * after a delay. The hooks in S() are read both when a dialog is built and when it is filled, and
 * reward rows stand in for those that are unset.
 */
#include "game/rewards/CongratulationDialog.h"

#include "engine/ui/Ui.h"
#include "platform/i18n/Localization.h"
#include "game/rewards/RewardDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/OpenBoxPanel.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/rewards/RewardItem.h"

namespace game::rewards {

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A missing object or one without a Text is passed over, so a panel can lack its label.
void SetTextOf(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}

void Hide(const engine::Ref<engine::GameObject>& go) {
    if (auto* g = go.Get()) g->SetActive(false);
}

engine::GameObject* UiChild(engine::GameObject& parent, const char* name) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    engine::RectOf(*go);
    return go;
}

// Returns the object rather than its Text, so that callers can add a Localize to it or keep it as
// a level label.
engine::GameObject* Label(engine::GameObject& parent, const char* name) {
    engine::GameObject* go = UiChild(parent, name);
    engine::RectOf(*go).SetSize({600, 80});
    auto* t = go->AddComponent<engine::Text>();
    t->fontSize = 40;
    t->alignment = engine::TextAnchor::MiddleCenter;
    return go;
}

// Makes the skeleton both dialogs share: a 70% black cover over the whole root and a fixed-size
// main box. Both start inactive, and the box is returned because the contents hang on it.
engine::GameObject* Frame(engine::GameObject& root) {
    engine::RectOf(root).Stretch();
    engine::GameObject* panel = UiChild(root, "BlackPanel");
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = UiChild(root, "Main");
    engine::RectOf(*main).SetSize({1000, 620});
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    return main;
}

// A close button whose click closes the dialog through the framework.
void CloseButton(engine::GameObject& main, engine::GameObject& dialog) {
    engine::GameObject* go = UiChild(main, "CloseButton");
    auto& rect = engine::RectOf(*go);
    // Both anchors are the same point, so the button keeps its own size and sits a tenth of the
    // way up the box.
    rect.SetAnchors({0.5f, 0.1f}, {0.5f, 0.1f});
    rect.SetSize({240, 80});
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.55f, 0.9f, 1));
    // The call is bound by name, so the compiler does not notice if the dialog's Close is renamed.
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, "Close");
    Label(*go, "Text")->AddComponent<platform::Localize>()->SetTerm("OK");
}

}  // namespace

// Set adds its reward rows from this template name, so it has to be in place before a list of
// rewards is shown.
void CongratulationDialog::OnAwake() { assignObjects.rewardPanel.rewardItem = kRowTemplate; }

// Matches parts of the first id only, case-sensitively. With ids "Coins" then "RifleFrags" the
// result is GotReward; in the opposite order it is GotWeaponFrags. An id containing both words
// counts as frags, because that test comes first.
CongratulationDialog::Type CongratulationDialog::TypeFor(const RewardDataController::RewardList& rewards) {
    if (rewards.empty()) return Type::GotReward;
    const std::string& id = rewards.front().RewardID;
    if (Has(id, "Frags")) return Type::GotWeaponFrags;
    if (Has(id, "Gemstone")) return Type::GotGemstone;
    return Type::GotReward;
}

// Hides all five panels before showing one, so a dialog that is set twice does not keep the
// earlier panel on screen.
void CongratulationDialog::Set(Type t, RewardDataController::RewardList list) {
    type = t;
    listReward = std::move(list);
    auto& a = assignObjects;
    for (auto* root : {&a.rewardPanel.root, &a.fragsPanel.root, &a.gemstonePanel.root, &a.levelUpPanel.root,
                       &a.vipLevelUpPanel.root})
        Hide(*root);
    // Played as soon as the dialog is filled, so a delayed dialog is heard before it is seen.
    AudioController::Instance()->PlaySound(kSound);
    auto show = [](const engine::Ref<engine::GameObject>& go) {
        if (auto* g = go.Get()) g->SetActive(true);
    };
    switch (type) {
        case Type::GotReward: {
            engine::GameObject* parent = a.rewardPanel.listRewardRoot.Get();
            // Rows of an earlier list are removed first; otherwise a second Set would add the new
            // ones behind them.
            Extension::ClearAllChilds(parent);
            show(a.rewardPanel.root);
            if (!parent) break;
            for (const auto& r : listReward) {
                engine::GameObject* row = Extension::AddChild(parent, a.rewardPanel.rewardItem, -1);
                if (auto* item = row ? row->GetComponent<RewardItem>() : nullptr) item->Set(r, false, true);
            }
            break;
        }
        case Type::LevelUp:
            show(a.levelUpPanel.root);
            // The level is read through a function that another owner supplies; while it is unset
            // the label shows 0.
            SetTextOf(a.levelUpPanel.level.Get(),
                      std::to_string(RewardDataController::S().owners.currentLevel
                                         ? RewardDataController::S().owners.currentLevel()
                                         : 0));
            break;
        case Type::VIPLevelUp:
            show(a.vipLevelUpPanel.root);
            SetTextOf(a.vipLevelUpPanel.level.Get(), std::to_string(S().currentVIPLevel ? S().currentVIPLevel() : 0));
            break;
        case Type::GotWeaponFrags: {
            show(a.fragsPanel.root);
            engine::GameObject* slot = a.fragsPanel.fragsIcon.Get();
            // With no reward to show, the panel stays up with its slot untouched.
            if (!slot || listReward.empty()) break;
            // The weapon menus show the frag item with its weapon and totals; the first reward
            // is what a frag box gave.
            if (S().showWeaponFrags) {
                // What the slot already holds, such as a reward row built before the hook was set,
                // is hidden rather than destroyed. This must come before the hook runs, or the
                // hook's own item would be hidden as well.
                for (engine::Transform* child : slot->GetTransform().Children()) child->GetGameObject().SetActive(false);
                S().showWeaponFrags(*slot, listReward.front());
            } else if (auto* item = slot->GetComponent<RewardItem>()) {
                item->Set(listReward.front(), false, true);
            }
            break;
        }
        case Type::GotGemstone: {
            show(a.gemstonePanel.root);
            engine::GameObject* widget = a.gemstonePanel.gemstoneInDetail.Get();
            // Once the show hook is set it alone owns the widget: the break is taken even for an
            // empty list, so the reward row below is not tried.
            if (auto& card = S().gemstoneCard; card.show) {
                if (widget && !listReward.empty()) card.show(*widget, listReward.front());
                break;
            }
            // Without the gemstone screens the detail widget shows the reward as a row does.
            if (auto* item = widget ? widget->GetComponent<RewardItem>() : nullptr)
                if (!listReward.empty()) item->Set(listReward.front(), false, true);
            break;
        }
    }
    // The delayed call can come after the dialog is gone, so it holds a reference and tests it
    // instead of keeping a raw pointer.
    engine::Ref<CongratulationDialog> self(this);
    auto run = [self] {
        // The base version is named explicitly because this class overrides ShowDialog with an
        // empty body; a plain call would show nothing.
        if (auto* me = self.Get()) me->DialogController::ShowDialog();
    };
    if (dialogOption.delayTimeToShow > 0)
        Extension::WaitAndDo(dialogOption.delayTimeToShow, run, this, true);
    else
        run();
}

CongratulationDialog* CongratulationDialog::ShowNew(Type t, RewardDataController::RewardList list,
                                                    std::function<void()> onClose) {
    auto* dialog = dynamic_cast<CongratulationDialog*>(DialogController::ShowNewCongratulationDialog());
    // The cast gives null both when the framework made no dialog and when it made one of another
    // class, so either case takes the fallback.
    if (!dialog) {
        engine::CurrentWorld().GetLog().Error("CongratulationDialog: no dialog to show the rewards in");
        // Posted instead of called, so the caller has its null result before the close action
        // runs.
        if (onClose) engine::CurrentWorld().Post(std::move(onClose));
        return nullptr;
    }
    dialog->Set(t, std::move(list));
    // Set only after the dialog is filled; with no delay the show has already started by then.
    dialog->onCloseComplete = std::move(onClose);
    return dialog;
}

void CongratulationDialog::RegisterTemplates(engine::Resources& resources) {
    OpenBoxPanel::RegisterTemplates(resources, {OpenBoxPanel::kGenericBox});
    // Both names get the same builder, so the two rows start out alike; the dialog itself uses the
    // one named by kRowTemplate.
    for (const char* rowName : {"RewardItem", kRowTemplate}) {
        resources.RegisterTemplate(rowName, [](engine::GameObject& root) {
            RewardItem::BuildRow(root, root.AddComponent<RewardItem>());
        });
    }
    resources.RegisterTemplate(kName, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* d = root.AddComponent<CongratulationDialog>();
        d->dialogOption.animationType = DialogOption::AnimationType::Scale;
        // Each congratulation is its own object, so a chained one never reuses a closed one.
        d->dialogOption.actionAfterClose = DialogOption::ActionAfterClose::Destroy;
        engine::GameObject* main = Frame(root);
        // Each panel covers the whole main box and starts hidden, so they lie on top of one
        // another and Set must reveal just one.
        auto panel = [&](const char* name, const char* title) {
            engine::GameObject* p = UiChild(*main, name);
            engine::RectOf(*p).Stretch();
            engine::GameObject* t = Label(*p, "Title");
            engine::RectOf(*t).SetAnchors({0.5f, 0.87f}, {0.5f, 0.87f});  // above the rewards, not across them
            t->AddComponent<platform::Localize>()->SetTerm(title);
            p->SetActive(false);
            return p;
        };
        auto& a = d->assignObjects;
        a.rewardPanel.root = panel("RewardPanel", "Congratulation/Rewards");
        engine::GameObject* list = UiChild(*a.rewardPanel.root.Get(), "ListReward");
        engine::RectOf(*list).SetSize({900, 200});
        // The layout group places the rows, so Set adds them without giving positions.
        auto* row = list->AddComponent<engine::HorizontalLayoutGroup>();
        row->childAlignment = engine::TextAnchor::MiddleCenter;
        row->spacing = 40;
        a.rewardPanel.listRewardRoot = list;
        a.fragsPanel.root = panel("FragsPanel", "Congratulation/Frags");
        engine::GameObject* frags = UiChild(*a.fragsPanel.root.Get(), "FragsIcon");
        // The hook is looked up when a dialog is built, not when the template is registered. The
        // RewardItem added here is the one Set looks for when no hook is set.
        if (!S().showWeaponFrags) RewardItem::BuildRow(*frags, frags->AddComponent<RewardItem>());
        a.fragsPanel.fragsIcon = frags;
        a.gemstonePanel.root = panel("GemstonePanel", "Congratulation/Gemstone");
        engine::GameObject* gem = UiChild(*a.gemstonePanel.root.Get(), "GemstoneInDetail");
        // Build is tested here and show in Set, so the two hooks belong together: without show,
        // Set looks for a RewardItem on the widget, and this function adds one only when build is
        // unset.
        if (const auto& build = S().gemstoneCard.build) build(*gem);
        else RewardItem::BuildRow(*gem, gem->AddComponent<RewardItem>());
        a.gemstonePanel.gemstoneInDetail = gem;
        a.levelUpPanel.root = panel("LevelUpPanel", "Congratulation/LevelUp");
        // Label puts a Text on the object itself, which is where Set looks when it writes the
        // number.
        a.levelUpPanel.level = Label(*a.levelUpPanel.root.Get(), "Level");
        a.vipLevelUpPanel.root = panel("VIPLevelUpPanel", "Congratulation/VIPLevelUp");
        a.vipLevelUpPanel.level = Label(*a.vipLevelUpPanel.root.Get(), "Level");
        // The button sits under the main box but gets the root, because the dialog component that
        // closes is on the root.
        CloseButton(*main, root);
    });
    resources.RegisterTemplate(OpenGiftPackDialog::kName, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* d = root.AddComponent<OpenGiftPackDialog>();
        d->dialogOption.animationType = DialogOption::AnimationType::Scale;
        // The pack opens when its object is made, so every pack needs a new object.
        d->dialogOption.actionAfterClose = DialogOption::ActionAfterClose::Destroy;
        engine::GameObject* main = Frame(root);
        engine::GameObject* pack = UiChild(*main, "GiftPack");
        engine::RectOf(*pack).SetSize({300, 300});
        pack->AddComponent<engine::Image>();
        // One object serves as both the animated pack and its icon, so moving or hiding it through
        // one reference affects the other.
        d->giftPackAnimation = pack;
        d->giftPackIcon = pack;
        engine::GameObject* effect = UiChild(*main, "OpenedEffect");
        effect->SetActive(false);
        d->openedEffect = effect;
    });
}

}  // namespace game::rewards
