/*
 * Runs a battle match from scene set-up to the final kill report. SetUpScene creates the objects;
 * Awake resets the match state and charges energy; Start launches the clock and the spawn-point
 * search, whose answer leads to bots, team choice, countdown and the own fighter. Clock, bots and
 * item drops are driven by the client for which TicksClock holds, and SendsToOthers decides
 * whether peers are told. ListPlayer is the shared fighter list: GetListPlayer rebuilds it sorted
 * by kills, and lookups, ranks and tallies read it. MatchOver closes the match once.
 */
#include "game/battle/MatchController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/device/Screen.h"
#include "engine/map/MapScene.h"
#include "engine/nav/NavGraph.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/JoystickController.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterAIController.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchEventsLog.h"
#include "game/battle/MatchEventsLogNetwork.h"
#include "game/battle/MatchNetwork.h"
#include "game/battle/CharacterControllerAfterMatch.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/battle/ReadyDialog.h"
#include "game/battle/UIMatchController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/rewards/RewardDataController.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

MatchController* MatchController::Instance() { return engine::CurrentWorld().FindObjectOfType<MatchController>(); }

std::vector<Vec3> MatchController::PickSpawnPoints(const std::vector<Vec3>& reachable) {
    return engine::SampleFromLast(reachable, kSpawnNodeStep);
}

// Runs before a match exists and only builds objects. The gameplay layer is created before the HUD
// because both the controller and UIMatchController::Build need it.
void MatchController::SetUpScene(engine::World& world, engine::Scene&, const engine::MapDefinition& map) {
    GameObject* controller = world.CreateObject("MatchController");
    controller->AddComponent<MatchController>();
    controller->AddComponent<MatchNetwork>();

    // The screen's layer for the fighters' head elements, under every dialog.
    GameObject* canvas = world.CreateObject("UIMatch");
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    c->SetSortingOrder(-10);
    engine::RectOf(*canvas);
    GameObject* layer = world.CreateObject("UIGameplayRoot", &canvas->GetTransform());
    engine::RectOf(*layer).Stretch();
    world.CreateObject("JoystickController", &canvas->GetTransform())->AddComponent<JoystickController>();
    // The event feed in the upper left corner.
    GameObject* feedRoot = world.CreateObject("MatchEventsLog", &canvas->GetTransform());
    auto& feedRect = engine::RectOf(*feedRoot);
    feedRect.SetAnchors({0, 1}, {0, 1});
    feedRect.SetPivot({0, 1});
    // Leaves 34 units of height for each event the feed can show at once.
    feedRect.SetSize({420, 34.0f * MatchEventsLog::MaxEventOnScreen});
    feedRect.SetAnchoredPosition({20, -20});
    // The feed object is its own root: the events are placed under the object that carries the
    // component.
    feedRoot->AddComponent<MatchEventsLog>()->eventLogRoot = feedRoot;
    feedRoot->AddComponent<MatchEventsLogNetwork>();
    controller->GetComponent<MatchController>()->uiGameplayRoot = &engine::RectOf(*layer);
    UIMatchController::Build(*canvas, engine::RectOf(*layer));
    ReadyDialog::Build(*canvas);
    WeaponSelectionDialog::Build(*canvas);
    // The match's end: the bonus card pick, then the results with the player's character.
    MatchOverDialog::Build(*canvas);
    PickRandomBonusRewardDialog::Build(*canvas);
    world.CreateObject("CharacterControllerAfterMatch")->AddComponent<CharacterControllerAfterMatch>();
    // The aim mark of the item bar, on the ground, hidden until a bomb or rocket is aimed.
    world.CreateObject(ItemInMatchUI::kMarkName)->SetActive(false);

    // The camera rig: it keeps the map's view of the ground and carries it along with the fighter.
    if (GameObject* view = world.Find(map.cameraName)) {
        GameObject* rig = world.CreateObject("CameraRig");
        view->GetTransform().SetParent(&rig->GetTransform(), true);
        auto* follow = rig->AddComponent<CameraPlayerController>();
        auto* cam = view->GetComponent<engine::Camera>();
        if (!cam) cam = view->AddComponent<engine::Camera>();
        follow->camera = cam;
    }
}

void MatchController::RegisterOps(engine::OpRegistrar<MatchController>& ops) {
    // The clock is started and cancelled by this name in Start and MatchOver, so the strings must
    // stay equal.
    ops.Add("SetRemainingTime", &MatchController::SetRemainingTime);
    ops.Add("MatchOver", &MatchController::MatchOver);
}

