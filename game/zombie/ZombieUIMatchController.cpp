/*
 * Builds the HUD of a zombie level and keeps it up to date. Build creates the canvas, widgets and
 * dialogs and stores references in assignObjects; the later methods fetch each widget from there
 * and skip it if it is gone. Figures are pulled from ZombieMatchController, once a second for the
 * clock and wave, and on demand for the fighter panels. FirstSetListPlayer has to create those
 * panels before SetListPlayer can refresh them. The respawn panel runs on a one-second countdown
 * and a bar that Update fills, and the alerts close themselves through delayed tasks.
 */
#include "game/zombie/ZombieUIMatchController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/ReadyAlert.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/UiParts.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "game/zombie/ListPlayerInZombieMatchItem.h"
#include "game/zombie/PlayerInfoInZombieMatch.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "platform/i18n/Localization.h"

namespace game::zombie {

using engine::GameObject;

namespace {

using ui::Box;
using ui::Label;

// The banner is returned inactive, so nothing shows until ShowEndAlert switches it on. Its wording
// comes from the localisation term, not from a fixed string.
GameObject* Banner(GameObject& parent, const char* name, const char* term, engine::Color colour) {
    GameObject* go = Box(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {520, 90}, {0, 60});
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    GameObject* text = Box(*go, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 80}, {0, 0});
    Label(*text, 44)->SetColor(colour);
    text->AddComponent<platform::Localize>()->SetTerm(term);
    go->SetActive(false);
    return go;
}

// The offset is measured from the lower right corner: a negative x moves the button in from the
// edge and a positive y moves it up.
void Button(GameObject& parent, const char* name, const char* term, engine::Vec2 at, std::function<void()> onClick) {
    GameObject* go = Box(parent, name, {1, 0}, {1, 0}, {150, 44}, at);
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.15f, 0.2f, 0.3f, 0.85f));
    go->AddComponent<engine::Button>()->onClick.AddListener(std::move(onClick));
    GameObject* text = Box(*go, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {146, 40}, {0, 0});
    Label(*text, 18);
    text->AddComponent<platform::Localize>()->SetTerm(term);
}

// A null parent is accepted, so callers can pass a widget reference without testing it first. The
// loop walks a copy of the child list, because destroying children may change the list it came
// from.
void ClearChildren(GameObject* parent) {
    if (!parent) return;
    const std::vector<engine::Transform*> children = parent->GetTransform().Children();
    for (engine::Transform* child : children) engine::CurrentWorld().Destroy(&child->GetGameObject());
}

}  // namespace

// These names are the strings that InvokeRepeating and CancelInvoke use further down. Renaming a
// timer means changing it in both places.
void ZombieUIMatchController::RegisterOps(engine::OpRegistrar<ZombieUIMatchController>& ops) {
    ops.Add("CurrentMatchInfo", &ZombieUIMatchController::CurrentMatchInfo);
    ops.Add("IntervalRespawning", &ZombieUIMatchController::IntervalRespawning);
}

void ZombieUIMatchController::RegisterTemplates(engine::Resources& resources) {
    PlayerInfoInZombieMatch::RegisterTemplate(resources, kPlayerInfoTemplate);
    ListPlayerInZombieMatchItem::RegisterTemplates(resources);
    // An item icon template that is already registered is kept, so calling this again does no
    // harm.
    if (!resources.HasTemplate(kItemIconTemplate))
        resources.RegisterTemplate(kItemIconTemplate, [](GameObject& root) {
            engine::RectOf(root).SetSize({44, 44});
            root.AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.4f));
            // SetListItems looks this child up by the name "Icon" to give it the item's sprite;
            // under another name the tile would stay without a picture.
            GameObject* icon = engine::CurrentWorld().CreateObject("Icon", &root.GetTransform());
            engine::RectOf(*icon).SetSize({40, 40});
            icon->AddComponent<engine::Image>();
        });
}

// The world is searched on each call and nothing is cached, so the result follows scene changes.
// It is null when the world holds no such screen.
ZombieUIMatchController* ZombieUIMatchController::Instance() {
    return engine::CurrentWorld().FindObjectOfType<ZombieUIMatchController>();
}

