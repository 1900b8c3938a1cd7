// The level selection dialog and its level button, built in code.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"
#include "platform/i18n/Localization.h"

namespace game::zombie {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Base of the other helpers: makes a named child with a size and an anchored position. The name
// matters where an object is looked up later, as BuildDialog does with "Text".
GameObject* Ui(GameObject& parent, const std::string& name, Vec2 size, Vec2 position = {0, 0}) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

engine::Text* Label(GameObject& parent, const std::string& name, int fontSize, Vec2 size, Vec2 position,
                    const std::string& term = "") {
    GameObject* go = Ui(parent, name, size, position);
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // Labels ignore raycasts so that a click on the text reaches the button beneath it.
    text->raycastTarget = false;
    // Without a term no Localize component is added, and the text is left for code to fill.
    if (!term.empty()) go->AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

GameObject* Owner(engine::Component* c) { return &c->GetGameObject(); }

engine::Image* Picture(GameObject& parent, const std::string& name, Vec2 size, Vec2 position, Color color) {
    auto* image = Ui(parent, name, size, position)->AddComponent<engine::Image>();
    image->SetColor(color);
    return image;
}

// The click calls the named operation on target, not on the button itself; the dialog's buttons
// pass its root, where the dialog component sits.
GameObject* Button(GameObject& parent, GameObject& target, const std::string& name, const std::string& term,
                   const std::string& operation, Vec2 size, Vec2 position, Color color = Color(0.2f, 0.55f, 0.9f, 1)) {
    GameObject* go = Ui(parent, name, size, position);
    go->AddComponent<engine::Image>()->SetColor(color);
    go->AddComponent<engine::Button>()->onClick.AddCall(&target, operation);
    // "X" is shown as it stands: an empty term is passed on, so no localization is attached that
    // would treat it as a key.
    engine::Text* text = Label(*go, "Text", 26, size, {0, 0}, term == "X" ? "" : term);
    if (term == "X") text->SetText("X");
    return go;
}

void BuildLevelButton(GameObject& root) {
    engine::RectOf(root).SetSize({300, 84});
    auto* button = root.AddComponent<ZombieLevelSelectionButton>();
    auto& a = button->assignObjects;
    // The border is 312 by 96 around a 300 by 84 background, which leaves a rim of 6 on each side
    // when it is switched on.
    a.borderSelected = Owner(Picture(root, "BorderSelected", {312, 96}, {0, 0}, Color(1, 0.8f, 0.2f, 1)));
    a.bg = Picture(root, "BG", {300, 84}, {0, 0}, Color(0.25f, 0.3f, 0.25f, 1));
    // The root carries both the button and the ZombieLevelSelectionButton component, so the call
    // finds the OnClick that RegisterOps adds.
    root.AddComponent<engine::Button>()->onClick.AddCall(&root, "OnClick");
    a.levelName = Label(root, "LevelName", 26, {290, 70}, {0, 0});
}

// Builds the widget tree and stores in assignObjects the widgets that ZombieMatchSelectionDialog
// changes at run time. The dialog skips an empty reference, so one forgotten here shows up as a
// widget that never updates, not as an error.
void BuildDialog(GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
    auto* dialog = root.AddComponent<ZombieMatchSelectionDialog>();
    dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
    engine::RectOf(root).Stretch();
    GameObject* panel = Ui(root, "BlackPanel", {100, 100});
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    GameObject* main = Ui(root, "Main", {1120, 640});
    main->AddComponent<engine::Image>()->SetColor(Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    auto& a = dialog->assignObjects;

    Label(*main, "Title", 38, {700, 60}, {0, 280}, "ZombieMatchSelection/Title");
    Button(*main, root, "CloseButton", "X", "Close", {70, 70}, {515, 275}, Color(0.8f, 0.25f, 0.25f, 1));

    GameObject* grid = Ui(*main, "LevelGrid", {320, 500}, {-380, -30});
    auto* layout = grid->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 16;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    a.levelSelectionButtonGrid = grid;

    GameObject* detail = Ui(*main, "LevelDetail", {720, 520}, {160, -30});
    // The picture spans 40 to 260 vertically (150 plus or minus 110), so the level name at 200 and
    // the difficulty at 150 lie within it, while the time label ends at 38, just below.
    a.levelDetail.levelBG = Picture(*detail, "LevelBG", {720, 220}, {0, 150}, Color(0.2f, 0.35f, 0.2f, 1));
    a.levelDetail.levelName = Label(*detail, "LevelName", 34, {700, 50}, {0, 200});
    a.levelDetail.currentDifficult = Label(*detail, "CurrentDifficult", 28, {700, 40}, {0, 150});
    Label(*detail, "MaxTimeLabel", 20, {200, 36}, {-250, 20}, "ZombieMatchSelection/MaxTime");
    a.levelDetail.maxTime = Label(*detail, "MaxTime", 26, {140, 36}, {-100, 20});
    a.levelDetail.rewardGrid = Ui(*detail, "RewardGrid", {360, 60}, {170, 20});
    a.levelDetail.rewardGrid->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 8;

    // The three arrays run in step and in the order of DifficultMode: SelectEasy, SelectNormal and
    // SelectHard pass 0, 1 and 2, and the dialog uses that value as an index into
    // difficultModeButtons.
    const char* names[] = {"Easy", "Normal", "Hard"};
    const char* ops[] = {"SelectEasy", "SelectNormal", "SelectHard"};
    const Color colors[] = {Color(0.4f, 0.9f, 0.4f, 1), Color(1, 0.8f, 0.3f, 1), Color(1, 0.35f, 0.3f, 1)};
    GameObject* modes = Ui(*detail, "DifficultModes", {720, 80}, {0, -60});
    for (int i = 0; i < 3; ++i) {
        // The offsets come out as -230, 0 and 230; with a width of 200 that leaves gaps of 30. The
        // term is empty because the caption is the separate Title label, whose colour the dialog
        // copies.
        GameObject* b = Button(*modes, root, names[i], "", ops[i], {200, 64}, {float(i - 1) * 230, 0},
                               Color(0.22f, 0.24f, 0.3f, 1));
        ZombieMatchSelectionDialog::AssignObjects::DifficultModeButton entry;
        entry.button = b;
        entry.activeIcon = Owner(Picture(*b, "ActiveIcon", {200, 6}, {0, -36}, colors[i]));
        engine::Text* title = Label(*b, "Title", 26, {190, 56}, {0, 0}, names[i]);
        title->SetColor(colors[i]);
        entry.title = title;
        GameObject* lock = Owner(Picture(*b, "LockIcon", {28, 28}, {80, 18}, Color(0.6f, 0.6f, 0.6f, 1)));
        Label(*lock, "Text", 18, {28, 28}, {0, 0})->SetText("L");
        entry.lockIcon = lock;
        a.difficultModeButtons.push_back(entry);
    }

    // Shares its place and size with LockedNotice below; SetLevelDetail shows one or the other, or
    // neither when the difficulty has no record.
    GameObject* buttons = Ui(*detail, "Buttons", {720, 120}, {0, -190});
    a.buttons = buttons;
    GameObject* solo = Button(*buttons, root, "SoloButton", "ZombieMatchSelection/Solo", "GoToSolo", {300, 90}, {-170, 0});
    a.energyRequireForSOLO = Label(*solo, "EnergyRequireForSOLO", 22, {280, 30}, {0, -24});
    GameObject* team =
        Button(*buttons, root, "TeamButton", "ZombieMatchSelection/Team", "GoToFindTeam", {300, 90}, {170, 0});
    a.energyRequireForTeam = Label(*team, "EnergyRequireForTeam", 22, {280, 30}, {0, -24});
    // The label moves up to make room for the energy cost.
    for (GameObject* b : {solo, team})
        if (engine::Transform* t = b->GetTransform().Find("Text")) engine::RectOf(t->GetGameObject()).SetAnchoredPosition({0, 14});

    GameObject* locked = Ui(*detail, "LockedNotice", {720, 120}, {0, -190});
    Label(*locked, "Text", 28, {500, 50}, {-60, 0}, "ZombieMatchSelection/UnlockAtLevel");
    // Must remain a direct child of LockedNotice, because SetLevelDetail reaches the notice
    // through this text's parent.
    a.unlockAtLevel = Label(*locked, "UnlockAtLevel", 32, {120, 50}, {220, 0});
    locked->SetActive(false);
}

}  // namespace

void ZombieMatchSelectionDialog::RegisterTemplates(engine::Resources& resources) {
    // SetListSelectionButton creates its buttons by this template name, so the registration has to
    // come before the dialog is filled.
    resources.RegisterTemplate(ZombieLevelSelectionButton::kTemplate, BuildLevelButton);
    resources.RegisterTemplate(kTemplate, BuildDialog);
}

}  // namespace game::zombie