void MatchController::Awake() {
    // Match items live for one match (those granted since the last one come along); the records
    // are rebuilt.
    economy::ItemDataController::Instance()->ResetItemAtMatchStart();
    // This is the mode kept by Master. GetTeam, OwnTeam and GetKills read a separate mode from
    // this class's own statics.
    Master::S().currentGameMode = Master::GameMode::Classic;
    SetStatus(Status::Ready);
    // From here on MatchContext::Current returns this controller, so fighters and items can reach
    // the match.
    Register();
    remainingTimeOfThisMatch = MatchDataController::Instance()->baseData.MaxTime;
    // The record outlives the scene, so last match's kills and deaths would otherwise count again.
    // It may also be absent.
    if (auto& stats = StatsDataController::Instance()->statsInMatch) {
        stats->Kills = 0;
        stats->Dead = 0;
    }
    rewards::RewardDataController::Instance()->ResetRewardInMatch();
    ChargeEnergy();
    if (GameObject* over = GetWorld().Find("OverHeadPosition")) overHeadPosition = over->GetTransform().Position();
}

// Takes the entry cost, but no more than the player has. With a cost of 5 and 3 left, it warns and
// takes 3; with nothing left, or a cost of 0, no update is made.
void MatchController::ChargeEnergy() {
    auto* energy = economy::EnergyDataController::Instance();
    const int cost = MatchDataController::Instance()->baseData.EnergyRequire;
    const int have = energy->dataOnServer.CurrentEnegies;
    int charge = cost;
    if (have < cost) {
        // The battle dialog checks first; a map reached some other way never drives energy below 0.
        GetWorld().GetLog().Warning("MatchController: the match costs " + std::to_string(cost) + " energy, the player has " +
                                    std::to_string(have));
        charge = std::max(0, have);
    }
    if (charge > 0) energy->UpdateEnergy(-charge, true);
}

// Clears the current match only if it is still this one, so a controller registered since then
// stays.
void MatchController::OnDestroy() { Unregister(); }

// Prepares the callback, asks for the reachable points and starts the clock. Fighters and items
// wait for the search, the clock does not.
void MatchController::Start() {
    AudioController::Instance()->PlayBackgroundMusic(kMusic, -1, false);
    if (isAutoNavigateToLogin && !GetWorld().Find("(singleton) PhotonNetworkManager")) GetWorld().Scenes().Load("Login");

    // The search starts from the map's CenterPoint, or from this object if the map has none.
    Vec3 centre = GetTransform().Position();
    if (GameObject* c = GetWorld().Find("CenterPoint")) centre = c->GetTransform().Position();
    // The answer may come after the scene has gone. The reference then yields null and the
    // callbacks do nothing, where a plain pointer would dangle.
    engine::Ref<MatchController> self(this);
    // Must be stored before the query is made, because SpawnPointsFound runs it when the answer
    // arrives.
    onGetSpawnPointCompleted = [self] {
        MatchController* m = self.Get();
        if (!m) return;
        m->CreatePlayer();
        m->StartSpawnItem(m->NextItemDelay());
    };
    GetWorld().Service<engine::Navigation>().QueryReachable(centre, kSpawnSearchCost, [self](const engine::NavQuery& q) {
        if (MatchController* m = self.Get()) m->SpawnPointsFound(q.WorldPositions());
    });
    // The clock runs from the first frame: the set-up counts against the match time.
    SetRemainingTime();
    // With a MaxTime of 180, the direct call above shows 179 at once, and the repeats bring it to
    // 0 after 179 seconds.
    InvokeRepeating("SetRemainingTime", 1, 1);
    StatsDataController::SetPlayedMatchTimes(StatsDataController::PlayedMatchTimes() + 1);
}

// Leaves at least one spawn point in the list, then continues the set-up.
void MatchController::SpawnPointsFound(std::vector<Vec3> reachable) {
    listSpawnPoint = PickSpawnPoints(reachable);
    if (listSpawnPoint.empty()) {
        // A map whose centre reaches nothing still gets its fighters: they stand at the centre.
        GetWorld().GetLog().Warning("MatchController: the spawn-point search found no point, fighters start at the centre");
        GameObject* c = GetWorld().Find("CenterPoint");
        listSpawnPoint.push_back(c ? c->GetTransform().Position() : GetTransform().Position());
    }
    if (onGetSpawnPointCompleted) {
        // Moved out and cleared before the call, so a second search result cannot start the set-up
        // again, and the callback may safely replace the member.
        auto done = std::move(onGetSpawnPointCompleted);
        onGetSpawnPointCompleted = nullptr;
        done();
    }
}

