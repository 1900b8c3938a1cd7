/*
 * Builds the settings dialog in code and registers the builder as the template "SettingsDialog".
 * The builder puts the SettingsDialog component on the root, lays out labels, switches, the
 * language dropdown and buttons on a centred panel, and stores in assignObjects the widgets whose
 * state the dialog changes. Buttons reach the dialog through operation names on the root, while
 * the dropdown uses a listener. The widgets get their actual state later, from SettingsDialog::Set
 * when the dialog is shown.
 */
#include "game/menu/SettingsSetup.h"

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/menu/SettingsDialog.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

// Some colours are shared: kOff also paints the close button, kLinked both linked buttons, and
// kDanger log out as well as quit.
const engine::Color kPanel(0.12f, 0.14f, 0.2f, 1);
const engine::Color kButton(0.2f, 0.55f, 0.9f, 1);
const engine::Color kOn(0.18f, 0.62f, 0.3f, 1);
const engine::Color kOff(0.45f, 0.45f, 0.5f, 1);
const engine::Color kFacebook(0.23f, 0.35f, 0.6f, 1);
const engine::Color kGoogle(0.8f, 0.27f, 0.22f, 1);
const engine::Color kLinked(0.18f, 0.45f, 0.3f, 1);
const engine::Color kDanger(0.75f, 0.25f, 0.2f, 1);

// Both anchors are the same point, a fraction of the parent, so the child keeps its fixed size
// when the parent's size changes. In the 980 by 660 panel, {0.5, 0.93} lies at 490 and 613.8.
engine::GameObject* UiChild(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return go;
}

engine::Text* Label(engine::GameObject& parent, const char* name, const char* term, engine::Vec2 anchor,
                    engine::Vec2 size, int fontSize = 28) {
    auto* text = UiChild(parent, name, anchor, size)->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // A null term adds no Localize. The dropdown's caption needs that, since its text is a
    // language name set by code and not a translated term.
    if (term) text->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

// A button calling `operation` on the dialog, with a localised caption.
engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& dialog, const char* name,
                              const char* term, engine::Vec2 anchor, engine::Vec2 size, engine::Color color,
                              const char* operation) {
    engine::GameObject* go = UiChild(parent, name, anchor, size);
    go->AddComponent<engine::Image>()->SetColor(color);
    // The operation is looked up by name on the dialog's root object, so the text must match a
    // registered operation.
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, operation);
    Label(*go, "Text", term, {0.5f, 0.5f}, size);
    return go;
}

// A switch: one button whose two faces, "On" and "Off", the dialog shows one at a time.
engine::GameObject* AddSwitch(engine::GameObject& parent, engine::GameObject& dialog, const char* name,
                              engine::Vec2 anchor, const char* operation, engine::Ref<engine::GameObject>& onFace,
                              engine::Ref<engine::GameObject>& offFace) {
    const engine::Vec2 size{180, 64};
    engine::GameObject* go = UiChild(parent, name, anchor, size);
    // Fully transparent, so just the face shown on top of it is seen.
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, operation);
    const std::pair<const char*, engine::Color> faces[] = {{"On", kOn}, {"Off", kOff}};
    // Both faces are built at the same place with the same size. They are handed back through
    // onFace and offFace, and SetMusicSound then leaves one of them active.
    for (auto [face, color] : faces) {
        engine::GameObject* f = UiChild(*go, face, {0.5f, 0.5f}, size);
        f->AddComponent<engine::Image>()->SetColor(color);
        // Wrapping one side in std::string compares the characters; two plain char pointers would
        // compare addresses.
        Label(*f, "Text", face == std::string("On") ? "Settings/On" : "Settings/Off", {0.5f, 0.5f}, size);
        (face == std::string("On") ? onFace : offFace) = f;
    }
    return go;
}

