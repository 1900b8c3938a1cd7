/*
 * Builds and drives the on-screen controls of the training map. Build creates the whole tree in
 * code under a given canvas and wires three buttons to this class; Start then fills the buff and
 * item rows. Button presses act on the fighter or the weapon panel and are reported to
 * TrainingController, which moves the lesson on. Item rows, alerts and gameplay elements are
 * handed to helpers shared with the battle match's HUD, so a change there shows up here too.
 */
#include "game/training/UITrainingController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/backend/UILoginController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/ButtonController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/MiniMap.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/UIMatchController.h"
#include "game/training/CharacterControllerInTraining.h"
#include "game/training/TrainingController.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;
using engine::Vec2;

namespace {

// The one anchor value fills both anchor arguments of ui::Box, and the offset counts from it with
// y upwards: anchor {1, 0} with offset {-440, 20} means 440 left of and 20 above the bottom right
// corner.
GameObject* Box(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at) {
    return ui::Box(parent, name, anchor, anchor, size, at);
}

engine::Text* Label(GameObject& parent, int size) {
    GameObject* go = engine::CurrentWorld().CreateObject("Text", &parent.GetTransform());
    engine::RectOf(*go).Stretch();
    return ui::Label(*go, size);
}

void Button(GameObject& parent, const char* name, const char* term, Vec2 anchor, Vec2 at, UITrainingController* hud,
            void (UITrainingController::*onClick)()) {
    GameObject* go = Box(parent, name, anchor, {190, 80}, at);
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.16f, 0.3f, 0.55f, 0.95f));
    Label(*go, 26)->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    // The listener holds a reference that can turn null, not a raw pointer, so a press that comes
    // after the HUD is gone does nothing.
    engine::Ref<UITrainingController> self(hud);
    go->AddComponent<ButtonController>()->onClick.AddListener([self, onClick] {
        if (UITrainingController* h = self.Get()) (h->*onClick)();
    });
}

}  // namespace

void UITrainingController::RegisterOps(engine::OpRegistrar<UITrainingController>& ops) {
    ops.Add("BackToMenu", &UITrainingController::BackToMenu);
    ops.Add("ChangeDefaultWeaponButtonOnClick", &UITrainingController::ChangeDefaultWeaponButtonOnClick);
    ops.Add("GunSelectionButtonOnClick", &UITrainingController::GunSelectionButtonOnClick);
    ops.Add("SecondWeaponSelectionButtonOnClick", &UITrainingController::SecondWeaponSelectionButtonOnClick);
}

UITrainingController* UITrainingController::Instance() {
    // Searched anew on every call and not cached, so the result follows scene changes. It is null
    // when the scene has no training HUD; callers have to check.
    return engine::CurrentWorld().FindObjectOfType<UITrainingController>();
}

// The gameplay root is made by the caller and only remembered here. It is where
// AddUIGameplayElement puts things such as the dummies' health bars.
UITrainingController* UITrainingController::Build(GameObject& canvas, engine::RectTransform& gameplayRoot) {
    engine::World& world = engine::CurrentWorld();
    GameObject* root = world.CreateObject("UITrainingController", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    auto* hud = root->AddComponent<UITrainingController>();
    AssignObjects& a = hud->assignObjects;
    a.uiGameplayRoot = &gameplayRoot;
    a.listItemRoot = Box(*root, "ListItemRoot", {0, 1}, {400, 60}, {20, -20});
    a.listItemInMatchRoot = Box(*root, "ListItemInMatchRoot", {0.5f, 0}, {420, 90}, {0, 20});
    auto* row = a.listItemInMatchRoot.Get()->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 10;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    auto* buffRow = a.listItemRoot.Get()->AddComponent<engine::HorizontalLayoutGroup>();
    buffRow->spacing = 4;
    buffRow->childAlignment = engine::TextAnchor::MiddleLeft;
    MiniMap::Build(*root, {1, 1}, 180, {-20, -120});

    GameObject* textAlert = Box(*root, "TextAlert", {0.5f, 1}, {480, 44}, {0, -70});
    textAlert->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.5f));
    Label(*textAlert, 24)->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
    a.textAlert = textAlert;
    // Hidden until ShowTextAlert needs it, otherwise an empty strip would show from the start.
    textAlert->SetActive(false);

    Button(*root, "ChangeWeaponButton", "Training/SwitchWeapon", {1, 0}, {-440, 20}, hud,
           &UITrainingController::ChangeDefaultWeaponButtonOnClick);
    // This button and the next share an anchor and a width of 190. Their offsets are 200 apart,
    // which leaves a gap of 10; a wider button needs new offsets.
    Button(*root, "GunSelectionButton", "Training/Guns", {1, 1}, {-220, -20}, hud,
           &UITrainingController::GunSelectionButtonOnClick);
    Button(*root, "SecondWeaponSelectionButton", "Training/Melee", {1, 1}, {-20, -20}, hud,
           &UITrainingController::SecondWeaponSelectionButtonOnClick);
    return hud;
}