// Picks evenly from the list; the indexing relies on Range leaving out its upper bound. Before the
// search has answered, the controller's own position is used.
Vec3 MatchController::RandomSpawnPoint() {
    if (listSpawnPoint.empty()) return GetTransform().Position();
    return listSpawnPoint[size_t(GetWorld().GetRandom().Range(0, int(listSpawnPoint.size())))];
}

// True just for the master of a real online room. Without a connection, or in an offline room,
// there is nobody to send to.
bool MatchController::SendsToOthers() const {
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    return rooms.IsConnected() && !rooms.OfflineMode() && rooms.IsMasterClient();
}

// True for the one client that drives the match. Unconnected or in an offline room, this client
// ticks without sending; an online master does both; other online clients do neither and wait for
// the master's messages.
bool MatchController::TicksClock() const {
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    return !rooms.IsConnected() || rooms.IsMasterClient();
}

// The flag lets the set-up run once per controller. The bots come first, so the team choice after
// the delay can count them.
void MatchController::CreatePlayer() {
    if (setUpDone) return;
    setUpDone = true;
    // In an online room the master's bots are networked ones (CreateAIPlayer), never bots that
    // only this client would see.
    if (TicksClock() && S().useAI) {
        if (S().isCreateAIFromStartMatch) {
            const auto& range = MatchDataController::Instance()->baseData.InitAIAmount;
            // The two configured numbers are passed to the random range; a setting without exactly
            // two entries gives no starting bots.
            const int n = range.size() == 2 ? GetWorld().GetRandom().Range(range[0], range[1]) : 0;
            // False means present from the start, so these bots are not announced as joining.
            for (int i = 0; i < n; ++i) CreateAIPlayer(false);
        }
        // Starts the chain of later joiners, also when no bots were made at the start.
        CheckAndCreateAI();
    }
    Delay(kTeamChoiceDelay, [this] { ChooseTeamAndCountDown(); });
}

// The team has to be written into the own record before GetKills, which uses it to decide which
// total belongs on the left. CreateOwnFighter later sends the same record to peers in an online
// room.
void MatchController::ChooseTeamAndCountDown() {
    GetListPlayer();
    character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team = OwnTeam();
    GetKills();
    // The rows, tallies and minimap are up during the countdown, before any fighter of ours.
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->FirstSetListPlayers();
        hud->SetMiniMap();
        hud->SetMatchStats();
    }
    // Started before the dialog is shown, so readyCountdown already holds the first number when it
    // opens.
    CountDown(kCountDownFrom);
    // The fighter comes from the countdown itself, so the dialog holds no callback.
    if (ReadyDialog* dialog = ReadyDialog::Instance()) {
        dialog->Set();
        dialog->Show(nullptr);
    }
}

// 3, 2, 1 a second apart, "GO!!!", closed 0.7 s later; the fighter comes 0.5 s after closing.
void MatchController::CountDown(int step) {
    auto* audio = AudioController::Instance();
    if (step > 0) {
        readyCountdown = std::to_string(step);
        // The first number shows with the dialog itself, without a tick.
        if (step != kCountDownFrom) audio->PlaySound("snd_readyCountdown", kCountDownVolume);
        // Each step schedules the next. Counting from 3, the numbers come at 0, 1 and 2 seconds,
        // "GO!!!" at 3, the text clears at 3.7 and the fighter is created at 4.2.
        Delay(1, [this, step] { CountDown(step - 1); });
        return;
    }
    readyCountdown = "GO!!!";
    audio->PlaySound("snd_go", kGoVolume);
    Delay(0.7f, [this] {
        readyCountdown.clear();
        Delay(0.5f, [this] { CreateOwnFighter(); });
    });
}

void MatchController::CreateOwnFighter() {
    // The match clock already runs during the countdown, so a very short match can be over by now;
    // no fighter is made then, nor a second one if it exists.
    if (characterController || MatchContext::IsOver()) return;
    // Set before the fighter is made, so code that runs during its creation already finds the
    // match started.
    SetStatus(Status::Started);
    MatchNetwork* net = GetComponent<MatchNetwork>();
    // One point for the creation and the placing: peers create the copy where it stays.
    const Vec3 spawn = RandomSpawnPoint();
    // Online, the record travels with the creation so that peers can build the same fighter;
    // otherwise a local template is enough.
    GameObject* go = net && MatchNetwork::Online(GetWorld())
                         ? net->InstantiateFighter(MatchNetwork::kOwnFighterOnline,
                                                   character::CharacterDataController::Instance()->currentCharacterDataInMatch,
                                                   spawn)
                         : GetWorld().GetResources().Instantiate(kOwnFighterOffline);
    if (!go) return;
    go->GetTransform().SetPosition(spawn);
    go->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    auto* fighter = go->GetComponent<CharacterControllerInMatch>();
    characterController = fighter;
    if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>()) rig->character = go;
    // Fighters listed earlier set their head info while there was no own fighter. They do it again
    // now that characterController is set.
    for (auto& other : ListPlayer)
        if (CharacterControllerInMatch* f = other.Get()) f->SetHeadInfo();
    // At the end of the list; the fighter's own start may have listed it already.
    std::erase_if(ListPlayer, [fighter](const auto& p) { return p.Get() == fighter; });
    ListPlayer.emplace_back(fighter);
}