// Negative time is shown as zero. For example, 125 gives "02:05", and 3725 gives "62:05" because
// the minutes simply run on.
std::string ZombieUIMatchController::ClockText(int seconds) {
    if (seconds < 0) seconds = 0;
    // Room to spare: the largest 32-bit int gives 35791394:07, which is eleven characters.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// The wave is counted from 1 here, while the director's index starts at 0, so callers that start
// from the index add one first.
std::string ZombieUIMatchController::WaveText(int wave, int waves) {
    return "Wave " + std::to_string(wave) + "/" + std::to_string(waves);
}

std::vector<std::string> ZombieUIMatchController::ItemButtonIDs(const std::vector<std::string>& itemIDs) {
    std::vector<std::string> out;
    for (const std::string& id : itemIDs) {
        std::string lower = id;
        // The parameter is unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The match is on any part of the ID, so "BigEnergy" is left out just like "energy". The
        // ID goes into the result in its original spelling, since the lowered copy serves only for
        // the comparison.
        if (lower.find("energy") == std::string::npos) out.push_back(id);
    }
    return out;
}

ZombieUIMatchController* ZombieUIMatchController::Build(engine::World& world) {
    // The HUD canvas sits under every dialog; the head elements sit under the HUD.
    GameObject* canvas = world.CreateObject(kCanvas);
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    c->SetSortingOrder(-10);
    engine::RectOf(*canvas);
    GameObject* layer = world.CreateObject("UIGameplayRoot", &canvas->GetTransform());
    engine::RectOf(*layer).Stretch();
    // The sticks the player moves and shoots with (the window's keys and mouse press them).
    world.CreateObject("JoystickController", &canvas->GetTransform())->AddComponent<JoystickController>();

    GameObject* root = world.CreateObject("ZombieUIMatchController", &canvas->GetTransform());
    engine::RectOf(*root).Stretch();
    auto* screen = root->AddComponent<ZombieUIMatchController>();
    AssignObjects& a = screen->assignObjects;
    a.uiRoot = canvas;
    a.uiGameplayRoot = &engine::RectOf(*layer);
    // A scene without a dialog root leaves this reference empty, and the later camera change then
    // skips it.
    if (GameObject* dialogs = world.Find("DialogRoot")) a.uiDialogRoot = dialogs;

    // The clock and the wave counter, top centre.
    GameObject* info = Box(*root, "MatchInfo", {0.5f, 1}, {0.5f, 1}, {240, 70}, {0, -10});
    info->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.45f));
    a.timeRemaining = Label(*Box(*info, "TimeRemaining", {0.5f, 1}, {0.5f, 1}, {230, 38}, {0, -2}), 30);
    // A placeholder until the first tick of CurrentMatchInfo, one second after Start. The wave
    // label gets its first text from that same tick.
    a.timeRemaining->SetText("00:00");
    a.currentWave = Label(*Box(*info, "CurrentWave", {0.5f, 0}, {0.5f, 0}, {230, 28}, {0, 2}), 20);
    a.currentWave->SetColor(engine::Color(1, 0.85f, 0.3f, 1));

    // The player's panel and the team-mates' below it, upper left.
    a.playerRoot = Box(*root, "PlayerRoot", {0, 1}, {0, 1}, {230, PlayerInfoInZombieMatch::kHeight}, {16, -16});
    a.listOtherPlayerRoot = Box(*root, "ListOtherPlayerRoot", {0, 1}, {0, 1}, {230, 240}, {16, -80});
    // Buff items in use, upper right; match item buttons, lower left.
    a.listItemRoot = Box(*root, "ListItemRoot", {1, 1}, {1, 1}, {240, 48}, {-16, -16});
    a.listItemInMatchRoot = Box(*root, "ListItemInMatchRoot", {0, 0}, {0, 0}, {400, 80}, {16, 16});
    // The minimap, upper right under the buff items: the player's fighter in the middle.
    MiniMap::Build(*root, {1, 1}, 150, {-16, -72});

    // The respawn panel, closed until the player's fighter dies.
    GameObject* respawn = Box(*root, "RespawningRoot", {0.5f, 0.5f}, {0.5f, 0.5f}, {320, 70}, {0, 120});
    respawn->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    GameObject* barBack = Box(*respawn, "RespawningBarBack", {0.5f, 0}, {0.5f, 0}, {300, 14}, {0, 8});
    barBack->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.2f, 0.2f, 1));
    GameObject* bar = Box(*barBack, "RespawningBar", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 14}, {0, 0});
    a.respawningBar = bar->AddComponent<engine::Image>();
    // With the Filled type the fill amount decides how much of the bar is drawn. Update raises it
    // from 0 to 1 over the respawn time.
    a.respawningBar->type = engine::Image::Type::Filled;
    a.respawningBar->SetColor(engine::Color(0.95f, 0.75f, 0.2f, 1));
    a.respawningBar->SetFillAmount(0);
    a.respawningRemainingTime = Label(*Box(*respawn, "RespawningRemainingTime", {0.5f, 1}, {0.5f, 1}, {300, 40}, {0, -4}), 28);
    a.respawningRoot = respawn;
    respawn->SetActive(false);

    GameObject* textAlert = Box(*root, "TextAlert", {0.5f, 1}, {0.5f, 1}, {480, 44}, {0, -90});
    textAlert->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.5f));
    // TextAlertShown finds the label by the child name "Text", so the name has to stay as it is.
    Label(*Box(*textAlert, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {470, 40}, {0, 0}), 24)
        ->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
    a.textAlert = textAlert;
    textAlert->SetActive(false);

    GameObject* waveAlert = Box(*root, "WaveAlert", {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 70}, {0, 180});
    waveAlert->AddComponent<engine::Image>()->SetColor(engine::Color(0.4f, 0.05f, 0.05f, 0.6f));
    a.waveAlertText = Label(*Box(*waveAlert, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {350, 64}, {0, 0}), 40);
    a.waveAlert = waveAlert;
    waveAlert->SetActive(false);

    // Both banners share one place on the screen. They are told apart only by term and colour,
    // green for a completed level and red for a lost one.
    a.gameCompletedAlert = Banner(*root, "GameCompletedAlert", "ZombieMatch/Completed", engine::Color(0.4f, 1, 0.4f, 1));
    a.gameOverAlert = Banner(*root, "GameOverAlert", "ZombieMatch/GameOver", engine::Color(1, 0.35f, 0.3f, 1));

    // The HUD buttons, lower right (the window also maps keys to them).
    engine::Ref<ZombieUIMatchController> self(screen);
    // Turns a member function into a click callback. It captures a reference instead of the raw
    // pointer, so a click that arrives after the screen is gone does nothing.
    auto on = [self](void (ZombieUIMatchController::*op)()) {
        return [self, op] {
            if (ZombieUIMatchController* s = self.Get()) (s->*op)();
        };
    };
    // The four buttons form a column with a step of 52: 224, 172, 120 and 68. At a height of 44
    // each, that leaves a gap of 8 between them, so a further button should keep to the same step.
    Button(*root, "ChangeDefaultWeaponButton", "Menu/ChangeWeapon", {-16, 224},
           on(&ZombieUIMatchController::ChangeDefaultWeaponButtonOnClick));
    Button(*root, "GunSelectionButton", "Menu/Guns", {-16, 172}, on(&ZombieUIMatchController::GunSelectionButtonOnClick));
    Button(*root, "SecondWeaponSelectionButton", "Menu/SecondWeapon", {-16, 120},
           on(&ZombieUIMatchController::SecondWeaponSelectionButtonOnClick));
    Button(*root, "SettingButton", "Settings/Title", {-16, 68}, on(&ZombieUIMatchController::Setting));
    // Energy pickups fill it; left of the weapon buttons.
    if (PowerUpButtonController* powerUp = PowerUpButtonController::Build(*root))
        engine::RectOf(powerUp->GetGameObject()).SetAnchoredPosition({-184, 30});
    WeaponSelectionDialog::Build(*canvas);
    ReadyAlert::Build(*canvas);

    // The level's end screens, over the HUD: the bonus cards after a win, the results after either.
    MatchOverDialog::Build(*canvas, true);
    PickRandomBonusRewardDialog::Build(*canvas);
    return screen;
}

