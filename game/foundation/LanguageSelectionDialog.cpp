/*
 * Runs the language list dialog and builds the templates for both language dialogs and the list
 * row. OnShowDialog remembers the language in use and Set fills the list, whose rows change the
 * language themselves when tapped. The dialog therefore only decides at the end whether that
 * change stays: OK sets keepChoice, and any close without it goes through RestoreLanguage. The
 * helpers at the top place the template parts.
 */
#include "game/foundation/LanguageSelectionDialog.h"

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LanguageDialog.h"
#include "game/foundation/LanguageItem.h"
#include "game/foundation/LoadScene.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

platform::Localization& Loc() { return engine::CurrentWorld().Service<platform::Localization>(); }

// Both anchors get the same point, so the child keeps its fixed size and sits at a fraction of its
// parent: {0.5, 0.5} is the centre.
engine::GameObject* UiChild(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return go;
}

engine::Text* AddText(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    auto* text = UiChild(parent, name, anchor, size)->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->alignment = engine::TextAnchor::MiddleCenter;
    return text;
}

engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& target, const char* name,
                              const char* label, engine::Vec2 anchor, const char* operation) {
    engine::GameObject* go = UiChild(parent, name, anchor, {240, 80});
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.55f, 0.9f, 1));
    // The click is bound by name, so the operation must be one that a component on the target
    // registers in its RegisterOps, spelled the same way.
    go->AddComponent<engine::Button>()->onClick.AddCall(&target, operation);
    engine::Text* text = AddText(*go, "Text", {0.5f, 0.5f}, {240, 80});
    text->GetGameObject().AddComponent<platform::Localize>()->SetTerm(label);  // a term
    return go;
}

// Builds the common ground of both dialogs, a dimming panel over the whole root with a box in the
// middle, and returns the box for the caller to fill.
engine::GameObject* Frame(engine::GameObject& root, engine::Vec2 size) {
    engine::RectOf(root).Stretch();
    engine::GameObject* panel = root.GetWorld().CreateObject("BlackPanel", &root.GetTransform());
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    engine::GameObject* main = UiChild(root, "Main", {0.5f, 0.5f}, size);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    return main;
}

}  // namespace

void LanguageSelectionDialog::RegisterOps(engine::OpRegistrar<LanguageSelectionDialog>& ops) {
    ops.Add("OKButtonOnClick", &LanguageSelectionDialog::OKButtonOnClick);
    ops.Add("CloseThis", &LanguageSelectionDialog::CloseThis);
}

void LanguageSelectionDialog::OnShowDialog() {
    keepChoice = false;
    // Taken before any row can be tapped, as this is the value that OK compares with and
    // RestoreLanguage returns to.
    languageBeforeChanged = Loc().CurrentLanguage();
    Set();
}

void LanguageSelectionDialog::Set() {
    engine::GameObject* root = listLanguageRoot.Get();
    if (!root) return;
    // The old rows go first, so showing the dialog again does not list the languages twice.
    Extension::ClearAllChilds(root);
    auto& loc = Loc();
    currentLanguageName = loc.CurrentLanguage();
    currentLanguageCode = loc.CurrentLanguageCode();
    std::vector<platform::Language> languages = loc.Languages();  // a copy: rows may change the table's state
    for (const platform::Language& language : languages) {
        engine::GameObject* row = Extension::AddChild(root, pf_languageItem, -1, nullptr);
        if (!row) break;  // no row template: the error is logged once by the loader
        if (LanguageItem* item = row->GetComponent<LanguageItem>()) item->Set(language.name, language.code);
    }
}

void LanguageSelectionDialog::OKButtonOnClick() {
    auto& loc = Loc();
    // Compares with the language at opening, not with the last tap: going from English to French
    // and back to English counts as no change and needs no reload.
    if (loc.CurrentLanguage() == languageBeforeChanged) {
        Close();
        return;
    }
    // Must be set before the dialog closes, or OnCloseComplete would undo the choice.
    keepChoice = true;
    // Rebuilding the menu puts every screen in the new language. Elsewhere (the login scene)
    // a reload would skip the scene's own chain, so the choice is kept and the dialog closes.
    if (GetWorld().Scenes().ActiveName() == "Menu") LoadScene::Load("Menu", "", "", "", nullptr, 0.5f, true);
    else Close();
}

