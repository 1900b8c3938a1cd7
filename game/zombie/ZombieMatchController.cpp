/*
 * Directs a zombie level from scene set-up to the end screen. Start checks the level, takes the
 * energy and searches for spawn points; the answer continues through SpawnPointsFound and
 * SetUpLevel to a countdown that calls StartLevel. From there each wave goes through
 * StartInitZombie, EndLeadIn and InitZombieGroup, while CheckNextWave polls for a cleared field
 * and TimeInterval runs the clock. Both lead to MatchOver, which does its work once. The steps
 * share currentWaveIndex, pendingGroups and listZombieAlive, and delayed wave steps test IsOver
 * first because they can fire after the end.
 */
#include "game/zombie/ZombieMatchController.h"

#include <algorithm>
#include <numeric>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/device/Screen.h"
#include "engine/map/MapScene.h"
#include "engine/nav/Navigation.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/ReadyAlert.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "game/liveops/GoalProgress.h"
#include "game/liveops/RankingDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/CharacterAIControllerInZombieMatch.h"
#include "game/zombie/ZombieBundleTemplates.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

ZombieMatchController* ZombieMatchController::Instance() {
    return engine::CurrentWorld().FindObjectOfType<ZombieMatchController>();
}

// These names are the strings that Invoke, InvokeRepeating and CancelInvoke use below, so a
// renamed operation must change in both places.
void ZombieMatchController::RegisterOps(engine::OpRegistrar<ZombieMatchController>& ops) {
    ops.Add("TimeInterval", &ZombieMatchController::TimeInterval);
    ops.Add("CheckNextWave", &ZombieMatchController::CheckNextWave);
    ops.Add("StartInitZombie", &ZombieMatchController::StartInitZombie);
    ops.Add("MatchOver", &ZombieMatchController::MatchOver);
    ops.Add("SpawnItem", &ZombieMatchController::SpawnItem);
}

void ZombieMatchController::SetUpScene(engine::World& world, engine::Scene&, const engine::MapDefinition& map) {
    world.CreateObject("ZombieMatchController")->AddComponent<ZombieMatchController>();
    // The ground mark an aimed bomb or rocket follows; the item buttons find it when they wake.
    world.CreateObject(ItemInMatchUI::kMarkName)->SetActive(false);
    ZombieUIMatchController::Build(world);
    // The map's camera hangs under a new rig that carries the follow behaviour. A map without that
    // camera gets no rig, which CreateFighters allows for.
    if (GameObject* view = world.Find(map.cameraName)) {
        GameObject* rig = world.CreateObject("CameraRig");
        view->GetTransform().SetParent(&rig->GetTransform(), true);
        auto* follow = rig->AddComponent<CameraPlayerController>();
        auto* cam = view->GetComponent<engine::Camera>();
        if (!cam) cam = view->AddComponent<engine::Camera>();
        follow->camera = cam;
    }
}

void ZombieMatchController::RegisterTemplates(engine::Resources& resources) {
    // The base template is looked up when an object is built, not here, so the base may be
    // registered later. The lambda keeps only the pointer and the reference: the name must be a
    // lasting constant and the resources must outlive the template.
    auto alias = [&resources](const char* name, const char* base) {
        resources.RegisterTemplate(name, [&resources, base](GameObject& root) {
            if (const engine::Template* t = resources.LoadTemplate(base)) t->build(root);
        });
    };
    alias(kOwnFighter, MatchController::kOwnFighterOffline);
    // A team-mate is the player's body with the zombie-mode brain on it.
    resources.RegisterTemplate(kBot, [&resources](GameObject& root) {
        if (const engine::Template* t = resources.LoadTemplate(MatchController::kOwnFighterOffline)) t->build(root);
        root.AddComponent<CharacterAIControllerInZombieMatch>();
    });
}

