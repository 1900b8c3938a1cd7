/*
 * Builds the battle, create and join dialogs and the two list rows in code, and registers each
 * builder as a named template. Small helpers place children, labels, buttons and input fields.
 * Each builder then adds its component to the root and stores the widgets in that component's
 * references. Buttons are bound by operation name to the root, so a name here must match one its
 * components register. Install does the registration for a world and also fills in the map scene
 * and login hooks if they are not set yet.
 */
#include "engine/Engine.h"
#include "game/rooms/MatchScreens.h"

#include "engine/map/MapScene.h"
#include "game/backend/UILoginController.h"
#include "game/rooms/PhotonNetworkManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "platform/i18n/Localization.h"
#include "game/rooms/CreateMatchDialog.h"
#include "game/rooms/GoToBattleDialog.h"
#include "game/rooms/JoinMatchDialog.h"
#include "game/rooms/ListGameModeItem.h"
#include "game/rooms/ListMapItem.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Both anchors are the same point, so the size is absolute and does not follow the parent. An
// anchor of {0.5, 0.93} in the 1200 by 680 panel lies at x = 600, y = 632.4, and the position is
// an offset from there.
GameObject* UiChild(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position = {0, 0}) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

engine::Text* Label(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, int fontSize, const char* text = "") {
    GameObject* go = UiChild(parent, name, anchor, size);
    auto* t = go->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    // Labels let clicks pass through; otherwise the text on a button would catch the press meant
    // for the button.
    t->raycastTarget = false;
    t->SetText(text);
    return t;
}

// A text that reads `term` in the player's language and follows a switch.
engine::Text* TermLabel(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, int fontSize, const char* term) {
    // The term key serves as the first text, until Localize puts the translation in its place.
    engine::Text* t = Label(parent, name, anchor, size, fontSize, term);
    t->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    return t;
}

// A button sending `operation` to `target` when clicked, with a label "Text".
GameObject* Button(GameObject& parent, GameObject& target, const char* name, const char* label, Vec2 anchor,
                   const char* operation, Vec2 size = {220, 76}, bool term = false) {
    GameObject* go = UiChild(parent, name, anchor, size);
    go->AddComponent<engine::Image>()->SetColor(Color(0.2f, 0.55f, 0.9f, 1));
    // The call is found by string when the click comes, so a misspelt operation is not caught by
    // the compiler.
    go->AddComponent<engine::Button>()->onClick.AddCall(&target, operation);
    engine::Text* t = Label(*go, "Text", {0.5f, 0.5f}, size, 28, label);
    // Replaces the fixed size passed above, so the label fills the button.
    engine::RectOf(t->GetGameObject()).Stretch();
    // With term set, the label is a key to translate; signs such as "<" and "X" are left as they
    // are.
    if (term) t->GetGameObject().AddComponent<platform::Localize>()->SetTerm(label);
    return go;
}

engine::InputField* Field(GameObject& parent, const char* name, Vec2 anchor, Vec2 size,
                          engine::InputField::ContentType type, const char* placeholder) {
    GameObject* go = UiChild(parent, name, anchor, size);
    auto* bg = go->AddComponent<engine::Image>();
    bg->SetColor(Color(1, 1, 1, 1));
    auto* field = go->AddComponent<engine::InputField>();
    field->contentType = type;
    // Gives the join form its way to the background, whose colour it changes for a refused number.
    field->targetGraphic = bg;
    // The field's own colour carries its state (the join form tints it), not a hover tint.
    field->transition = engine::Selectable::Transition::None;
    engine::Text* text = Label(*go, "Text", {0.5f, 0.5f}, size, 30);
    engine::RectOf(text->GetGameObject()).Stretch();
    text->SetColor(Color(0, 0, 0, 1));
    field->textComponent = text;
    engine::Text* hint = Label(*go, "Placeholder", {0.5f, 0.5f}, size, 30, placeholder);
    // Tests the first character, so an empty placeholder gets no Localize. The pointer itself must
    // not be null, as it is read here.
    if (*placeholder) hint->GetGameObject().AddComponent<platform::Localize>()->SetTerm(placeholder);
    engine::RectOf(hint->GetGameObject()).Stretch();
    hint->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    field->placeholder = hint;
    return field;
}

