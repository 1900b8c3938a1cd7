/*
 * Builds the match HUD in code and keeps it in step with the match. Build makes the tree under a
 * canvas and stores the parts that change in assignObjects; later calls reach them through those
 * references and skip a part that is gone. The clock, tallies, rows and buffs are pulled from
 * MatchController and CharacterDataController when their Set methods are called, so the HUD shows
 * the state at the last call. The respawn panel runs on two timers: Update fills the bar each
 * frame while a repeating call counts the seconds. Player rows have to be made by
 * FirstSetListPlayers before SetListPlayers has anything to refresh.
 */
#include "game/battle/UIMatchController.h"

#include <cctype>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/KilledEnemyAndDeadAlert.h"
#include "game/battle/HudClips.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/ListPlayerInGameMatchItem.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/SettingsInMatchDialog.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/UiParts.h"
#include "game/foundation/ButtonController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/MiniMap.h"
#include "platform/i18n/Localization.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using PlayerRole = MatchController::PlayerRole;
using GameMode = MatchController::GameMode;

namespace {

using ui::Box;
using ui::Label;

const character::CharacterDataController::CharacterDataInMatch& OwnRecord() {
    return character::CharacterDataController::Instance()->currentCharacterDataInMatch;
}

// The ID is compared before the team, because the player's own fighter is also on the own team and
// would otherwise come out as a Teammate. It reads f.data without a test, so callers check that
// first, as `add` in FirstSetListPlayers does.
PlayerRole RoleOf(const CharacterControllerInMatch& f) {
    const auto& own = OwnRecord();
    if (f.data->ID == own.ID) return PlayerRole::Me;
    return f.data->Team == own.Team ? PlayerRole::Teammate : PlayerRole::Enemy;
}

}  // namespace

void UIMatchController::RegisterOps(engine::OpRegistrar<UIMatchController>& ops) {
    // ShowRespawning starts and cancels the countdown by this name, so the two have to stay the
    // same.
    ops.Add("IntervalRespawning", &UIMatchController::IntervalRespawning);
    ops.Add("FirstSetListPlayers", &UIMatchController::FirstSetListPlayers);
    ops.Add("SetListPlayers", &UIMatchController::SetListPlayers);
    ops.Add("SetMatchStats", &UIMatchController::SetMatchStats);
    ops.Add("SetMiniMap", &UIMatchController::SetMiniMap);
    ops.Add("ChangeDefaultWeaponButtonOnClick", &UIMatchController::ChangeDefaultWeaponButtonOnClick);
    ops.Add("GunSelectionButtonOnClick", &UIMatchController::GunSelectionButtonOnClick);
    ops.Add("SecondWeaponSelectionButtonOnClick", &UIMatchController::SecondWeaponSelectionButtonOnClick);
    ops.Add("Setting", &UIMatchController::Setting);
    ops.Add("BackToMenu", &UIMatchController::BackToMenu);
    ops.Add("ChangeUICameraToScreenSpaceCamera", &UIMatchController::ChangeUICameraToScreenSpaceCamera);
}

// Searches the current world on each call instead of keeping a pointer, so nothing stale is left
// behind when the world's objects change.
UIMatchController* UIMatchController::Instance() { return engine::CurrentWorld().FindObjectOfType<UIMatchController>(); }