// Both ends of a level range count, and the last matching row wins because the loop does not stop.
// With rows 1 to 5 and 5 to 10, level 5 gets the second row's value; a level outside the rows gets
// the default.
float MatchController::AimScatterForLevel(int level) {
    float value = kDefaultAimScatter;
    for (const auto& row : character::CharacterDataController::Instance()->baseData.AIBaseData.RatingForEachLevel)
        if (row.Level.size() >= 2 && level >= row.Level[0] && level <= row.Level[1]) value = row.DeflectionValue;
    return value;
}

// Makes a bot with a generated record, a team and an aim suited to the player. isOnline asks for a
// join announcement and matters only for a bot made locally. Returns null if the object could not
// be made.
CharacterControllerInMatch* MatchController::CreateAIPlayer(bool isOnline) {
    auto* characters = character::CharacterDataController::Instance();
    character::CharacterDataController::CharacterDataInMatch record = characters->GetCharacterDataForAI();
    // The team must be in the record before the object is made, because a networked bot sends the
    // record along at creation.
    record.Team = GetTeam();
    // An online room's bot is a networked fighter that carries its record as creation data and
    // announces its own join; an offline room's is made here alone.
    MatchNetwork* net = GetComponent<MatchNetwork>();
    const bool networked = net && MatchNetwork::Online(GetWorld());
    GameObject* go = networked ? net->InstantiateFighter(MatchNetwork::kBotOnline, record, RandomSpawnPoint())
                               : GetWorld().GetResources().Instantiate(kBotOffline);
    if (!go) return nullptr;
    // A networked bot was already given its point at creation. Drawing another here would place it
    // somewhere else than on the peers.
    if (!networked) go->GetTransform().SetPosition(RandomSpawnPoint());
    go->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    // Moves the navigation agent to the same point as the object, so its paths start where the bot
    // stands.
    if (auto* agent = go->GetComponent<engine::NavMeshAgent>()) agent->Warp(go->GetTransform().Position());
    auto* bot = go->GetComponent<CharacterControllerInMatch>();
    if (!networked) {
        bot->SetOwnedData(record);
        bot->SetInfoByData();
    }
    if (auto* brain = go->GetComponent<CharacterAIController>())
        brain->deflectionValue = AimScatterForLevel(characters->currentCharacterDataInMatch.Level);
    // Lists the new bot at once, so the joiner's limit check and PlayerJoinedMatch can see it.
    GetListPlayer();
    if (isOnline && !networked) PlayerJoinedMatch(record.ID);
    return bot;
}

// ---- the clock ----

void MatchController::SetRemainingTime() {
    // A peer's "SetRemainingTime" by name would make the master count a second twice.
    if (!TicksClock() || MatchContext::IsOver() || MatchNetwork::RefusesRemote(GetWorld())) return;
    remainingTimeOfThisMatch -= 1;
    if (UIMatchController* hud = UIMatchController::Instance()) hud->SetTimeRemaining();
    // On the last second MatchOver runs before the time is sent, so peers are told of the end
    // first and then get a time of 0.
    if (remainingTimeOfThisMatch <= 0) MatchOver();
    if (SendsToOthers())
        if (MatchNetwork* net = GetComponent<MatchNetwork>()) net->SendRemainingTime(remainingTimeOfThisMatch);
}

// Takes over the time given and redraws it. A time of 0 does not end the match here; MatchOver
// does that.
void MatchController::GetRemainingTime(int time) {
    remainingTimeOfThisMatch = time;
    if (UIMatchController* hud = UIMatchController::Instance()) hud->SetTimeRemaining();
}

// Stores the time without redrawing the HUD or sending anything.
void MatchController::SendCurrentRemainingTime(int newNemainingTime) { remainingTimeOfThisMatch = newNemainingTime; }