void UITrainingController::Start() {
    SetListItems();
    SetListItemInMatch();
}

void UITrainingController::SetListItems() {
    if (GameObject* list = assignObjects.listItemRoot.Get()) UIMatchController::FillBuffIcons(*list);
}

void UITrainingController::SetListItemInMatch() {
    if (GameObject* bar = assignObjects.listItemInMatchRoot.Get()) ItemInMatchUI::FillBar(*bar);
}

void UITrainingController::ItemPickedUp(const std::string& itemID) {
    if (GameObject* bar = assignObjects.listItemInMatchRoot.Get()) ItemInMatchUI::PickedUp(*bar, itemID);
}

// Works on the training fighters found at the moment of the call, so call it once they exist, and
// again if one is added later.
void UITrainingController::SetMiniMap() {
    const int ownTeam = character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team;
    auto fighters = GetWorld().FindObjectsOfType<CharacterControllerInTraining>();
    miniMapTarget = fighters.empty() ? nullptr : fighters.front();
    // The first fighter found becomes the centre. With none, the map's centre is set to null so
    // that it does not keep following an old transform.
    if (MiniMap* map = MiniMap::Instance()) map->SetCentre(fighters.empty() ? nullptr : &fighters.front()->GetTransform());
    for (CharacterControllerInTraining* f : fighters)
        if (MiniMapMarker* marker = f->mapMarker.Get())
            marker->SetColor(f->data && f->data->Team == ownTeam ? GameContrants::Colors::Green
                                                                  : GameContrants::Colors::Red);
}

void UITrainingController::ShowTextAlert(const std::string& text) {
    ui::ShowTimedAlert(*this, assignObjects.textAlert.Get(), text, kTextAlertSeconds, textAlertHide);
}

std::string UITrainingController::TextAlertShown() const {
    return UIMatchController::AlertText(assignObjects.textAlert.Get());
}

// The target object is not used: the element is only created here, and whoever asked for it has to
// place it, as TrainingTargetController does in LateUpdate.
GameObject* UITrainingController::AddUIGameplayElement(const std::string& ui, GameObject&) {
    return UIMatchController::AddGameplayElement(assignObjects.uiGameplayRoot.Get(), ui, listUIGameplayElement);
}

void UITrainingController::BackToMenu() {
    auto& login = UILoginController::S();
    // Both hooks are optional, so each is tested before it is called. Training is normally played
    // outside a room; if there is one, it is left before the menu loads.
    if (login.leaveRoom && login.inRoom && login.inRoom()) login.leaveRoom();
    GetWorld().Scenes().Load("Menu");
}

void UITrainingController::ChangeDefaultWeaponButtonOnClick() {
    TrainingController* script = TrainingController::Instance();
    // The weapon is switched before the script hears of it, so the script's step starts with the
    // new weapon in hand. The script is told even if there is no fighter, which keeps the lesson
    // from stalling.
    if (CharacterControllerInMatch* own = script ? script->OwnFighter() : nullptr) own->ChangeDefaultWeapon();
    if (script) script->ChangedDefaultWeapon();
}

namespace {

// Shared by both weapon buttons, which differ only in the tab. Without a script nothing opens at
// all.
void OpenWeaponSelection(GameContrants::WeaponTypes tab) {
    TrainingController* script = TrainingController::Instance();
    if (!script) return;
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance()) {
        panel->Show(tab);
    } else {
        // A scene without the panel: the press counts as a choice of what is equipped.
        engine::CurrentWorld().GetLog().Warning("UITrainingController: no weapon selection panel in the scene");
        engine::Ref<TrainingController> self(script);
        // Stands in for closing the panel: after the same delay the script gets the
        // DoneWeaponSelection it waits for. The reference is checked again then, because the scene
        // may have been left in the meantime.
        Extension::WaitAndDo(
            WeaponSelectionDialog::kTrainingDoneDelay,
            [self] {
                if (TrainingController* t = self.Get()) t->DoneWeaponSelection();
            },
            script, true);
    }
    // Reached with or without a panel. The script hears of the press now and of the finished
    // choice only later, so the two steps keep their order.
    script->WeaponSelectionClicked();
}

}  // namespace

void UITrainingController::GunSelectionButtonOnClick() { OpenWeaponSelection(GameContrants::WeaponTypes::Gun); }

void UITrainingController::SecondWeaponSelectionButtonOnClick() {
    OpenWeaponSelection(GameContrants::WeaponTypes::SecondWeapon);
}

}  // namespace game