void ZombieUIMatchController::Start() {
    // The HUD camera: the scene's view, given to both canvases when the level ends.
    if (!assignObjects.camera)
        if (auto* cam = GetWorld().FindObjectOfType<engine::Camera>()) assignObjects.camera = cam;
    // The first tick comes after one second, not at once, and the timer then repeats until
    // OnDestroy cancels it.
    InvokeRepeating("CurrentMatchInfo", 1, 1);
}

// Called without a name, this ends the clock timer and, if the panel is open, the respawn
// countdown as well.
void ZombieUIMatchController::OnDestroy() { CancelInvoke(); }

// Without a director the labels keep their last text. The index is raised by one for display, so
// index 0 of 5 waves reads "Wave 1/5".
void ZombieUIMatchController::CurrentMatchInfo() {
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (!director) return;
    if (engine::Text* t = assignObjects.timeRemaining.Get()) t->SetText(ClockText(director->currentTime));
    if (engine::Text* t = assignObjects.currentWave.Get())
        t->SetText(WaveText(director->currentWaveIndex + 1, director->NumberOfWaves()));
}

void ZombieUIMatchController::ShowWaveAlert(int wave) {
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (!director) return;
    // -1 asks for the wave now running: index 2 is announced as wave 3. Any other number is shown
    // as given, so it must already count from 1.
    if (wave == -1) wave = director->currentWaveIndex + 1;
    AudioController::Instance()->PlaySound("snd_showHide_2");
    if (engine::Text* t = assignObjects.waveAlertText.Get()) t->SetText(WaveText(wave, director->NumberOfWaves()));
    GameObject* alert = assignObjects.waveAlert.Get();
    if (!alert) return;
    alert->SetActive(true);
    // A new announcement keeps its own four seconds.
    CancelDelay(waveAlertHide);
    // The delayed task holds a reference, so it finds nothing to hide if the alert has been
    // destroyed in the meantime.
    engine::Ref<GameObject> ref(alert);
    waveAlertHide = Delay(kWaveAlertSeconds, [ref] {
        if (GameObject* g = ref.Get()) g->SetActive(false);
    });
}