// Seconds are padded to two digits, minutes are not, and there is no hour part: 65 gives "1:05"
// and 3600 gives "60:00".
std::string UIMatchController::ClockText(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// `gameplayRoot` is a layer made elsewhere and only remembered here. AddUIGameplayElement puts its
// elements there, not under this HUD's own root.
UIMatchController* UIMatchController::Build(GameObject& canvas, engine::RectTransform& gameplayRoot) {
    engine::World& world = engine::CurrentWorld();
    GameObject* root = world.CreateObject("UIMatchController", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    auto* hud = root->AddComponent<UIMatchController>();
    AssignObjects& a = hud->assignObjects;
    a.uiGameplayRoot = &gameplayRoot;

    // The clock with the two tallies either side, top centre.
    GameObject* top = Box(*root, "MatchStats", {0.5f, 1}, {0.5f, 1}, {260, 48}, {0, -10});
    top->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.45f));
    GameObject* clock = Box(*top, "TimeRemaining", {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 44}, {0, 0});
    a.timeRemaining = Label(*clock, 28);
    // Stands until SetTimeRemaining finds a match; without one the clock keeps this text.
    a.timeRemaining->SetText("0:00");
    GameObject* left = Box(*top, "KilledCountLeft", {0, 0.5f}, {0, 0.5f}, {70, 44}, {6, 0});
    a.killedCountLeft = Label(*left, 26);
    a.killedCountLeft->SetColor(engine::Color(0.3f, 0.7f, 1, 1));
    GameObject* right = Box(*top, "KilledCountRight", {1, 0.5f}, {1, 0.5f}, {70, 44}, {-6, 0});
    a.killedCountRight = Label(*right, 26);
    a.killedCountRight->SetColor(engine::Color(1, 0.35f, 0.35f, 1));

    // The two columns of rows below the event feed's corner and in the upper right.
    a.listPlayerLeft = Box(*root, "ListPlayerLeft", {0, 1}, {0, 1}, {260, 300}, {20, -200});
    a.listPlayerRight = Box(*root, "ListPlayerRight", {1, 1}, {1, 1}, {260, 300}, {-20, -80});
    // The right column starts 80 below the top and is 300 tall, so it ends at 380, and the map is
    // offset 8 further. A change to the column's place or height has to be carried over here.
    MiniMap::Build(*root, {1, 1}, 130, {-20, -388});

    // The respawn panel, closed until the own fighter dies.
    GameObject* respawn = Box(*root, "RespawningRoot", {0.5f, 0.5f}, {0.5f, 0.5f}, {320, 70}, {0, 120});
    respawn->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    GameObject* barBack = Box(*respawn, "RespawningBarBack", {0.5f, 0}, {0.5f, 0}, {300, 14}, {0, 8});
    barBack->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.2f, 0.2f, 1));
    GameObject* bar = Box(*barBack, "RespawningBar", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 14}, {0, 0});
    a.respawningBar = bar->AddComponent<engine::Image>();
    // A filled image is drawn in proportion to its fill amount. That amount is also the only
    // record of how far the respawn wait has come, since Update reads it back and adds to it.
    a.respawningBar->type = engine::Image::Type::Filled;
    a.respawningBar->SetColor(engine::Color(0.95f, 0.75f, 0.2f, 1));
    a.respawningBar->SetFillAmount(0);
    GameObject* count = Box(*respawn, "RespawningRemainingTime", {0.5f, 1}, {0.5f, 1}, {300, 40}, {0, -4});
    a.respawningRemainingTime = Label(*count, 28);
    a.respawningRoot = respawn;
    respawn->SetActive(false);

    // An empty holder: the two kill alerts are made from templates and placed in it when they are
    // needed.
    GameObject* alerts = Box(*root, "KilledDeadAlertRoot", {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 110}, {0, -60});
    a.killedDeadAlertRoot = alerts;
    alerts->SetActive(false);

    GameObject* textAlert = Box(*root, "TextAlert", {0.5f, 1}, {0.5f, 1}, {480, 44}, {0, -70});
    textAlert->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.5f));
    GameObject* text = Box(*textAlert, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {470, 40}, {0, 0});
    Label(*text, 24)->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
    a.textAlert = textAlert;
    textAlert->SetActive(false);
    PowerUpButtonController::Build(*root);

    GameObject* over = Box(*root, "MatchOverAlert", {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 120}, {0, 60});
    over->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.65f));
    GameObject* overText = Box(*over, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 110}, {0, 0});
    Label(*overText, 56)->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
    overText->AddComponent<platform::Localize>()->SetTerm("Menu/MatchOver");
    // The clip is made with the same constant that ShowMatchOverAlert waits before hiding the
    // panel, so changing the constant keeps the animation and the hiding together.
    HudClips::AddAnimation(*over, HudClips::Banner(kMatchOverAlertClip, kMatchOverAlertSeconds, 0.3f, 0.3f));
    a.matchOverAlert = over;
    over->SetActive(false);

    GameObject* itemBar = Box(*root, "ListItemInMatchRoot", {0.5f, 0}, {0.5f, 0}, {520, 80}, {0, 16});
    auto* row = itemBar->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 10;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    a.listItemInMatchRoot = itemBar;

    // Under the clock: the match ID, then the buff items in use.
    GameObject* id = Box(*root, "MatchID", {0.5f, 1}, {0.5f, 1}, {260, 24}, {0, -60});
    a.matchID = Label(*id, 18);
    a.matchID->SetColor(engine::Color(1, 1, 1, 0.8f));
    GameObject* buffs = Box(*root, "ListItemRoot", {0.5f, 1}, {0.5f, 1}, {260, 40}, {0, -86});
    auto* buffRow = buffs->AddComponent<engine::HorizontalLayoutGroup>();
    buffRow->spacing = 4;
    buffRow->childAlignment = engine::TextAnchor::MiddleCenter;
    a.listItemRoot = buffs;

    // The weapon buttons beside the power-up button.
    auto weaponButton = [&](const char* name, const char* term, engine::Vec2 at, void (UIMatchController::*onClick)()) {
        GameObject* go = Box(*root, name, {1, 0}, {1, 0}, {96, 56}, at);
        go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.3f, 0.45f, 0.85f));
        // `hud` and `onClick` are captured by value because the click comes long after Build has
        // returned and its locals are gone. The raw `hud` pointer fits here since the button is a
        // descendant of the HUD's own object.
        go->AddComponent<ButtonController>()->onClick.AddListener([hud, onClick] { (hud->*onClick)(); });
        GameObject* caption = world.CreateObject("Text", &go->GetTransform());
        engine::RectOf(*caption).Stretch();
        Label(*caption, 20);
        caption->AddComponent<platform::Localize>()->SetTerm(term);
    };
    weaponButton("ChangeDefaultWeaponButton", "Menu/ChangeWeapon", {-136, 30}, &UIMatchController::ChangeDefaultWeaponButtonOnClick);
    weaponButton("GunSelectionButton", "Menu/Guns", {-30, 140}, &UIMatchController::GunSelectionButtonOnClick);
    weaponButton("SecondWeaponSelectionButton", "Menu/SecondWeapon", {-136, 140},
                 &UIMatchController::SecondWeaponSelectionButtonOnClick);
    // The settings button in the upper right corner.
    GameObject* settings = Box(*root, "SettingButton", {1, 1}, {1, 1}, {56, 56}, {-16, -12});
    settings->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.3f, 0.45f, 0.85f));
    settings->AddComponent<ButtonController>()->onClick.AddListener([hud] { hud->Setting(); });
    GameObject* gear = world.CreateObject("Text", &settings->GetTransform());
    engine::RectOf(*gear).Stretch();
    Label(*gear, 30);
    gear->AddComponent<platform::Localize>()->SetTerm("Menu/SettingsShort");
    return hud;
}