// Item and reward records outlive a single match, so they are reset here, before Start and before
// a fighter exists that could add to them.
void ZombieMatchController::Awake() {
    isClearedAllZombies = false;
    for (const char* name : {"rank_1_icon", "rank_2_icon"})
        if (const engine::Sprite* sprite = GetWorld().GetResources().LoadSprite(name)) rankSprites.push_back(sprite);
    economy::ItemDataController::Instance()->ResetItemAtMatchStart();
    rewards::RewardDataController::Instance()->ResetRewardInMatch();
    Master::S().currentGameMode = Master::GameMode::Zombie;
    SetStatus(Status::Ready);
    Register();
    if (GameObject* over = GetWorld().Find("OverheadPosition")) overHeadPosition = over->GetTransform().Position();
}

void ZombieMatchController::OnDestroy() {
    CancelInvoke();
    Unregister();
}

// Points into levelData, the level's private copy, and is null when the level lacks the chosen
// difficulty. Do not keep the pointer across an assignment to levelData.
const ZombieMatchController::DetailData* ZombieMatchController::Detail() const {
    return levelData.Detail(S().difficultMode);
}

int ZombieMatchController::NumberOfWaves() const {
    const DetailData* d = Detail();
    return d ? int(d->ListZombieWave.size()) : 0;
}

void ZombieMatchController::LeaveLevel(const std::string& why) {
    GetWorld().GetLog().Error("ZombieMatchController: " + why + "; back to the menu");
    // Over is set before the load so that callbacks still to come find the match finished.
    SetStatus(Status::Over);
    LoadScene::Load("Menu");
}

void ZombieMatchController::Start() {
    AudioController::Instance()->PlayBackgroundMusic(kMusic);
    const Statics& s = S();
    // A level or difficulty the table does not hold cannot be played; neither can a level
    // without waves, which would be won at once.
    LevelData* level = ZombieMatchDataController::Instance()->GetLevelDataByLevelID(s.levelID);
    if (!level) return LeaveLevel("no level \"" + s.levelID + "\"");
    // A copy is needed because SizeSpawnGroups rewrites the group amounts. Written into the shared
    // table, the raised amounts would be raised again on a replay.
    levelData = Master::CloneObject(*level);
    const DetailData* detail = Detail();
    if (!detail) return LeaveLevel("level \"" + s.levelID + "\" has no difficulty " + std::to_string(int(s.difficultMode)));
    if (detail->ListZombieWave.empty()) return LeaveLevel("level \"" + s.levelID + "\" has no wave");
    currentTime = detail->LimitTime;
    // Energy is taken after the level has passed its checks, so a level that cannot be played
    // costs nothing.
    if (!TakeEnergy(*detail)) return;

    Vec3 centre = GetTransform().Position();
    if (GameObject* c = GetWorld().Find("CenterPoint")) centre = c->GetTransform().Position();
    listSpawnPoint.clear();
    // The search can answer after this scene has gone, so the callback holds a Ref and does
    // nothing once the director no longer exists. Set-up continues in SpawnPointsFound, not after
    // this call.
    engine::Ref<ZombieMatchController> self(this);
    GetWorld().Service<engine::Navigation>().QueryReachable(centre, kSpawnSearchCost, [self](const engine::NavQuery& q) {
        if (ZombieMatchController* m = self.Get()) m->SpawnPointsFound(q.WorldPositions());
    });
}

// Returns false after already sending the player to the menu, so the caller must simply stop.
// Holding exactly the cost is enough: with a cost of 5, 5 held passes and 4 does not.
bool ZombieMatchController::TakeEnergy(const DetailData& detail) {
    auto* energy = economy::EnergyDataController::Instance();
    const int cost = S().maxPlayer <= 1 ? detail.EnergyRequireForSOLO : detail.EnergyRequireForTeam;
    // A replay from the end screen reaches here without the selection dialog's check.
    if (energy->dataOnServer.CurrentEnegies < cost) {
        GetWorld().GetLog().Warning("ZombieMatchController: " + std::to_string(cost) + " energy needed, " +
                                    std::to_string(energy->dataOnServer.CurrentEnegies) + " held");
        SetStatus(Status::Over);
        LoadScene::Load("Menu", "", "", "", [] { DialogController::Show("BuyEnergyDialog"); });
        return false;
    }
    energy->UpdateEnergy(-cost, true);
    return true;
}