// The backdrop and the visible content every dialog has.
GameObject* Frame(GameObject& root, Vec2 size) {
    engine::RectOf(root).Stretch();
    GameObject* panel = root.GetWorld().CreateObject("BlackPanel", &root.GetTransform());
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(Color(0, 0, 0, 0.7f));
    // The backdrop and Main both start hidden, so a newly built dialog shows nothing until it is
    // opened.
    panel->SetActive(false);
    GameObject* main = UiChild(root, "Main", {0.5f, 0.5f}, size);
    main->AddComponent<engine::Image>()->SetColor(Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    return main;
}

// Builds the battle dialog. The component sits on the root while the widgets sit under Main, which
// is why buttons are children of Main but send their calls to the root.
void BattleDialog(GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::TopToCenter);
    auto* dialog = root.AddComponent<GoToBattleDialog>();
    GameObject* main = Frame(root, {1200, 680});
    TermLabel(*main, "Title", {0.5f, 0.93f}, {600, 60}, 40, "Battle/Title");

    GameObject* modes = UiChild(*main, "ListGameMode", {0.14f, 0.55f}, {250, 330});
    modes->AddComponent<engine::VerticalLayoutGroup>()->spacing = 10;
    dialog->listGameModeRoot = modes;

    // The strip slides under a fixed window; map i sits 300 units right of map i-1.
    GameObject* window = UiChild(*main, "ListMapWindow", {0.62f, 0.58f}, {880, 300});
    window->AddComponent<engine::Image>()->SetColor(Color(0.08f, 0.09f, 0.13f, 1));
    // Starts at the same constant from which the dialog's own grid position starts, so the two
    // agree before the first slide.
    GameObject* strip = UiChild(*window, "ListMap", {0, 0.5f}, {300, 240}, {GoToBattleDialog::kFirstListMapGridPositionX, 0});
    // A pivot of 1.5 lies outside the strip, 450 units from the left edge at a width of 300. With
    // the pivot at 592.56, the strip's left edge is 142.56 units inside the window.
    engine::RectOf(*strip).SetPivot({1.5f, 0.5f});
    // Card width 280 plus this gap of 20 gives the step of 300 in kMapSpacing. Change one of the
    // three and the slide no longer stops on a card.
    strip->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 20;
    dialog->listMapRoot = strip;
    Button(*main, root, "PrevMapButton", "<", {0.25f, 0.58f}, "PrevMap", {60, 120});
    Button(*main, root, "NextMapButton", ">", {0.98f, 0.58f}, "NextMap", {60, 120});

    GameObject* energy = UiChild(*main, "Energy", {0.14f, 0.14f}, {250, 70});
    Label(*energy, "Icon", {0.25f, 0.5f}, {60, 60}, 28, "E");
    dialog->txtEnergyRequire = Label(*energy, "EnergyRequire", {0.65f, 0.5f}, {140, 60}, 34);

    // The visible text doubles as the term key here, unlike the other two buttons with their
    // "Battle/" keys.
    Button(*main, root, "QuickMatchButton", "Quick Match", {0.42f, 0.14f}, "QuickMatchButtonOnClick", {260, 90}, true);
    Button(*main, root, "CreateMatchButton", "Battle/CreateMatch", {0.64f, 0.14f}, "CreateMatch", {260, 90}, true);
    Button(*main, root, "JoinMatchButton", "Battle/JoinMatch", {0.86f, 0.14f}, "JoinMatch", {260, 90}, true);
    Button(*main, root, "CloseButton", "X", {0.97f, 0.94f}, "Close", {60, 60});
}

void ModeRow(GameObject& root) {
    engine::RectOf(root).SetSize({240, 70});
    root.AddComponent<engine::Image>()->SetColor(Color(0.25f, 0.28f, 0.36f, 1));
    // The target is the row itself, where ListGameModeItem registers "OnClick".
    root.AddComponent<engine::Button>()->onClick.AddCall(&root, "OnClick");
    auto* item = root.AddComponent<ListGameModeItem>();
    GameObject* active = UiChild(root, "ActiveIcon", {0.5f, 0.5f}, {240, 70});
    engine::RectOf(*active).Stretch();
    auto* glow = active->AddComponent<engine::Image>();
    glow->SetColor(Color(1, 0.8f, 0.2f, 0.5f));
    // The glow covers the whole row, so it must not catch the clicks meant for the button beneath
    // it.
    glow->raycastTarget = false;
    // A new row starts unselected; SetSelected switches this object on and off.
    active->SetActive(false);
    item->activeIcon = active;
    item->gameModeName = Label(root, "Name", {0.5f, 0.5f}, {220, 60}, 22);
}

void MapRow(GameObject& root) {
    // The width is part of the strip's 300-unit step.
    engine::RectOf(root).SetSize({280, 220});
    auto* item = root.AddComponent<ListMapItem>();
    // One image on the root is both the map picture and the surface that takes the click.
    auto* picture = root.AddComponent<engine::Image>();
    root.AddComponent<engine::Button>()->onClick.AddCall(&root, "OnClick");
    item->image = picture;
    item->mapName = Label(root, "Name", {0.5f, 0.12f}, {260, 40}, 26);
    GameObject* tick = UiChild(root, "Tick", {0.9f, 0.88f}, {40, 40});
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->SetColor(Color(0.2f, 0.9f, 0.3f, 1));
    tickImage->raycastTarget = false;
    tick->SetActive(false);
    // The reference is to the image, and SetSelected goes from it to its object to show or hide
    // the tick.
    item->tickIcon = tickImage;
}