// Waits a random time, may add one bot and then schedules itself again. The settings are read at
// each round, so a change takes effect at the next one.
void MatchController::CheckAndCreateAI() {
    const int wait = GetWorld().GetRandom().Range(kJoinerWaitMin, kJoinerWaitEnd);
    Delay(float(wait), [this] {
        const auto& config = MatchDataController::Instance()->baseData;
        if (config.AllowInitAIDruringMatch) {
            if (MatchContext::IsOver()) return;  // the joiner stops for good
            // A full match skips this round but does not end the chain, so a place that becomes
            // free can be filled later.
            if (int(ListPlayer.size()) < config.MaxPlayers) CreateAIPlayer(true);
        }
        CheckAndCreateAI();
    });
}

// Seconds until the next drop, drawn anew each time; 10 if the setting is not a pair.
int MatchController::NextItemDelay() {
    const auto& range = MatchDataController::Instance()->baseData.ItemSpawnTime;
    if (range.size() != 2) return 10;
    return GetWorld().GetRandom().Range(range[0], range[1]);
}

// Runs as a chain of delays until the match is over. Clients that do not drive the match keep the
// chain going without dropping, so one that becomes master during the match starts dropping items
// at its next turn.
void MatchController::StartSpawnItem(int seconds) {
    Delay(float(seconds), [this] {
        if (MatchContext::IsOver()) return;
        if (TicksClock()) {
            const auto& items = economy::ItemDataController::Instance()->baseData.listItem;
            if (items.empty() || listSpawnPoint.empty()) {
                GetWorld().GetLog().Warning("MatchController: no item or no spawn point to drop an item at");
            } else {
                const std::string& id = items[size_t(GetWorld().GetRandom().Range(0, int(items.size())))].ID;
                const Vec3 at = RandomSpawnPoint();
                SpawnItem(id, at);
                // Peers get the drawn item and point rather than drawing their own, so the item
                // lies in the same place everywhere.
                if (SendsToOthers())
                    if (MatchNetwork* net = GetComponent<MatchNetwork>()) net->SendSpawnItem(id, at);
            }
        }
        StartSpawnItem(NextItemDelay());
    });
}

// Drops an item only if its ID is in the item list and its position is finite. A NaN or infinite
// coordinate is refused with the same warning as an unknown ID.
void MatchController::SpawnItem(const std::string& itemID, Vec3 position) {
    const auto& items = economy::ItemDataController::Instance()->baseData.listItem;
    const bool known = std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.ID == itemID; });
    if (!known || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        GetWorld().GetLog().Warning("MatchController: no item \"" + itemID + "\" to drop");
        return;
    }
    ItemShowInMatchController::SpawnItem(itemID, position);
}

// ---- match over ----

void MatchController::MatchOver() {
    // Once per match: a repeated or late call must not count the kills again. Only the room's
    // master ends a match for others.
    if (matchOverRun || MatchContext::IsOver() || MatchNetwork::RefusesRemote(GetWorld())) return;
    matchOverRun = true;
    ShowRespawning(false);
    // Kills come from the own fighter's record if there is one. Without a fighter, for example
    // when the time ran out during the countdown, the stored match record is used, and 0 if that
    // is absent too.
    CharacterControllerInMatch* own = characterController.Get();
    int kills = 0;
    if (own && own->data && own->data->Stats)
        kills = own->data->Stats->Kills;
    else if (auto& stats = StatsDataController::Instance()->statsInMatch)
        kills = stats->Kills;  // the record the own fighter would carry
    ReportMatchEnd(kills);
    auto* quests = liveops::DailyQuestDataController::Instance();
    auto* achievements = liveops::AchievementDataController::Instance();
    quests->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", kills);
    achievements->IncreaseProgressAchievement("Achievement_KillEnemy", kills);
    SetStatus(Status::Over);
    // The list is rebuilt first, so a fighter that has joined since the last refresh is locked as
    // well.
    GetListPlayer();
    for (auto& p : ListPlayer)
        if (CharacterControllerInMatch* f = p.Get()) f->LockMove();
    // MatchOver can be called before the time is up, so the clock is set to 0 and its repeat
    // stopped here.
    remainingTimeOfThisMatch = 0;
    CancelInvoke("SetRemainingTime");
    quests->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 1);
    achievements->IncreaseProgressAchievement("Achievement_CompleteMatch", 1);
    // The card dialog is prepared now but shown only after the alert. The callback looks it up
    // again then, because it may be gone by that time.
    if (PickRandomBonusRewardDialog* pick = PickRandomBonusRewardDialog::Instance()) pick->Set();
    auto toCards = [] {
        AudioController::Instance()->StopBackgroundMusic();
        if (PickRandomBonusRewardDialog* pick = PickRandomBonusRewardDialog::Instance()) pick->Show();
    };
    // The screen shows its match-over alert for the same time before the card pick.
    if (UIMatchController* hud = UIMatchController::Instance())
        hud->ShowMatchOverAlert(toCards);
    else
        Delay(kMatchOverAlertSeconds, toCards);
    if (SendsToOthers())
        if (MatchNetwork* net = GetComponent<MatchNetwork>()) net->SendMatchOver();
}