// SetUpLevel runs only once the list has at least one point, since fighters, zombies and items all
// draw their places from it.
void ZombieMatchController::SpawnPointsFound(const std::vector<Vec3>& reachable) {
    listSpawnPoint = engine::SampleFromLast(reachable, kSpawnNodeStep);
    if (listSpawnPoint.empty()) {
        // Nothing may stand on an empty list: everyone starts at the centre.
        GetWorld().GetLog().Warning("ZombieMatchController: the spawn-point search found no point, using the centre");
        GameObject* c = GetWorld().Find("CenterPoint");
        listSpawnPoint.push_back(c ? c->GetTransform().Position() : GetTransform().Position());
    }
    SetUpLevel();
}

// Draws are independent, so several zombies of one group can share a point. The fallback to the
// director's own position covers a call before the search has answered.
Vec3 ZombieMatchController::RandomSpawnPoint() {
    if (listSpawnPoint.empty()) return GetTransform().Position();
    return listSpawnPoint[size_t(GetWorld().GetRandom().Range(0, int(listSpawnPoint.size())))];
}

// The order matters: the screen's player list and SizeSpawnGroups both read the fighters that
// CreateFighters lists, and SizeSpawnGroups creates the counters that EndLeadIn indexes, so it
// must run before the level can start.
void ZombieMatchController::SetUpLevel() {
    CreateFighters();
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) {
        screen->FirstSetListPlayer();
        screen->SetListItems();
        screen->SetListItemInMatch();
    }
    LoadZombieTemplates();
    SizeSpawnGroups();
    // The screen's 3-2-1 alert starts the level when it has hidden; a level without the screen
    // counts in text alerts.
    if (ReadyAlert* alert = ReadyAlert::Instance()) {
        engine::Ref<ZombieMatchController> self(this);
        alert->Show([self] {
            if (ZombieMatchController* director = self.Get()) director->StartLevel();
        });
    } else {
        ReadyCount(3);
    }
}

// The player counts towards maxPlayer, so the loop starts at 1: maxPlayer 4 makes three
// team-mates. The player joins listPlayer last, which puts the team-mates ahead of an equal score
// until the list is sorted otherwise.
void ZombieMatchController::CreateFighters() {
    auto& resources = GetWorld().GetResources();
    GameObject* own = resources.Instantiate(kOwnFighter);
    if (own) {
        own->GetTransform().SetPosition(RandomSpawnPoint());
        own->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
        characterController = own->GetComponent<CharacterControllerInMatch>();
    }
    auto* characters = character::CharacterDataController::Instance();
    for (int i = 1; i < S().maxPlayer; ++i) {
        auto record = characters->GetCharacterDataForAI();
        GameObject* go = resources.Instantiate(kBot);
        if (!go) break;
        go->GetTransform().SetPosition(RandomSpawnPoint());
        go->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
        auto* bot = go->GetComponent<CharacterControllerInMatch>();
        if (!bot) continue;
        // Team-mates take the player's team. This must be set before the record is handed to the
        // bot, whose info is then set from that data.
        record.Team = characters->currentCharacterDataInMatch.Team;
        bot->SetOwnedData(record);
        bot->SetInfoByData();
        listPlayer.emplace_back(bot);
    }
    if (characterController) listPlayer.emplace_back(characterController.Get());
    if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>(); rig && own) rig->character = own;
}

// Builds one template for each kind the level uses at this difficulty, before the first wave, so
// that InitZombie needs only a map lookup.
void ZombieMatchController::LoadZombieTemplates() {
    auto* bundles = AssetBundleManager::Instance();
    for (const std::string& id : ZombieMatchDataController::Instance()->GetZombieIDAtLevel(S().levelID, S().difficultMode)) {
        std::optional<engine::Template> t;
        if (auto asset = bundles->GetAssetBundle(kZombieBundle, id)) t = ZombieBundleTemplates::FromAsset(*asset);
        if (!t) {
            // A kind the bundle lacks is left out of the level rather than crashing a wave.
            GetWorld().GetLog().Error("ZombieMatchController: no zombie template \"" + id + "\", its groups spawn nothing");
            continue;
        }
        zombieTemplates[id] = std::move(*t);
    }
}