// Without a loaded table the wait counts as 0 seconds. Update then treats the bar as full and
// closes the panel on its next run.
int ZombieUIMatchController::RespawnSeconds() const {
    const auto& table = ZombieMatchDataController::Instance()->baseData;
    return table ? table->PlayerRespawnTime : 0;
}

// Opening resets the bar, the count and the flag together. The count then falls by timer while the
// bar grows by frame, both based on RespawnSeconds. The panel closes when Update sees the bar
// full, or earlier if a caller passes false.
void ZombieUIMatchController::ShowRespawning(bool isShow) {
    isStartedRespawn = isShow;
    if (isShow) {
        if (GameObject* root = assignObjects.respawningRoot.Get()) root->SetActive(true);
        if (engine::Image* bar = assignObjects.respawningBar.Get()) bar->SetFillAmount(0);
        currentRespawningTime = RespawnSeconds();
        if (engine::Text* t = assignObjects.respawningRemainingTime.Get()) t->SetText(std::to_string(currentRespawningTime));
        // If the panel is opened again while still counting, the old timer has to go first;
        // otherwise two timers would each take off a second and the number would fall twice as
        // fast.
        CancelInvoke("IntervalRespawning");
        InvokeRepeating("IntervalRespawning", 1, 1);
        return;
    }
    CancelInvoke("IntervalRespawning");
    if (engine::Text* t = assignObjects.respawningRemainingTime.Get()) t->SetText("0");
    if (GameObject* root = assignObjects.respawningRoot.Get()) root->SetActive(false);
}

// This only changes the number. Reaching zero does not close the panel; the full bar in Update
// does that and cancels this timer.
void ZombieUIMatchController::IntervalRespawning() {
    currentRespawningTime -= 1;
    if (engine::Text* t = assignObjects.respawningRemainingTime.Get()) t->SetText(std::to_string(currentRespawningTime));
}

void ZombieUIMatchController::Update() {
    if (!isStartedRespawn) return;
    engine::Image* bar = assignObjects.respawningBar.Get();
    // The bar itself stores the progress, and each frame adds its share of the total. With a wait
    // of 5 seconds and frames of 0.02 seconds, each adds 0.004, so the bar is full after about 250
    // frames.
    const int total = RespawnSeconds();
    // No wait at all fills the bar at once (and never divides by zero).
    const float fill = total > 0 ? (bar ? bar->FillAmount() : 0) + GetWorld().GetTime().deltaTime / float(total) : 1;
    if (bar) bar->SetFillAmount(fill);
    // Closing goes through ShowRespawning so that the flag, the countdown timer and the panel all
    // end together.
    if (fill >= 1) ShowRespawning(false);
}

