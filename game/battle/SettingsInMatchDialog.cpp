/*
 * Builds the in-match settings dialog in code and fills it from the running match. BuildDialog is
 * registered as a template and stores the labels and switch faces that change in assignObjects;
 * Set fills them when the dialog is shown, picking one of two info panels by game mode. Clicks
 * reach the component by operation name, so the names given to the builders have to match those
 * added in RegisterOps. The switches keep no state of their own: a toggle changes AudioController
 * and SetMusicSound repaints from it. Quitting goes through a question whose "Yes" leaves the room
 * and loads the menu.
 */
#include "game/battle/SettingsInMatchDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/battle/MatchContext.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;

namespace {

const engine::Color kPanel(0.12f, 0.14f, 0.2f, 1);
const engine::Color kButton(0.2f, 0.55f, 0.9f, 1);
const engine::Color kOn(0.18f, 0.62f, 0.3f, 1);
const engine::Color kOff(0.45f, 0.45f, 0.5f, 1);
const engine::Color kDanger(0.75f, 0.25f, 0.2f, 1);

// Both anchors are the same point, so the element keeps its given size and is placed by a fraction
// of its parent: {0.3, 0.17} in the 820 by 540 main panel lies 246 from the left and about 92 from
// the bottom.
GameObject* UiChild(GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return go;
}

// A null term makes a label without a Localize component. The dialog uses that for text Set writes
// at run time, such as the room name or the player count.
engine::Text* Label(GameObject& parent, const char* name, const char* term, engine::Vec2 anchor, engine::Vec2 size,
                    int fontSize = 28) {
    auto* text = UiChild(parent, name, anchor, size)->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->richText = false;  // room names come from players
    text->raycastTarget = false;
    if (term) text->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

// The click is bound by name on the dialog's root object, not on `parent`, because the root is
// what carries the SettingsInMatchDialog component.
GameObject* AddButton(GameObject& parent, GameObject& dialog, const char* name, const char* term, engine::Vec2 anchor,
                      engine::Vec2 size, engine::Color color, const char* operation) {
    GameObject* go = UiChild(parent, name, anchor, size);
    go->AddComponent<engine::Image>()->SetColor(color);
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, operation);
    Label(*go, "Text", term, {0.5f, 0.5f}, size);
    return go;
}

// Makes one button with two faces of the same size on top of each other. Both are left active and
// handed back through onFace and offFace; SetMusicSound later shows one and hides the other.
GameObject* AddSwitch(GameObject& parent, GameObject& dialog, const char* name, engine::Vec2 anchor,
                      const char* operation, engine::Ref<GameObject>& onFace, engine::Ref<GameObject>& offFace) {
    const engine::Vec2 size{180, 64};
    GameObject* go = UiChild(parent, name, anchor, size);
    // Fully clear, it gives the button a graphic of its own whichever face is active.
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, operation);
    // The pass with `on` true fills onFace and the other fills offFace.
    for (bool on : {true, false}) {
        GameObject* f = UiChild(*go, on ? "On" : "Off", {0.5f, 0.5f}, size);
        f->AddComponent<engine::Image>()->SetColor(on ? kOn : kOff);
        Label(*f, "Text", on ? "Settings/On" : "Settings/Off", {0.5f, 0.5f}, size);
        (on ? onFace : offFace) = f;
    }
    return go;
}

void BuildDialog(GameObject& root) {
    DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
    // The component is added before the widgets because its assignObjects takes the references as
    // they are made.
    auto* dialog = root.AddComponent<SettingsInMatchDialog>();
    dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
    auto& a = dialog->assignObjects;
    engine::RectOf(root).Stretch();
    GameObject* black = root.GetWorld().CreateObject("BlackPanel", &root.GetTransform());
    engine::RectOf(*black).Stretch();
    black->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    GameObject* main = UiChild(root, "Main", {0.5f, 0.5f}, {820, 540});
    main->AddComponent<engine::Image>()->SetColor(kPanel);
    Label(*main, "Title", "Settings/Title", {0.5f, 0.91f}, {600, 70}, 40);

    // The two info panels share one place in the dialog, so just one may be active at a time. The
    // zombie panel starts hidden and Set swaps them.
    GameObject* info = UiChild(*main, "MatchInfo", {0.5f, 0.72f}, {760, 90});
    a.matchInfo.root = info;
    a.matchInfo.matchID = Label(*info, "MatchID", nullptr, {0.2f, 0.5f}, {280, 40}, 24);
    a.matchInfo.gameMode = Label(*info, "GameMode", nullptr, {0.55f, 0.5f}, {260, 40}, 24);
    a.matchInfo.players = Label(*info, "Players", nullptr, {0.87f, 0.5f}, {160, 40}, 24);
    GameObject* zombie = UiChild(*main, "ZombieMatchInfo", {0.5f, 0.72f}, {760, 90});
    a.zombieMatchInfo.root = zombie;
    a.zombieMatchInfo.map = Label(*zombie, "Map", nullptr, {0.35f, 0.5f}, {400, 40}, 24);
    a.zombieMatchInfo.players = Label(*zombie, "Players", nullptr, {0.8f, 0.5f}, {200, 40}, 24);
    zombie->SetActive(false);

    Label(*main, "MusicLabel", "Settings/Music", {0.14f, 0.5f}, {200, 64});
    AddSwitch(*main, root, "MusicButton", {0.36f, 0.5f}, "ToggleMusic", a.musicOnIcon, a.musicOffIcon);
    Label(*main, "SoundLabel", "Settings/Sound", {0.6f, 0.5f}, {200, 64});
    AddSwitch(*main, root, "SoundButton", {0.82f, 0.5f}, "ToggleSound", a.soundOnIcon, a.soundOffIcon);
    AddButton(*main, root, "ResumeButton", "Settings/ResumeMatch", {0.3f, 0.17f}, {300, 70}, kButton, "ResumeMatch");
    AddButton(*main, root, "QuitButton", "Settings/QuitMatch", {0.7f, 0.17f}, {300, 70}, kDanger, "QuitMatch");
}

}  // namespace