// Counts the fighters actually created rather than maxPlayer. With 50 percent and three fighters a
// group of 4 becomes 4 + 50 × 2 × 4 / 100 = 8. Run it once per level, as a second pass would raise
// the raised amounts.
void ZombieMatchController::SizeSpawnGroups() {
    const int n = int(listPlayer.size());
    const float percent = ZombieDataController::Instance()->baseData.PercentAmountByPlayerAmount;
    DetailData* detail = levelData.Detail(S().difficultMode);
    if (!detail) return;
    for (auto& wave : detail->ListZombieWave)
        for (auto& sequence : wave.ListSequence) sequence.Amount = ZombieDataController::AdjustAmount(sequence.Amount, percent, n);
    // One counter per wave, holding the groups scheduled but not yet spawned. EndLeadIn raises it
    // and InitZombieGroup lowers it.
    pendingGroups.assign(detail->ListZombieWave.size(), 0);
}

// Each call shows one number and schedules the next a second later. ReadyCount(3) shows 3, 2, 1,
// then "GO!!!" and starts the level three seconds after the first number.
void ZombieMatchController::ReadyCount(int left) {
    // The 3-2-1 count before the level starts.
    if (left <= 0) {
        ShowTextAlert("GO!!!");
        StartLevel();
        return;
    }
    ShowTextAlert(std::to_string(left));
    Delay(1, [this, left] { ReadyCount(left - 1); });
}

// The first clock tick comes one second after the start, so a limit of 60 runs out after 60
// seconds.
void ZombieMatchController::StartLevel() {
    InvokeRepeating("TimeInterval", 1, 1);
    SetStatus(Status::Started);
    StartInitZombie();
    ScheduleItem();
}

// Schedules a single spawn, not a repeating one; SpawnItem calls this again, so each gap is drawn
// afresh between the table's two bounds.
void ZombieMatchController::ScheduleItem() {
    const auto& bounds = ZombieMatchDataController::Instance()->baseData->ItemSpawnTimes;
    Invoke("SpawnItem", float(GetWorld().GetRandom().Range(bounds[0], bounds[1])));
}

void ZombieMatchController::StartInitZombie() {
    if (IsOver()) return;
    // The index counts from 0 and the text from 1: index 0 of 5 waves is announced as wave 1 of 5.
    alerts.push_back(ZombieUIMatchController::WaveText(currentWaveIndex + 1, NumberOfWaves()));
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ShowWaveAlert(-1);
    Delay(kWaveLeadIn, [this] { EndLeadIn(); });
}

// Schedules every group of the current wave at its own Time, counted from the end of the lead-in,
// then starts the poll for a cleared field.
void ZombieMatchController::EndLeadIn() {
    if (IsOver()) return;
    const DetailData* detail = Detail();
    if (!detail || currentWaveIndex >= int(detail->ListZombieWave.size())) return;
    const auto& wave = detail->ListZombieWave[size_t(currentWaveIndex)];
    // The index is copied because currentWaveIndex can move on before a late group fires, and that
    // group must lower the counter of its own wave.
    const int index = currentWaveIndex;
    for (const auto& sequence : wave.ListSequence) {
        ++pendingGroups[size_t(index)];
        Delay(sequence.Time, [this, index, id = sequence.ZombieID, level = sequence.ZombieLevel, amount = sequence.Amount] {
            InitZombieGroup(index, id, level, amount);
        });
    }
    isCheckNextWave = true;
    // The first check waits until after the first listed group is due. An earlier one would find
    // nobody alive and pass the wave before it had begun.
    const float first = wave.ListSequence.empty() ? kFirstCheckDelay : wave.ListSequence.front().Time + kFirstCheckDelay;
    InvokeRepeating("CheckNextWave", first, kCheckPeriod);
}