// Rebuilds the panels from nothing, so it can be called again when the set of fighters changes.
// The old panels and their references are dropped before the director is looked up, which means
// that without a director both lists end up empty.
void ZombieUIMatchController::FirstSetListPlayer() {
    ClearChildren(assignObjects.playerRoot.Get());
    ClearChildren(assignObjects.listOtherPlayerRoot.Get());
    listPlayerInfo.clear();
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (!director) return;
    CharacterControllerInMatch* own = director->characterController.Get();
    const std::string ownID = own && own->data ? own->data->ID : std::string();
    int others = 0;
    for (CharacterControllerInMatch* f : director->Players()) {
        if (!f->data) continue;
        // The player's own fighter is recognised by its data ID, not by its pointer. If there is
        // no own fighter yet, ownID stays empty.
        const bool mine = f->data->ID == ownID;
        GameObject* parent = mine ? assignObjects.playerRoot.Get() : assignObjects.listOtherPlayerRoot.Get();
        if (!parent) continue;
        GameObject* go = GetWorld().GetResources().Instantiate(assignObjects.playerInfoItem, &parent->GetTransform());
        auto* panel = go ? go->GetComponent<PlayerInfoInZombieMatch>() : nullptr;
        if (!panel) continue;
        // Only team-mates advance the row counter, so the player's own panel leaves no gap: the
        // first team-mate sits at 0, the second one panel height lower, and so on.
        if (!mine) engine::RectOf(*go).SetAnchoredPosition({0, -PlayerInfoInZombieMatch::kHeight * float(others++)});
        // The ID has to be set before the closing SetListPlayer call, which uses it to match
        // panels to fighters.
        panel->Set(f->data->ID);
        listPlayerInfo.emplace_back(panel);
    }
    SetListPlayer();
}

// Sorts the fighters, writes each one's rank and refreshes the panel with the same ID. It creates
// no panel, so a fighter that joined after FirstSetListPlayer gets a rank but no display.
void ZombieUIMatchController::SetListPlayer() {
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (!director) return;
    director->SortPlayerRank();
    // A copy: a refresh never walks the director's list while something reorders it.
    const std::vector<CharacterControllerInMatch*> sorted = director->Players();
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (!sorted[i]->data) continue;
        // The rank is the position in the sorted list, counted from 1. It is stored before SetInfo
        // runs, so the panel can read the new value.
        sorted[i]->data->RankPosition = int(i) + 1;
        for (const auto& ref : listPlayerInfo)
            if (PlayerInfoInZombieMatch* panel = ref.Get(); panel && panel->playerID == sorted[i]->data->ID) {
                panel->SetInfo();
                break;
            }
    }
}

void ZombieUIMatchController::SetMiniMap() {
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (!director) return;
    if (CharacterControllerInMatch* own = director->characterController.Get())
        if (MiniMap* map = MiniMap::Instance()) map->SetCentre(&own->GetTransform());
    // The team comes from the player's character data, not from the fighter, so the markers are
    // coloured even while there is no own fighter to centre the map on.
    const int team = character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team;
    for (CharacterControllerInMatch* f : director->Players())
        if (auto* marker = f->mapMarker.Get(); marker && f->data)
            marker->SetColor(f->data->Team == team ? GameContrants::Colors::Green : GameContrants::Colors::Red);
}

void ZombieUIMatchController::SetListItems() {
    GameObject* list = assignObjects.listItemRoot.Get();
    // Cleared before the test below, so a player without a list of buff items ends up with an
    // empty bar and not with old icons.
    ClearChildren(list);
    const auto& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    if (!list || !own.BuffItemsUsing) return;
    float x = 0;
    for (const auto& item : *own.BuffItemsUsing) {
        if (!item) continue;
        GameObject* go = GetWorld().GetResources().Instantiate(kItemIconTemplate, &list->GetTransform());
        if (!go) return;
        // The 44-unit tiles are drawn at 0.9, or 39.6 wide, so the step of 44 leaves a gap of 4.4.
        // As anchor and pivot lie on the right edge, the icons run leftwards from it at 0, -44,
        // -88.
        go->GetTransform().SetLocalScale({0.9f, 0.9f, 0.9f});
        auto& rect = engine::RectOf(*go);
        rect.SetAnchors({1, 0.5f}, {1, 0.5f});
        rect.SetPivot({1, 0.5f});
        rect.SetAnchoredPosition({-x, 0});
        x += 44;
        if (engine::Transform* icon = go->GetTransform().Find("Icon"))
            if (auto* img = icon->GetGameObject().GetComponent<engine::Image>()) img->SetSprite(item->ID + "_Icon");
    }
}