// Adds the kills to the career total in strict order: read from the server, add, save, then
// refresh the ranking and publish. With 120 stored and 7 made, 127 is saved. If the read fails
// nothing is added, since a sum on an unread total could overwrite the real one, but the profile
// is still published.
void MatchController::ReportMatchEnd(int kills) {
    auto* stats = StatsDataController::Instance();
    // The callbacks hold the world and the statistics rather than this controller, because the
    // answer can come after the match scene has closed.
    engine::World* world = &GetWorld();
    stats->GetStatisticsOnServer(
        [stats, kills] {
            stats->dataOnServer.TotalKills += kills;
            stats->SaveDataOnServer([] {
                liveops::RankingDataController::Instance()->GetMyRanking(liveops::RankingDataController::RankingType::TotalKills);
                // Published after the save, so the profile carries this match's kills.
                character::CharacterDataController::Instance()->SetPublisherData();
            });
        },
        [world, kills](const std::string& reason) {
            world->GetLog().Error("MatchController: the career statistics could not be read, " + std::to_string(kills) +
                                  " kills of this match are not counted: " + reason);
            character::CharacterDataController::Instance()->SetPublisherData();
        });
}

// Ignored until the own fighter exists and after the match is over. The list has to be rebuilt
// before the lookup, which searches nothing else.
void MatchController::PlayerJoinedMatch(const std::string& playerID) {
    if (MatchContext::IsOver() || !characterController) return;
    GetListPlayer();
    CharacterControllerInMatch* f = GetPlayerById(playerID);
    if (!f || !f->data) return;
    GetWorld().GetLog().Info("Player Joined Match: " + f->data->Name);
    RefreshHudPlayers();
    // One client adds the join to the feed, so the event is not entered by every client at once.
    if (TicksClock())
        if (MatchEventsLog* feed = MatchEventsLog::Instance()) feed->AddEvent(MatchEventsLog::EventType::PlayerJoinedMatch, {playerID});
    // The newcomer learns the state of the fighters run here; the master counts it in.
    if (MatchNetwork* net = GetComponent<MatchNetwork>(); net && MatchNetwork::Online(GetWorld())) net->JoinedMatch(playerID);
}

// ---- the fighters ----

void MatchController::GetListPlayer() {
    // Finds the fighters anew and sorts them by kills, highest first. Kills of 2, 5 and 2 give 5,
    // 2, 2, and the stable sort leaves the two equal ones as they were found. A fighter without a
    // record counts as 0.
    std::vector<CharacterControllerInMatch*> all = GetWorld().FindObjectsOfType<CharacterControllerInMatch>();
    std::stable_sort(all.begin(), all.end(), [](CharacterControllerInMatch* a, CharacterControllerInMatch* b) {
        const int ka = a->data && a->data->Stats ? a->data->Stats->Kills : 0;
        const int kb = b->data && b->data->Stats ? b->data->Stats->Kills : 0;
        return ka > kb;
    });
    // Refilled in place, so GetListPlayer must not be called from inside a loop over ListPlayer.
    ListPlayer.clear();
    for (CharacterControllerInMatch* f : all) ListPlayer.emplace_back(f);
}

// Searches the list as last built, so a fighter that joined since then is not found until
// GetListPlayer runs. Destroyed fighters and those without a record are passed over.
CharacterControllerInMatch* MatchController::GetPlayerById(const std::string& characterID) {
    for (auto& p : ListPlayer)
        if (CharacterControllerInMatch* f = p.Get(); f && f->data && f->data->ID == characterID) return f;
    return nullptr;
}

namespace {
// A missing fighter, record or statistics counts as 0 kills, so callers need no checks of their
// own.
int KillsOf(const CharacterControllerInMatch* f) { return f && f->data && f->data->Stats ? f->data->Stats->Kills : 0; }
}  // namespace