// The root carries both the dialog component and its animator, and it is also the target given to
// every button below.
void BuildSettingsDialog(engine::GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
    auto* dialog = root.AddComponent<SettingsDialog>();
    // Names the same animation type as the animator added above; change the two together.
    dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
    SettingsDialog::AssignObjects& a = dialog->assignObjects;

    engine::RectOf(root).Stretch();
    engine::GameObject* black = root.GetWorld().CreateObject("BlackPanel", &root.GetTransform());
    engine::RectOf(*black).Stretch();
    // Stretched over the whole root at 0.7 opacity, so what lies behind the dialog is darkened but
    // still visible.
    black->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    engine::GameObject* main = UiChild(root, "Main", {0.5f, 0.5f}, {980, 660});
    main->AddComponent<engine::Image>()->SetColor(kPanel);

    Label(*main, "Title", "Settings/Title", {0.5f, 0.93f}, {600, 70}, 40);
    AddButton(*main, root, "CloseButton", "Close", {0.9f, 0.93f}, {150, 60}, kOff, "Close");

    Label(*main, "MusicLabel", "Settings/Music", {0.14f, 0.78f}, {200, 64});
    AddSwitch(*main, root, "MusicButton", {0.35f, 0.78f}, "ToggleMusic", a.musicOnIcon, a.musicOffIcon);
    Label(*main, "SoundLabel", "Settings/Sound", {0.6f, 0.78f}, {200, 64});
    AddSwitch(*main, root, "SoundButton", {0.8f, 0.78f}, "ToggleSound", a.soundOnIcon, a.soundOffIcon);

    Label(*main, "LanguageLabel", "Language", {0.14f, 0.62f}, {200, 64});
    engine::GameObject* drop = UiChild(*main, "LanguageDropdown", {0.57f, 0.62f}, {560, 64});
    // Dark box under the light caption: the chosen language reads closed too.
    drop->AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.21f, 0.27f, 1));
    auto* dropdown = drop->AddComponent<engine::Dropdown>();
    // Stored on the dropdown because SetLanguage writes to this caption directly when the current
    // language is not among the options.
    dropdown->captionText = Label(*drop, "Label", nullptr, {0.5f, 0.5f}, {540, 64});
    std::vector<std::string> names;
    // The options are the plain language names, since SetLanguage compares them with the current
    // language and LanguageSelect passes them back to the localisation. The list is read once,
    // when the dialog is built.
    for (const auto& l : root.GetWorld().Service<platform::Localization>().Languages()) names.push_back(l.name);
    dropdown->AddOptions(names);
    engine::Ref<SettingsDialog> self(dialog);
    // The index passed in is ignored, because LanguageSelect reads the dropdown's value itself.
    // The Ref keeps a late event from reaching a destroyed dialog.
    dropdown->onValueChanged.AddListener([self](int) {
        if (SettingsDialog* d = self.Get()) d->LanguageSelect();
    });
    a.languageDropdown = dropdown;

    // Room for the longest caption ("Mit Facebook verknüpfen").
    const engine::Vec2 link{390, 64};
    // The two Facebook buttons share one position, size and operation. SetFacebook shows the one
    // that fits the link state, so a change of layout has to be made to both.
    a.facebookNotConnectButton = AddButton(*main, root, "FacebookNotConnectButton", "Settings/LinkFacebook",
                                           {0.28f, 0.45f}, link, kFacebook, "FacebookButton");
    a.facebookConnectedButton = AddButton(*main, root, "FacebookConnectedButton", "Settings/FacebookLinked",
                                          {0.28f, 0.45f}, link, kLinked, "FacebookButton");
    // The Google pair works the same way through SetGoogle.
    a.googleNotConnectButton = AddButton(*main, root, "GoogleNotConnectButton", "Settings/LinkGoogle",
                                         {0.72f, 0.45f}, link, kGoogle, "GoogleButton");
    a.googleConnectedButton = AddButton(*main, root, "GoogleConnectedButton", "Settings/GoogleLinked",
                                        {0.72f, 0.45f}, link, kLinked, "GoogleButton");

    const engine::Vec2 wide{300, 64};

    // Three of these fit in one row: the anchors are 0.3 of 980 apart, which is 294, so a width of
    // 260 leaves gaps of 34. The 300 of the buttons below would overlap here.
    const engine::Vec2 small{260, 64};
    AddButton(*main, root, "AboutButton", "Settings/About", {0.2f, 0.28f}, small, kButton, "AboutButton");
    AddButton(*main, root, "MoreGamesButton", "Settings/MoreGames", {0.5f, 0.28f}, small, kButton, "MoreGames");
    AddButton(*main, root, "RateButton", "Settings/Rate", {0.8f, 0.28f}, small, kButton, "Rating");
    AddButton(*main, root, "LogoutButton", "Settings/Logout", {0.3f, 0.1f}, wide, kDanger, "Logout");
    AddButton(*main, root, "QuitButton", "Settings/Quit", {0.7f, 0.1f}, wide, kDanger, "ExitGame");
}

}  // namespace

void SettingsSetup::Install(engine::World& world) {
    // The builder asks the Localization service for its languages when it runs, so they must be
    // loaded by then or the dropdown stays empty.
    world.GetResources().RegisterTemplate(SettingsDialog::kTemplate, BuildSettingsDialog);
}

}  // namespace game