// The counter drops and the zombies join listZombieAlive within one call, so CheckNextWave cannot
// run in between and see neither. It also drops when the match is over.
void ZombieMatchController::InitZombieGroup(int wave, std::string zombieID, int level, int amount) {
    --pendingGroups[size_t(wave)];
    if (IsOver()) return;
    for (int i = 0; i < amount; ++i) InitZombie(zombieID, level, RandomSpawnPoint());
}

// Returns null when the match is over, when the kind has no template or when the zombie table has
// no row for it. What it does return has been added to listZombieAlive, and so holds up the next
// wave.
GameObject* ZombieMatchController::InitZombie(const std::string& zombieID, int level, const Vec3& position) {
    if (IsOver()) return nullptr;
    auto it = zombieTemplates.find(zombieID);
    if (it == zombieTemplates.end()) return nullptr;
    GameObject* go = GetWorld().GetResources().Instantiate(it->second);
    if (!go) return nullptr;
    go->GetTransform().SetPosition(position);
    go->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    if (auto* zombie = go->GetComponent<ZombieController>()) {
        // The asset's name is the kind; a kind the zombie table lacks is not spawned.
        zombie->zombieID = zombieID;
        if (!zombie->SetDataByLevel(level)) {
            GetWorld().Destroy(go);
            return nullptr;
        }
    }
    listZombieAlive.emplace_back(go);
    return go;
}

// Prunes while counting: destroyed zombies and those no longer active in the hierarchy leave the
// list, so neither can hold up a wave.
int ZombieMatchController::ZombiesAlive() {
    std::erase_if(listZombieAlive, [](const engine::Ref<GameObject>& z) { return !z.Get() || !z->ActiveInHierarchy(); });
    return int(listZombieAlive.size());
}

// Runs repeatedly while a wave is on. Before the last wave an empty field is enough to move on,
// even when later groups of this wave are due; those then spawn during the next one.
void ZombieMatchController::CheckNextWave() {
    if (IsOver() || !isCheckNextWave || ZombiesAlive() > 0) return;
    // With 3 waves, indices 0 and 1 move on here and index 2 falls through to the victory test.
    if (currentWaveIndex < NumberOfWaves() - 1) {
        ++currentWaveIndex;
        isCheckNextWave = false;
        // The poll stops here and EndLeadIn starts a new one. Left running, it would go on beside
        // the new one.
        CancelInvoke("CheckNextWave");
        Invoke("StartInitZombie", kNextWaveDelay);
        return;
    }
    // A level is not won while zombies are still due, of this wave or a late group of an
    // earlier one.
    if (std::accumulate(pendingGroups.begin(), pendingGroups.end(), 0) > 0) return;
    // This flag stops the clock in TimeInterval. Without it the time could run out during
    // kVictoryDelay and turn the win into a defeat.
    isClearedAllZombies = true;
    CancelInvoke("CheckNextWave");
    Invoke("MatchOver", kVictoryDelay);
}

// One tick takes one second off the limit. At 0 it ends the match directly, and MatchOver reads
// that as a defeat.
void ZombieMatchController::TimeInterval() {
    if (IsOver() || isClearedAllZombies) {
        CancelInvoke("TimeInterval");
        return;
    }
    currentTime -= 1;
    if (currentTime <= 0) {
        CancelInvoke("TimeInterval");
        MatchOver();
    }
}