// Rebuilds the whole button bar from the item list. Null entries and energy items get no button.
void ZombieUIMatchController::SetListItemInMatch() {
    GameObject* list = assignObjects.listItemInMatchRoot.Get();
    if (!list) return;
    // At once, so the new buttons are placed after no old one.
    const std::vector<engine::Transform*> old = list->GetTransform().Children();
    for (engine::Transform* child : old) GetWorld().DestroyImmediate(&child->GetGameObject());
    std::vector<std::string> ids;
    for (const auto& item : *economy::ItemDataController::Instance()->listItem)
        if (item) ids.push_back(item->ID);
    auto& resources = GetWorld().GetResources();
    // The item bar's buttons come with the match screens' item bar; without it the bar stays empty.
    if (!resources.HasTemplate(kItemButtonTemplate)) return;
    for (const std::string& id : ItemButtonIDs(ids)) AddItemButton(id);
}

// Called for the full rebuild and for a single pickup, so it checks the list and the template
// itself and does not rely on its caller.
void ZombieUIMatchController::AddItemButton(const std::string& id) {
    GameObject* list = assignObjects.listItemInMatchRoot.Get();
    if (!list || !GetWorld().GetResources().HasTemplate(kItemButtonTemplate)) return;
    // Buttons side by side from the left, after the ones still there.
    float x = 0;
    for (engine::Transform* child : list->GetTransform().Children()) {
        const auto& r = engine::RectOf(child->GetGameObject());
        // Takes the furthest right edge among the children, whatever their order, plus a gap of 8.
        // A button at 0 that is 80 wide puts the next one at 88.
        x = std::max(x, r.AnchoredPosition().x + r.SizeDelta().x + 8);
    }
    GameObject* go = GetWorld().GetResources().Instantiate(kItemButtonTemplate, &list->GetTransform());
    if (!go) return;
    go->SetName(id);
    auto& rect = engine::RectOf(*go);
    // With anchor and pivot on the left, the anchored x is the button's left edge. The sum above
    // depends on that when the next button is added.
    rect.SetAnchors({0, 0.5f}, {0, 0.5f});
    rect.SetPivot({0, 0.5f});
    rect.SetAnchoredPosition({x, 0});
    if (auto* button = go->GetComponent<ItemInMatchUI>()) button->Set(id, false);
}

// The first button with this ID is updated in place with the flag true, whereas AddItemButton sets
// up a new one with false.
void ZombieUIMatchController::ItemPickedUp(const std::string& itemID) {
    GameObject* list = assignObjects.listItemInMatchRoot.Get();
    if (!list) return;
    for (engine::Transform* child : list->GetTransform().Children())
        if (auto* button = child->GetGameObject().GetComponent<ItemInMatchUI>(); button && button->itemID == itemID) {
            button->Set(itemID, true);
            return;
        }
    // An item the bar had no button for yet (none held at the start) gets one; energy never does.
    if (!ItemButtonIDs({itemID}).empty()) AddItemButton(itemID);
}

// The hide task has its own ID, separate from the one for the wave alert, so a wave announcement
// does not cut a text message short.
void ZombieUIMatchController::ShowTextAlert(const std::string& text) {
    ui::ShowTimedAlert(*this, assignObjects.textAlert.Get(), text, kTextAlertSeconds, textAlertHide);
}

// The callback runs after one second even if there is no banner, so the flow after the level does
// not depend on the widget. The banner is hidden first, then the callback runs; an empty callback
// is allowed. No task ID is kept, so a second call does not replace the first and both callbacks
// run.
void ZombieUIMatchController::ShowEndAlert(GameObject* alert, std::function<void()> onComplete) {
    if (alert) alert->SetActive(true);
    engine::Ref<GameObject> ref(alert);
    Delay(kEndAlertSeconds, [ref, onComplete = std::move(onComplete)] {
        if (GameObject* g = ref.Get()) g->SetActive(false);
        if (onComplete) onComplete();
    });
}