// Replaces the built-in placeholders with what is known at this point. The player rows, the map
// and the real kill counts are not touched; they wait for FirstSetListPlayers, SetMiniMap and
// SetMatchStats.
void UIMatchController::Start() {
    if (engine::Text* t = assignObjects.killedCountLeft.Get()) t->SetText("0");
    if (engine::Text* t = assignObjects.killedCountRight.Get()) t->SetText("0");
    SetTimeRemaining();
    SetListItems();
    SetListItemInMatch();
    std::string roomName;
    if (const auto* room = platform::rooms::RoomsClient::Of(GetWorld()).CurrentRoom())
        roomName = room->properties.Text("RoomName");
    // Outside a room this writes an empty text.
    if (engine::Text* t = assignObjects.matchID.Get()) t->SetText(roomName);
}

void UIMatchController::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kBuffIconTemplate, [](GameObject& root) {
        engine::RectOf(root).SetSize({40, 40});
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.4f));
        // FillBuffIcons finds this child by the name "Icon", so renaming it would leave the buffs
        // without a picture.
        GameObject* icon = root.GetWorld().CreateObject("Icon", &root.GetTransform());
        engine::RectOf(*icon).SetSize({36, 36});
        icon->AddComponent<engine::Image>()->raycastTarget = false;
    });
}