void ZombieMatchController::MatchOver() {
    // The clock, the delayed victory and other callers can all arrive here; a second pass would
    // report the score twice.
    if (matchOverRan) return;
    matchOverRan = true;
    for (CharacterControllerInMatch* f : Players()) f->LockMove();
    ZombieUIMatchController* screen = ZombieUIMatchController::Instance();
    if (screen)
        if (GameObject* panel = screen->assignObjects.respawningRoot.Get()) panel->SetActive(false);
    AudioController::Instance()->StopBackgroundMusic();
    // From here IsOver stops groups, items and wave steps that are still scheduled.
    SetStatus(Status::Over);
    if (screen) screen->ChangeUICameraToScreenSpaceCamera();
    CancelInvoke("CheckNextWave");
    CancelInvoke("SpawnItem");
    ReportScore();
    liveops::GoalProgress::ZombieLevelEnded(levelData.LevelID);
    // The time left decides the result: clearing the level froze the clock above 0, while a clock
    // that ran out stands at 0 or below. It must be set before PrepareEndScreen, which chooses its
    // dialog by it.
    isVictory = currentTime > 0;
    alerts.push_back(isVictory ? "Completed" : "Game Over");
    // The end screen is filled (and a defeat granted) under the end alert, and shown after it.
    PrepareEndScreen();
    engine::Ref<ZombieMatchController> self(this);
    auto open = [self] {
        if (ZombieMatchController* m = self.Get()) m->OpenEndScreen();
    };
    // Without the screen there is no end alert to wait for, so the end screen opens at once.
    if (!screen) open();
    else if (isVictory) screen->ShowGameCompletedAlert(open);
    else screen->ShowGameOverAlert(open);
    GetWorld().GetLog().Info(std::string("ZombieMatchController: level ") + (isVictory ? "won" : "lost") +
                             " with " + std::to_string(currentTime) + " s left");
}

// The score is read now and captured by value, because the fighter may be gone when the server
// answers. The server's total is fetched first, then raised and saved, and the ranking is asked
// for only after the save so that it can include the new score. A missing fighter, record or stats
// counts as 0.
void ZombieMatchController::ReportScore() {
    CharacterControllerInMatch* own = characterController.Get();
    const int score = own && own->data && own->data->Stats ? own->data->Stats->Score : 0;
    auto* stats = StatsDataController::Instance();
    stats->GetStatisticsOnServer([score] {
        auto* s = StatsDataController::Instance();
        s->dataOnServer.TotalScores += score;
        s->SaveDataOnServer([] {
            liveops::RankingDataController::Instance()->GetMyRanking(liveops::RankingDataController::RankingType::TotalScores);
        });
    });
}

// An empty item table spawns nothing but still schedules the next try; only the end of the match
// breaks the chain.
void ZombieMatchController::SpawnItem() {
    if (IsOver()) return;
    const auto& items = economy::ItemDataController::Instance()->baseData.listItem;
    if (!items.empty()) {
        const auto& row = items[size_t(GetWorld().GetRandom().Range(0, int(items.size())))];
        ItemShowInMatchController::SpawnItem(row.ID, RandomSpawnPoint());
    }
    ScheduleItem();
}

// Returns null for an unknown ID, and passes over fighters that have no data yet.
CharacterControllerInMatch* ZombieMatchController::GetPlayerByID(const std::string& playerID) {
    for (CharacterControllerInMatch* f : Players())
        if (f->data && f->data->ID == playerID) return f;
    return nullptr;
}

namespace {
int ScoreOf(const CharacterControllerInMatch* f) { return f->data && f->data->Stats ? f->data->Stats->Score : 0; }
}  // namespace

// Reorders listPlayer itself, highest score first, and drops fighters that no longer exist. The
// stable sort keeps equal scores in their present order, so rows do not swap places at each
// refresh.
void ZombieMatchController::SortPlayerRank() {
    std::vector<CharacterControllerInMatch*> sorted = Players();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return ScoreOf(a) > ScoreOf(b); });
    listPlayer.assign(sorted.begin(), sorted.end());
}

// Sorts a local list, leaving listPlayer as it is. Ranks count from 1 and ties follow the list
// order: scores 30, 50, 30 give ranks 2, 1, 3. An unknown ID gives 0.
int ZombieMatchController::GetPlayerRank(const std::string& playerID) const {
    std::vector<CharacterControllerInMatch*> sorted;
    for (const auto& p : listPlayer)
        if (CharacterControllerInMatch* f = p.Get()) sorted.push_back(f);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return ScoreOf(a) > ScoreOf(b); });
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i]->data && sorted[i]->data->ID == playerID) return int(i) + 1;
    return 0;
}