void CreateForm(GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
    auto* dialog = root.AddComponent<CreateMatchDialog>();
    // The same animation is named for the animator and in the dialog's options; keep the two
    // alike.
    dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
    GameObject* main = Frame(root, {900, 600});
    TermLabel(*main, "Title", {0.5f, 0.92f}, {600, 60}, 38, "CreateMatch/Title");
    dialog->assignObjects.gameMode = Label(*main, "GameMode", {0.5f, 0.8f}, {700, 50}, 30);
    dialog->assignObjects.map = Label(*main, "Map", {0.5f, 0.7f}, {700, 50}, 30);
    dialog->assignObjects.password =
        Field(*main, "Password", {0.5f, 0.55f}, {500, 70}, engine::InputField::ContentType::Password, "Battle/Password");
    auto* max = Field(*main, "MaxPlayers", {0.5f, 0.38f}, {160, 70}, engine::InputField::ContentType::IntegerNumber, "");
    // Runs when editing ends rather than at each key, so a half-typed number is not handled as the
    // final one.
    max->onEndEdit.AddCall(&root, "MaxPlayerInputChanged");
    dialog->assignObjects.maxPlayers = max;
    Button(*main, root, "MinusButton", "-", {0.3f, 0.38f}, "DescreaseMaxPlayers", {80, 70});
    Button(*main, root, "PlusButton", "+", {0.7f, 0.38f}, "IncreaseMaxPlayers", {80, 70});
    Button(*main, root, "CreateButton", "CreateMatch/Create", {0.5f, 0.15f}, "Create", {260, 86}, true);
    Button(*main, root, "CloseButton", "X", {0.96f, 0.93f}, "Close", {60, 60});
}

void JoinForm(GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
    auto* dialog = root.AddComponent<JoinMatchDialog>();
    dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
    GameObject* main = Frame(root, {900, 520});
    TermLabel(*main, "Title", {0.5f, 0.9f}, {600, 60}, 38, "JoinMatch/Title");
    // Standard content accepts blanks and letters too, so Join checks for a blank entry and
    // JoinMatch trims the ends.
    auto* id = Field(*main, "MatchID", {0.5f, 0.66f}, {500, 70}, engine::InputField::ContentType::Standard, "Match ID");
    // Runs on each change, so the refusal tint goes away as soon as the player starts correcting
    // the number.
    id->onValueChanged.AddCall(&root, "OnMatchIDInputTextChanged");
    dialog->assignObjects.matchID = id;
    dialog->assignObjects.password =
        Field(*main, "Password", {0.5f, 0.44f}, {500, 70}, engine::InputField::ContentType::Password, "Battle/Password");
    Button(*main, root, "JoinButton", "JoinMatch/Join", {0.5f, 0.16f}, "Join", {260, 86}, true);
    Button(*main, root, "CloseButton", "X", {0.96f, 0.92f}, "Close", {60, 60});
}

}  // namespace

// Dialogs are registered under kName and rows under kTemplate, so each name is defined once, in
// the component's class.
void MatchScreens::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(GoToBattleDialog::kName, BattleDialog);
    resources.RegisterTemplate(ListGameModeItem::kTemplate, ModeRow);
    resources.RegisterTemplate(ListMapItem::kTemplate, MapRow);
    resources.RegisterTemplate(CreateMatchDialog::kName, CreateForm);
    resources.RegisterTemplate(JoinMatchDialog::kName, JoinForm);
}

void MatchScreens::Install(engine::World& world) {
    RegisterTemplates(world.GetResources());
    // The maps that exist; a battle feature that registers a map with its own set-up keeps it.
    if (!world.Scenes().Has("Map_City")) world.Service<engine::MapScenes>().Register("Map_City");
    // A fresh login after a lost connection first leaves the room that connection was in.
    engine::World::Scope scope(world);
    // Fetched inside the scope opened above, so that world is the current one during the lookup.
    auto& login = UILoginController::S();
    // Hooks that are already set are kept, so a second Install changes nothing here. The lambdas
    // look up the network manager when they are called, not now, so it need not exist yet.
    if (!login.inRoom) login.inRoom = [] { return PhotonNetworkManager::Client().InRoom(); };
    if (!login.leaveRoom) login.leaveRoom = [] { PhotonNetworkManager::Instance()->LeaveRoom(); };
}

}  // namespace game