void UIMatchController::SetListItems() {
    if (GameObject* list = assignObjects.listItemRoot.Get()) FillBuffIcons(*list);
}

// Rebuilds the row from nothing on each call, so calling it twice gives no duplicates. The old
// icons go before the buffs are looked at, which means a player without a buff list ends with an
// empty row.
void UIMatchController::FillBuffIcons(GameObject& list) {
    engine::World& world = list.GetWorld();
    // Copied first, because destroying a child changes the parent's own list of children.
    const std::vector<engine::Transform*> children = list.GetTransform().Children();
    // Immediate, so that the old icons do not share the layout row with the new ones.
    for (engine::Transform* child : children) world.DestroyImmediate(&child->GetGameObject());
    const auto& buffs = OwnRecord().BuffItemsUsing;
    if (!buffs) return;
    for (const auto& buff : *buffs) {
        if (!buff) continue;
        GameObject* go = world.GetResources().Instantiate(kBuffIconTemplate, &list.GetTransform());
        if (!go) continue;
        go->SetName(buff->ID);
        // The 40 unit cell comes out at 36 and the 36 unit icon in it at 32.4.
        go->GetTransform().SetLocalScale(engine::Vec3(0.9f));
        if (engine::Transform* icon = go->GetTransform().Find("Icon"))
            if (auto* image = icon->GetGameObject().GetComponent<engine::Image>()) image->SetSprite(buff->ID + "_Icon");
    }
}

void UIMatchController::SetListItemInMatch() {
    if (GameObject* bar = assignObjects.listItemInMatchRoot.Get()) ItemInMatchUI::FillBar(*bar);
}

void UIMatchController::ItemPickedUp(const std::string& itemID) {
    if (GameObject* bar = assignObjects.listItemInMatchRoot.Get()) ItemInMatchUI::PickedUp(*bar, itemID);
}

// Gives 0 when there is no match data, which Update takes as no wait at all.
float UIMatchController::RespawnSeconds() const {
    MatchDataController* data = MatchDataController::Instance();
    return data ? float(data->PlayerRespawnTime()) : 0.0f;
}

// Advances the bar by the frame's share of the wait: with 5 seconds, a frame of 0.02 s adds 0.004,
// so the bar is full after about 250 frames. The total is read anew each frame, so a changed
// respawn time alters the pace of a wait already running.
void UIMatchController::Update() {
    if (!isStartedRespawn) return;
    engine::Image* bar = assignObjects.respawningBar.Get();
    const float total = RespawnSeconds();
    // No wait at all fills the bar at once (and never divides by zero).
    const float fill = total > 0 ? (bar ? bar->FillAmount() : 0) + GetWorld().GetTime().deltaTime / total : 1;
    if (bar) bar->SetFillAmount(fill);
    // The full bar closes the panel, not the countdown reaching zero. The call also clears
    // isStartedRespawn, so the next frame returns at the top.
    if (fill >= 1) ShowRespawning(false);
}