// Holds only fighters that still exist. The pointers are plain, so use them at once and do not
// store them.
std::vector<CharacterControllerInMatch*> ZombieMatchController::Players() {
    std::vector<CharacterControllerInMatch*> out;
    for (auto& p : listPlayer)
        if (CharacterControllerInMatch* f = p.Get()) out.push_back(f);
    return out;
}

// Falls back to 10 seconds when the level table has not been loaded.
float ZombieMatchController::RespawnTime() const {
    const auto& table = ZombieMatchDataController::Instance()->baseData;
    return table ? float(table->PlayerRespawnTime) : 10.0f;
}

// A win needs the bonus cards and a defeat the results dialog. Neither stands in for the other: a
// win in a scene without the cards logs the error even when the results dialog is there.
void ZombieMatchController::PrepareEndScreen() {
    if (isVictory) {
        if (PickRandomBonusRewardDialog* cards = PickRandomBonusRewardDialog::Instance()) return cards->Set();
    } else if (MatchOverDialog* results = MatchOverDialog::Instance()) {
        return results->Set();
    }
    GetWorld().GetLog().Error("ZombieMatchController: the level scene has no end screen");
}

// Chooses by isVictory just as PrepareEndScreen does, so the dialog shown is the one already
// filled. A missing dialog was logged there and is passed over here.
void ZombieMatchController::OpenEndScreen() {
    // A win goes through the bonus cards, which bring in the results; a defeat goes straight there.
    if (isVictory) {
        if (PickRandomBonusRewardDialog* cards = PickRandomBonusRewardDialog::Instance()) cards->Show();
    } else if (MatchOverDialog* results = MatchOverDialog::Instance()) {
        results->Show();
    }
}

// Takes the map and names from levelData, so it depends on Start having found the level.
void ZombieMatchController::ReplayLevel() {
    // The same level, difficulty and team: the statics still hold them, and the new scene's
    // director takes the energy again (or sends the player to buy some).
    Master::S().currentGameMode = Master::GameMode::Zombie;
    LoadScene::Load(levelData.MapID, levelData.LevelName, ZombieMatchDataController::DifficultModeName(S().difficultMode),
                    levelData.LevelID + "_Feature", nullptr, 0.5f, false);
}

// Only the screen is given the target; an element made without the screen has no parent and no
// link to it.
GameObject* ZombieMatchController::AddUIGameplayElement(const std::string& templateName, GameObject& target) {
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance())
        return screen->AddUIGameplayElement(templateName, &target);
    // A level without its screen (a test's quiet level) still gets the element, in the scene.
    return GetWorld().GetResources().Instantiate(templateName, nullptr);
}

engine::Vec2 ZombieMatchController::GameplayUiSize() const {
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) return screen->Size();
    return GetWorld().Service<engine::Screen>().Size();
}

void ZombieMatchController::ShowTextAlert(const std::string& text) {
    // The text is recorded even when no screen shows it, so alerts holds the full sequence in a
    // level without one.
    alerts.push_back(text);
    GetWorld().GetLog().Info("ZombieMatchController: alert \"" + text + "\"");
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ShowTextAlert(text);
}

// Fills the player list again, as SetUpLevel does, and sets the minimap, which SetUpLevel leaves
// alone.
void ZombieMatchController::OwnFighterStarted(CharacterControllerInMatch&) {
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) {
        screen->FirstSetListPlayer();
        screen->SetMiniMap();
    }
}

void ZombieMatchController::ShowRespawning(bool isShow) {
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ShowRespawning(isShow);
}

void ZombieMatchController::ItemPickedUp(const std::string& itemID) {
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ItemPickedUp(itemID);
}

// The power-up button is looked up by itself, not through the screen, and a level without it
// ignores the call.
void ZombieMatchController::EnergyIncreased() {
    if (PowerUpButtonController* b = PowerUpButtonController::Instance()) b->EnergyIncreased();
}

void ZombieMatchController::PowerUpEnded() {
    if (PowerUpButtonController* b = PowerUpButtonController::Instance()) b->Set();
}

}  // namespace game::zombie