std::vector<CharacterControllerInMatch*> MatchController::GetListPlayerByTeam(int team) {
    std::vector<CharacterControllerInMatch*> out;
    for (auto& p : ListPlayer)
        if (CharacterControllerInMatch* f = p.Get(); f && f->data && f->data->Team == team) out.push_back(f);
    // Sorted again, since kills may have changed after ListPlayer was built.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return KillsOf(a) > KillsOf(b); });
    return out;
}

int MatchController::OwnTeam() {
    // Online, free-for-all players draw at the same moment on different clients and cannot see
    // each other's draw: the room's actor number keeps them apart, above every bot's draw.
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    if (S().currentGameMode == GameMode::FreeKilling && MatchNetwork::Online(GetWorld()) && rooms.LocalActorNumber() > 0)
        return kActorTeamBase + rooms.LocalActorNumber();
    return GetTeam(true);
}

// Picks a team number for a fighter about to be made. ownFighter matters only in an offline
// free-for-all, where it decides the colour group the number must fall in.
int MatchController::GetTeam(bool ownFighter) {
    GetListPlayer();
    const int count = int(ListPlayer.size());
    switch (S().currentGameMode) {
        case GameMode::FreeKilling: {
            // Every fighter on its own: a draw that another fighter here already has is drawn again.
            auto taken = [this](int team) {
                for (auto& p : ListPlayer)
                    if (CharacterControllerInMatch* f = p.Get(); f && f->data && f->data->Team == team) return true;
                const auto& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
                // The own record's team counts only once the own fighter exists; before that it
                // may be left over from an earlier match.
                return characterController && own.Team == team;
            };
            // Offline only: online, every client's own draw would aim at the same colour.
            const bool colours = !MatchNetwork::Online(GetWorld());
            auto ownColour = [](int team) { return (team - 1) % kFighterColours == 0; };
            int team = 0;
            // With 3 fighters listed, a draw of 1 gives team 5. The number is drawn again while it
            // is taken or, offline, while its colour is wrong: the own fighter needs one where
            // team - 1 divides evenly by kFighterColours, and bots need one where it does not.
            do team = count + GetWorld().GetRandom().Range(1, 9999) + 1;
            while (taken(team) || (colours && ownColour(team) != ownFighter));
            return team;
        }
        case GameMode::TeamDeathmatch: {
            if (ListPlayer.empty()) return 1;
            int one = 0, two = 0;
            for (auto& p : ListPlayer)
                if (CharacterControllerInMatch* f = p.Get(); f && f->data) {
                    if (f->data->Team == 1) ++one;
                    if (f->data->Team == 2) ++two;
                }
            // The smaller team gets the newcomer and a tie goes to team 1: 2 against 1 gives team
            // 2, 2 against 2 gives team 1.
            return one > two ? 2 : 1;
        }
        default: return 1;
    }
}

// Fills the two totals with the own side on the left. Both are cleared first, so a mode without a
// case here shows 0 to 0.
void MatchController::GetKills() {
    totalKillsLeft = 0;
    totalKillsRight = 0;
    GetListPlayer();
    const auto& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    switch (S().currentGameMode) {
        case GameMode::FreeKilling:
            // The right total is the best single opponent, not a sum: with 4 own kills and
            // opponents at 2 and 6, it reads 4 to 6.
            for (auto& p : ListPlayer)
                if (CharacterControllerInMatch* f = p.Get(); f && f->data && f->data->ID != own.ID)
                    totalKillsRight = std::max(totalKillsRight, KillsOf(f));
            if (CharacterControllerInMatch* me = characterController.Get()) totalKillsLeft = KillsOf(me);
            break;
        case GameMode::TeamDeathmatch: {
            int s1 = 0, s2 = 0;
            for (auto& p : ListPlayer)
                if (CharacterControllerInMatch* f = p.Get(); f && f->data) {
                    if (f->data->Team == 1) s1 += KillsOf(f);
                    if (f->data->Team == 2) s2 += KillsOf(f);
                }
            // The sums swap by own team: with 5 kills for team 1 and 3 for team 2, a team 2 player
            // sees 3 on the left and 5 on the right. An own team other than 1 or 2 leaves both at
            // 0.
            if (own.Team == 1) {
                totalKillsLeft = s1;
                totalKillsRight = s2;
            } else if (own.Team == 2) {
                totalKillsLeft = s2;
                totalKillsRight = s1;
            }
            break;
        }
        default: break;
    }
}