// Rebuilds both columns for the current mode. The old rows and their references are dropped before
// the match is looked up, so without a match the columns end up empty.
void UIMatchController::FirstSetListPlayers() {
    listPlayerInGameMatchItems.clear();
    for (GameObject* column : {assignObjects.listPlayerLeft.Get(), assignObjects.listPlayerRight.Get()}) {
        if (!column) continue;
        // A copy, so the walk does not depend on the column's child list while its rows are being
        // destroyed.
        const std::vector<engine::Transform*> children = column->GetTransform().Children();
        for (engine::Transform* child : children) GetWorld().Destroy(&child->GetGameObject());
    }
    MatchController* match = MatchController::Instance();
    if (!match) return;
    // Called before ListPlayer is read below; its return value is not used.
    match->GetListPlayer();
    // Indexed directly by side, 1 for left and 2 for right, so slot 0 goes unused.
    int rowsIn[3] = {0, 0, 0};
    auto add = [&](CharacterControllerInMatch* f, int side) {
        if (!f || !f->data) return;
        GameObject* column = side == 1 ? assignObjects.listPlayerLeft.Get() : assignObjects.listPlayerRight.Get();
        if (!column) return;
        GameObject* row = GetWorld().GetResources().Instantiate(kRowTemplate, &column->GetTransform());
        auto* item = row ? row->GetComponent<ListPlayerInGameMatchItem>() : nullptr;
        if (!item) return;
        // Rows are placed by hand from the count of rows made so far in that column: the third one
        // sits 2 row heights down. The count goes up only here, after the checks above, so a
        // fighter that was skipped leaves no gap.
        engine::RectOf(*row).SetAnchoredPosition({0, -ListPlayerInGameMatchItem::kRowHeight * float(rowsIn[side]++)});
        item->Set(f->data->ID, RoleOf(*f), side);
        listPlayerInGameMatchItems.emplace_back(item);
    };
    const auto& own = OwnRecord();
    switch (MatchController::S().currentGameMode) {
        case GameMode::FreeKilling: {
            if (match->ListPlayer.empty()) return;
            // Before the player's fighter is listed it counts as first, so the first row goes left.
            const int rank = match->GetPlayerById(own.ID) ? match->GetPlayerRank(own.ID, false) : 1;
            // Rows alternate between the columns, and the first side is chosen so that the
            // player's own row falls on the left when ListPlayer is in rank order. At rank 2 the
            // first row goes right and the second left; at rank 3 the order is left, right, left.
            int side = rank % 2 == 1 ? 1 : 2;
            for (const auto& ref : match->ListPlayer) {
                add(ref.Get(), side);
                // The side changes even when `add` skipped the fighter, so a column follows from
                // the place in the list and not from the number of rows made.
                side = side == 1 ? 2 : 1;
            }
            break;
        }
        case GameMode::TeamDeathmatch: {
            // With any other team number there is no opposing team to work out, so both columns
            // stay empty.
            if (own.Team != 1 && own.Team != 2) return;
            const int other = own.Team == 1 ? 2 : 1;
            // The own team gets side 1 whatever its number is, so members of team 1 and team 2
            // each see their own side on the left.
            for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(own.Team)) add(f, 1);
            for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(other)) add(f, 2);
            break;
        }
        default: break;
    }
}

// Refreshes the rows that exist and makes none. A fighter who is listed later gets a row only when
// FirstSetListPlayers runs again.
void UIMatchController::SetListPlayers() {
    for (const auto& ref : listPlayerInGameMatchItems)
        if (ListPlayerInGameMatchItem* row = ref.Get()) row->SetInfo();
}

// Colours are relative to the viewer: a fighter of team 2 is green to a player of team 2 and red
// to one of team 1. Only fighters listed at the time of the call, with data and a marker, are
// painted, so it has to run again after others join.
void UIMatchController::SetMiniMap() {
    MatchController* match = MatchController::Instance();
    if (!match) return;
    if (CharacterControllerInMatch* own = match->characterController.Get())
        if (MiniMap* map = MiniMap::Instance()) map->SetCentre(&own->GetTransform());
    const int team = OwnRecord().Team;
    for (const auto& ref : match->ListPlayer)
        if (CharacterControllerInMatch* f = ref.Get(); f && f->data)
            if (MiniMapMarker* marker = f->mapMarker.Get())
                marker->SetColor(f->data->Team == team ? GameContrants::Colors::Green : GameContrants::Colors::Red);
}

void UIMatchController::SetMatchStats() {
    MatchController* match = MatchController::Instance();
    if (!match) return;
    // Comes before the two totals are read, so the labels show them as they stand after this
    // count.
    match->GetKills();
    if (engine::Text* t = assignObjects.killedCountLeft.Get()) t->SetText(std::to_string(match->totalKillsLeft));
    if (engine::Text* t = assignObjects.killedCountRight.Get()) t->SetText(std::to_string(match->totalKillsRight));
}

void UIMatchController::SetTimeRemaining() {
    MatchController* match = MatchController::Instance();
    if (!match) return;
    if (engine::Text* t = assignObjects.timeRemaining.Get()) t->SetText(ClockText(match->remainingTimeOfThisMatch));
}