void LanguageSelectionDialog::CloseThis() {
    // OnCloseComplete calls this again later, but by then the current language equals the
    // remembered one and nothing happens.
    RestoreLanguage();
    Close();
}

void LanguageSelectionDialog::RestoreLanguage() {
    auto& loc = Loc();
    // Does nothing if no language was remembered, if it is already current, or if the table does
    // not have it.
    if (!languageBeforeChanged.empty() && loc.CurrentLanguage() != languageBeforeChanged &&
        loc.HasLanguage(languageBeforeChanged, false))
        loc.SetCurrentLanguage(languageBeforeChanged);
}

void LanguageSelectionDialog::OnCloseComplete() {
    // Closed some other way than OK (close all, back): the old language comes back, so the
    // screens never mix two languages.
    if (!keepChoice) RestoreLanguage();
    // Cleared only after the test above, so the choice of one showing does not carry over to the
    // next.
    keepChoice = false;
    DialogController::OnCloseComplete();
}

// ---- templates ----

void RegisterLanguageTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(LanguageDialog::kTemplate, [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<LanguageDialog>();
        dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
        engine::GameObject* main = Frame(root, {700, 420});
        AddText(*main, "Title", {0.5f, 0.85f}, {640, 70})->GetGameObject().AddComponent<platform::Localize>()->SetTerm("Language");
        engine::GameObject* drop = UiChild(*main, "Dropdown", {0.5f, 0.55f}, {500, 80});
        // Dark box under the light caption: the chosen language must be readable closed too.
        drop->AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.21f, 0.27f, 1));
        auto* dropdown = drop->AddComponent<engine::Dropdown>();
        dropdown->captionText = AddText(*drop, "Label", {0.5f, 0.5f}, {480, 80});
        std::vector<std::string> names;
        // SubmitLanguage looks up the option text as a language name, so the options must be the
        // table's names and not translated captions. The list is read when the template function
        // runs.
        for (const auto& l : root.GetWorld().Service<platform::Localization>().Languages()) names.push_back(l.name);
        dropdown->AddOptions(names);
        dialog->dropdownLanguage = dropdown;
        // The root is the click target because it carries the LanguageDialog that registers the
        // operation.
        AddButton(*main, root, "OKButton", "OK", {0.5f, 0.18f}, "SubmitLanguage");
    });

    resources.RegisterTemplate(LanguageSelectionDialog::kTemplate, [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<LanguageSelectionDialog>();
        engine::GameObject* main = Frame(root, {900, 900});
        engine::GameObject* list = UiChild(*main, "ListLanguageRoot", {0.5f, 0.55f}, {820, 640});
        auto* grid = list->AddComponent<engine::GridLayoutGroup>();
        // Three columns of 260 take 780 of the list's 820 units. The cell size repeats the size of
        // the row template below, so change both together.
        grid->cellSize = {260, 90};
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        dialog->listLanguageRoot = list;
        // The two buttons stand 0.4 of 900, or 360 units, apart. With a width of 240 each, that
        // leaves a gap of 120.
        AddButton(*main, root, "OKButton", "OK", {0.3f, 0.08f}, "OKButtonOnClick");
        AddButton(*main, root, "CloseButton", "Close", {0.7f, 0.08f}, "CloseThis");
    });

    // The name is the default of pf_languageItem, by which Set asks for its rows.
    resources.RegisterTemplate("LanguageItem", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({260, 90});
        auto* item = root.AddComponent<LanguageItem>();
        // Needed for a tap to have an effect: LanguageItem::Set hands it the name and OnClick
        // applies the language through it.
        root.AddComponent<platform::SetLanguage>();
        root.AddComponent<engine::Image>();
        auto* button = root.AddComponent<engine::Button>();
        button->onClick.AddCall(&root, "OnClick");
        item->assignObjects.flag = UiChild(root, "Flag", {0.15f, 0.5f}, {60, 40})->AddComponent<engine::Image>();
        item->assignObjects.name = AddText(root, "Name", {0.6f, 0.5f}, {160, 80});
        // The tick is an object of its own, so that Set can show or hide it without touching the
        // rest of the row.
        item->assignObjects.tickIcon = UiChild(root, "Tick", {0.92f, 0.5f}, {30, 30});
        item->assignObjects.tickIcon->AddComponent<engine::Image>();
    });
}

}  // namespace game