// The place is the position in ListPlayer, so it is as fresh as the last GetListPlayer. No kills
// means no place. With onlyInRankCondition, just first and second count, and second needs six
// listed fighters: among five, the runner-up gets 0, but 2 without the condition.
int MatchController::GetPlayerRank(const std::string& playerID, bool onlyInRankCondition) {
    int place = 0;
    for (size_t i = 0; i < ListPlayer.size(); ++i) {
        CharacterControllerInMatch* f = ListPlayer[i].Get();
        if (!f || !f->data || f->data->ID != playerID) continue;
        if (KillsOf(f) == 0) return 0;
        place = int(i) + 1;
        break;
    }
    // Someone not in the match holds no place (never a first place for an absent player).
    if (place == 0) return 0;
    if (!onlyInRankCondition) return place;
    if (place == 1) return 1;
    if (place == 2 && ListPlayer.size() >= 6) return 2;
    return 0;
}

// Gives plain pointers to the fighters still alive, in list order; they are meant for use at once,
// not for keeping.
std::vector<CharacterControllerInMatch*> MatchController::Players() {
    std::vector<CharacterControllerInMatch*> out;
    for (auto& p : ListPlayer)
        if (CharacterControllerInMatch* f = p.Get()) out.push_back(f);
    return out;
}

float MatchController::RespawnTime() const { return float(MatchDataController::Instance()->PlayerRespawnTime()); }

GameObject* MatchController::AddUIGameplayElement(const std::string& templateName, GameObject& follow) {
    // The HUD places the element if it has its layer. Otherwise a copy goes to the centre of the
    // layer from SetUpScene, and null is returned if there is no layer or no such template.
    if (UIMatchController* hud = UIMatchController::Instance(); hud && hud->assignObjects.uiGameplayRoot.Get())
        return hud->AddUIGameplayElement(templateName, follow);
    engine::RectTransform* layer = uiGameplayRoot.Get();
    if (!layer) return nullptr;
    GameObject* element = GetWorld().GetResources().Instantiate(templateName, &layer->GetTransform());
    if (element) engine::RectOf(*element).SetAnchoredPosition({0, 0});
    return element;
}

engine::Vec2 MatchController::GameplayUiSize() const {
    if (engine::RectTransform* layer = uiGameplayRoot.Get()) {
        const engine::Rect r = layer->GetRect();
        // A layer that has no size yet would give 0, so the screen size is used until it has one.
        if (r.width > 0 && r.height > 0) return {r.width, r.height};
    }
    return GetWorld().Service<engine::Screen>().Size();
}

void MatchController::ShowTextAlert(const std::string& text) {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->ShowTextAlert(text);
}

void MatchController::OwnFighterStarted(CharacterControllerInMatch&) {
    // The screen was first filled during the countdown, when no own fighter existed, so rows,
    // minimap and tallies are built again here.
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->FirstSetListPlayers();
        hud->SetMiniMap();
        hud->SetMatchStats();
    }
    if (WeaponSelectionDialog* panel = WeaponSelectionDialog::Instance()) panel->Set();
}

void MatchController::ShowRespawning(bool isShow) {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->ShowRespawning(isShow);
}

void MatchController::ShowKilledEnemyAlert(const std::string& enemyName, float exp, int gold) {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->ShowKilledEnemyAlert(enemyName, exp, gold);
}

void MatchController::ShowWereKilledByEnemyAlert(const std::string& enemyName) {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->ShowWereKilledByEnemyAlert(enemyName);
}

// Runs after a change in kills and updates the existing rows; a change in who is playing goes
// through RefreshHudPlayers.
void MatchController::RefreshMatchStats() {
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->SetListPlayers();
        hud->SetMatchStats();
    }
}

void MatchController::RefreshMiniMap() {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->SetMiniMap();
}

void MatchController::EnergyIncreased() {
    if (PowerUpButtonController* b = PowerUpButtonController::Instance()) b->EnergyIncreased();
}

void MatchController::PowerUpEnded() {
    if (PowerUpButtonController* b = PowerUpButtonController::Instance()) b->Set();
}

void MatchController::ItemPickedUp(const std::string& itemID) {
    if (UIMatchController* hud = UIMatchController::Instance()) hud->ItemPickedUp(itemID);
}

void MatchController::RefreshHudPlayers() {
    if (UIMatchController* hud = UIMatchController::Instance()) {
        hud->FirstSetListPlayers();
        hud->SetMiniMap();
        hud->SetMatchStats();
    }
}

void MatchController::AddKillEvent(const std::string& killerID, const std::string& victimID) {
    // The order of the IDs carries the meaning: killer first, victim second.
    if (MatchEventsLog* feed = MatchEventsLog::Instance()) feed->AddEvent(MatchEventsLog::EventType::KilledEnemy, {killerID, victimID});
}

}  // namespace game