// Each call adds another alert to the holder and leaves earlier ones alone. If the template gives
// no object, or one without the alert component, no text is set.
void UIMatchController::ShowKilledEnemyAlert(const std::string& enemyName, float expEarned, int goldEarned) {
    GameObject* root = assignObjects.killedDeadAlertRoot.Get();
    if (!root) return;
    // Activated before the alert is made, so that the alert starts out under an active parent.
    root->SetActive(true);
    GameObject* go = GetWorld().GetResources().Instantiate(KilledEnemyAndDeadAlert::kKilledEnemyTemplate, &root->GetTransform());
    if (auto* alert = go ? go->GetComponent<KilledEnemyAndDeadAlert>() : nullptr)
        alert->SetKilledEnemy(enemyName, expEarned, goldEarned);
}

void UIMatchController::ShowWereKilledByEnemyAlert(const std::string& enemyName) {
    GameObject* root = assignObjects.killedDeadAlertRoot.Get();
    if (!root) return;
    root->SetActive(true);
    GameObject* go = GetWorld().GetResources().Instantiate(KilledEnemyAndDeadAlert::kWereKilledTemplate, &root->GetTransform());
    if (auto* alert = go ? go->GetComponent<KilledEnemyAndDeadAlert>() : nullptr) alert->SetDead(enemyName);
}

// Opens or closes the respawn panel. Update calls it with false when the bar is full, so the panel
// closes by itself once opened.
void UIMatchController::ShowRespawning(bool isShow) {
    engine::Text* count = assignObjects.respawningRemainingTime.Get();
    // Done on both paths. Opening the panel while a wait is running then restarts the countdown,
    // where a second repeating call would take two off the number each second.
    CancelInvoke("IntervalRespawning");
    if (isShow) {
        if (GameObject* root = assignObjects.respawningRoot.Get()) root->SetActive(true);
        // Update adds to the amount already in the bar, so without this reset a second respawn
        // would start from the full bar of the first and close at once.
        if (engine::Image* bar = assignObjects.respawningBar.Get()) bar->SetFillAmount(0);
        currentRespawningTime = int(RespawnSeconds());
        if (count) count->SetText(std::to_string(currentRespawningTime));
        // The first tick comes after one second, so a wait of 5 shows "5" for a full second before
        // it drops to "4".
        InvokeRepeating("IntervalRespawning", 1, 1);
        isStartedRespawn = true;
        return;
    }
    // The bar and the countdown run separately, and the last tick may not have come when the bar
    // is full, so the text is put to zero here.
    if (count) count->SetText("0");
    if (GameObject* root = assignObjects.respawningRoot.Get()) root->SetActive(false);
    isStartedRespawn = false;
}

void UIMatchController::IntervalRespawning() {
    currentRespawningTime -= 1;
    if (engine::Text* t = assignObjects.respawningRemainingTime.Get()) t->SetText(std::to_string(currentRespawningTime));
}

void UIMatchController::ShowTextAlert(const std::string& text) {
    ui::ShowTimedAlert(*this, assignObjects.textAlert.Get(), text, kTextAlertSeconds, textAlertHide);
}

void UIMatchController::ChangeDefaultWeaponButtonOnClick() {
    MatchController* match = MatchController::Instance();
    // The own fighter can be missing, with or without a match; the click then does nothing.
    if (CharacterControllerInMatch* own = match ? match->characterController.Get() : nullptr) own->ChangeDefaultWeapon();
}

void UIMatchController::GunSelectionButtonOnClick() {
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance()) panel->Show(GameContrants::WeaponTypes::Gun);
}

void UIMatchController::SecondWeaponSelectionButtonOnClick() {
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance())
        panel->Show(GameContrants::WeaponTypes::SecondWeapon);
}

void UIMatchController::Setting() {
    DialogController::Show(SettingsInMatchDialog::kTemplate, {}, nullptr, true, 1, false);
}