void SettingsInMatchDialog::RegisterOps(engine::OpRegistrar<SettingsInMatchDialog>& ops) {
    ops.Add("ToggleMusic", &SettingsInMatchDialog::ToggleMusic);
    ops.Add("ToggleSound", &SettingsInMatchDialog::ToggleSound);
    ops.Add("QuitMatch", &SettingsInMatchDialog::QuitMatch);
    ops.Add("ResumeMatch", &SettingsInMatchDialog::ResumeMatch);
}

// Ties the builder to the name that UIMatchController::Setting passes to Show.
void SettingsInMatchDialog::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, BuildDialog);
}

// Runs on each showing, through OnShowDialog, so the facts are those of the moment the dialog
// opens.
void SettingsInMatchDialog::Set() {
    auto& a = assignObjects;
    switch (Master::S().currentGameMode) {
        case Master::GameMode::Classic: {
            if (GameObject* r = a.matchInfo.root.Get()) r->SetActive(true);
            if (GameObject* r = a.zombieMatchInfo.root.Get()) r->SetActive(false);
            const auto* room = platform::rooms::RoomsClient::Of(GetWorld()).CurrentRoom();
            if (engine::Text* t = a.matchInfo.matchID.Get()) t->SetText(room ? room->properties.Text("RoomName") : "");
            std::string mode;
            // The mode's name needs the room, the match data and a record for the room's mode. If
            // one is missing the string stays empty, which clears the label instead of leaving an
            // older name in it.
            if (room)
                if (auto* data = MatchDataController::Instance())
                    if (auto* record = data->GetGameModeBaseDataByID(room->properties.Text("GameMode")))
                        mode = GetWorld().Service<platform::Localization>().GetTerm("Gamemodes/" + record->Name);
            if (engine::Text* t = a.matchInfo.gameMode.Get()) t->SetText(mode);
            // Four listed fighters in a room with a MaxPlayers of 8 read "4/8". Without that
            // property, or without a room, the limit is "?", and without a match the count is 0.
            const MatchController* match = MatchController::Instance();
            const size_t count = match ? match->ListPlayer.size() : 0;
            const platform::rooms::Value* max = room ? room->properties.Find("MaxPlayers") : nullptr;
            if (engine::Text* t = a.matchInfo.players.Get())
                t->SetText(std::to_string(count) + "/" + (max ? platform::rooms::ToText(*max) : std::string("?")));
            break;
        }
        case Master::GameMode::Zombie:
            if (GameObject* r = a.matchInfo.root.Get()) r->SetActive(false);
            if (GameObject* r = a.zombieMatchInfo.root.Get()) r->SetActive(true);
            // With no current context both zombie labels keep the text they had.
            if (const MatchContext* match = MatchContext::Current()) {
                if (engine::Text* t = a.zombieMatchInfo.map.Get()) t->SetText(match->LevelName());
                if (engine::Text* t = a.zombieMatchInfo.players.Get()) t->SetText(std::to_string(match->LevelPlayers()));
            }
            break;
        default: break;
    }
    // Outside the switch, so the music and sound faces are right in modes that have no info panel
    // too.
    SetMusicSound();
}

void SettingsInMatchDialog::SetMusicSound() {
    auto* audio = AudioController::Instance();
    auto& a = assignObjects;
    if (GameObject* g = a.musicOnIcon.Get()) g->SetActive(audio->isBackgroundMusicOn);
    if (GameObject* g = a.musicOffIcon.Get()) g->SetActive(!audio->isBackgroundMusicOn);
    if (GameObject* g = a.soundOnIcon.Get()) g->SetActive(audio->isSoundOn);
    if (GameObject* g = a.soundOffIcon.Get()) g->SetActive(!audio->isSoundOn);
}

// The repaint comes after the toggle because SetMusicSound shows whatever the controller holds at
// that moment.
void SettingsInMatchDialog::ToggleMusic() {
    AudioController::Instance()->ToggleBackgroundMusic();
    SetMusicSound();
}

void SettingsInMatchDialog::ToggleSound() {
    AudioController::Instance()->ToggleSound();
    SetMusicSound();
}

// This only asks. The "Yes" callback captures nothing and LeaveMatch is static, so the answer does
// not depend on this dialog still existing.
void SettingsInMatchDialog::QuitMatch() {
    auto& l = GetWorld().Service<platform::Localization>();
    DialogController::ShowConfirmAlertDialog(l.GetTerm("AlertDialog/Quit match"), l.GetTerm("AlertDialog/Quit match content"), true,
                                             true, [] { LeaveMatch(); }, nullptr, "Yes", "No");
}

void SettingsInMatchDialog::LeaveMatch() {
    // An offline match runs in a local room too; the place is kept as inactive.
    auto& rooms = platform::rooms::RoomsClient::Of(engine::CurrentWorld());
    // With no current room the leave is skipped and the menu still loads.
    if (rooms.CurrentRoom()) rooms.LeaveRoom(true);
    LoadScene::Load("Menu", "", "", "", nullptr, 0.5f, true);
}

}  // namespace game