void ZombieUIMatchController::ShowGameOverAlert(std::function<void()> onComplete) {
    ShowEndAlert(assignObjects.gameOverAlert.Get(), std::move(onComplete));
}

void ZombieUIMatchController::ShowGameCompletedAlert(std::function<void()> onComplete) {
    ShowEndAlert(assignObjects.gameCompletedAlert.Get(), std::move(onComplete));
}

// Returns null when the layer is gone or the template cannot be instantiated, so the caller has to
// test the result. The new element starts at the layer's origin and is meant to be given back
// through RemoveUIGameplayElement.
GameObject* ZombieUIMatchController::AddUIGameplayElement(const std::string& ui, GameObject*) {
    engine::RectTransform* layer = assignObjects.uiGameplayRoot.Get();
    if (!layer) return nullptr;
    GameObject* go = GetWorld().GetResources().Instantiate(ui, &layer->GetTransform());
    if (!go) return nullptr;
    go->GetTransform().SetLocalPosition({0, 0, 0});
    listUIGameplayElement.emplace_back(go);
    return go;
}

void ZombieUIMatchController::RemoveUIGameplayElement(GameObject* element) {
    if (!element) return;
    // The same pass also drops references to elements that were destroyed elsewhere, so the list
    // does not fill up with dead entries.
    std::erase_if(listUIGameplayElement, [element](const engine::Ref<GameObject>& g) { return !g.Get() || g.Get() == element; });
    GetWorld().Destroy(element);
}

// Moves both canvases from overlay to camera rendering. It uses the camera that Start looks up, so
// it should run after Start. Nothing in this class switches them back.
void ZombieUIMatchController::ChangeUICameraToScreenSpaceCamera() {
    for (GameObject* root : {assignObjects.uiDialogRoot.Get(), assignObjects.uiRoot.Get()}) {
        if (!root) continue;
        if (auto* canvas = root->GetComponent<engine::Canvas>()) {
            canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
            canvas->worldCamera = assignObjects.camera.Get();
        }
    }
}

void ZombieUIMatchController::ChangeDefaultWeaponButtonOnClick() {
    ZombieMatchController* director = ZombieMatchController::Instance();
    // The fighter is looked up at each click. Without a director or an own fighter the click has
    // no effect.
    if (CharacterControllerInMatch* own = director ? director->characterController.Get() : nullptr)
        own->ChangeDefaultWeapon();
}

void ZombieUIMatchController::GunSelectionButtonOnClick() {
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance()) panel->Show(GameContrants::WeaponTypes::Gun);
}

void ZombieUIMatchController::SecondWeaponSelectionButtonOnClick() {
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance())
        panel->Show(GameContrants::WeaponTypes::SecondWeapon);
}

// The dialog is opened only if its template is registered; otherwise the button does nothing.
void ZombieUIMatchController::Setting() {
    if (GetWorld().GetResources().HasTemplate("SettingsInMatchDialog")) DialogController::Show("SettingsInMatchDialog");
}

// The label keeps its last message after the alert closes, so the active state is tested first,
// and a hidden alert reads as an empty string.
std::string ZombieUIMatchController::TextAlertShown() const {
    const GameObject* alert = assignObjects.textAlert.Get();
    if (!alert || !alert->ActiveSelf()) return "";
    engine::Transform* t = alert->GetTransform().Find("Text");
    auto* label = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
    return label ? label->GetText() : "";
}

std::string ZombieUIMatchController::WaveAlertShown() const {
    const GameObject* alert = assignObjects.waveAlert.Get();
    if (!alert || !alert->ActiveSelf()) return "";
    const engine::Text* t = assignObjects.waveAlertText.Get();
    return t ? t->GetText() : "";
}

// A layer whose rectangle has no width or height falls back to the screen's size, as does a
// missing layer.
engine::Vec2 ZombieUIMatchController::Size() const {
    if (engine::RectTransform* layer = assignObjects.uiGameplayRoot.Get()) {
        const engine::Rect r = layer->GetRect();
        if (r.width > 0 && r.height > 0) return {r.width, r.height};
    }
    return GetWorld().Service<engine::Screen>().Size();
}

}  // namespace game::zombie