// Shows the banner and runs `onComplete` after the wait. The wait does not depend on the alert, so
// the callback still runs when the panel or its animation is missing.
void UIMatchController::ShowMatchOverAlert(std::function<void()> onComplete) {
    GameObject* alert = assignObjects.matchOverAlert.Get();
    if (alert) alert->SetActive(true);
    if (auto* clip = alert ? alert->GetComponent<engine::Animation>() : nullptr) clip->Play(kMatchOverAlertClip);
    // The panel can be destroyed during the wait. The reference then gives null, the hiding is
    // skipped and the callback still runs.
    engine::Ref<GameObject> ref(alert);
    Extension::WaitAndDo(
        kMatchOverAlertSeconds,
        [ref, done = std::move(onComplete)] {
            if (GameObject* a = ref.Get()) a->SetActive(false);
            if (done) done();
        },
        this);
}

bool UIMatchController::MatchOverAlertShown() const {
    GameObject* alert = assignObjects.matchOverAlert.Get();
    return alert && alert->ActiveSelf();
}

GameObject* UIMatchController::AddUIGameplayElement(const std::string& ui, GameObject&) {
    return AddGameplayElement(assignObjects.uiGameplayRoot.Get(), ui, listUIGameplayElement);
}

// Works only on the layer and list passed in and touches no member of the HUD. Gives null, with
// the list unchanged, when there is no layer or the template makes nothing.
GameObject* UIMatchController::AddGameplayElement(engine::RectTransform* layer, const std::string& ui,
                                                  std::vector<engine::Ref<GameObject>>& elements) {
    if (!layer) return nullptr;
    GameObject* element = layer->GetWorld().GetResources().Instantiate(ui, &layer->GetTransform());
    if (!element) return nullptr;
    engine::RectOf(*element).SetAnchoredPosition({0, 0});
    // Elements can also be destroyed without going through RemoveUIGameplayElement. Dropping dead
    // references on each addition keeps the list from growing with them over a long match.
    std::erase_if(elements, [](const engine::Ref<GameObject>& e) { return !e.Get(); });
    elements.emplace_back(element);
    return element;
}

// Takes the element out of the list, along with references that are already dead, and then
// destroys it. An element that was not in the list is destroyed all the same.
void UIMatchController::RemoveUIGameplayElement(GameObject* element) {
    if (!element) return;
    std::erase_if(listUIGameplayElement,
                  [element](const engine::Ref<GameObject>& e) { return !e.Get() || e.Get() == element; });
    GetWorld().Destroy(element);
}

// Goes straight to the menu without the question that SettingsInMatchDialog::QuitMatch asks. The
// room is left first, and only when there is one.
void UIMatchController::BackToMenu() {
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    if (rooms.InRoom()) rooms.LeaveRoom(true);
    GetWorld().Scenes().Load("Menu");
}

void UIMatchController::ChangeUICameraToScreenSpaceCamera() {
    engine::Canvas* canvas = nullptr;
    // Climbs from the HUD's own object and stops at the first canvas, so of several nested ones
    // the nearest is changed.
    for (engine::Transform* t = &GetTransform(); t && !canvas; t = t->Parent())
        canvas = t->GetGameObject().GetComponent<engine::Canvas>();
    if (!canvas) return;
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    // In ScreenSpaceCamera mode a canvas is drawn through its worldCamera, so the mode and the
    // camera are set together.
    canvas->worldCamera = assignObjects.camera.Get();
}

std::string UIMatchController::TextAlertShown() const { return AlertText(assignObjects.textAlert.Get()); }

// An empty result means that the alert is missing, hidden, or without a label in a child called
// "Text". Build gives the text alert and the match-over alert a child of that name.
std::string UIMatchController::AlertText(const GameObject* alert) {
    if (!alert || !alert->ActiveSelf()) return {};
    engine::Transform* child = alert->GetTransform().Find("Text");
    auto* label = child ? child->GetGameObject().GetComponent<engine::Text>() : nullptr;
    return label ? label->GetText() : std::string();
}

// Side 1 is the left column and 2 the right. The IDs come from top to bottom, because rows are
// added to the list in the order they are placed.
std::vector<std::string> UIMatchController::ColumnIDs(int side) const {
    std::vector<std::string> out;
    for (const auto& ref : listPlayerInGameMatchItems)
        if (ListPlayerInGameMatchItem* row = ref.Get())
            if (row->side == side) out.push_back(row->playerID);
    return out;
}

}  // namespace game
