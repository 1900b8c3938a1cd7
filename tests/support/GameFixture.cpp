/*
 * Runs the game against an embedded backend for tests and turns its callback-style calls into ones
 * that return when the answer is in. A GameServer opens the backend service on a temporary folder,
 * then builds GameWorlds whose constructor runs the game's start-up; joining connects the client,
 * signs in and does the bulk read, in that order, and only then do the loaders have data to work
 * from. Most waits share one pattern: a callback sets a local flag while AwaitUntil steps the
 * world up to a frame limit. Helpers that reach controllers through Instance() first make their
 * world current with Use(), except SetTitleData, which leaves that to the caller.
 */
#include "engine/Engine.h"
#include "support/GameFixture.h"

#include "engine/audio/Audio.h"
#include "game/backend/PlayFabManager.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/Game.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "platform/attribution/Attribution.h"
#include "platform/store/StoreReceiptVerifier.h"
#include "platform/store/StoreSandbox.h"

namespace vtest {

using namespace platform::backend;

// Text that does not parse records a failure without stopping the test; the caller goes on with a
// default-constructed time.
game::ServerDateTime At(const char* text) {
    auto t = game::ParseServerTime(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(game::ServerDateTime{});
}

void RecordingDialog::OnShowDialog() {
    std::string p;
    // The comma goes in only once something has been written, so parameters "a" and "b" are
    // recorded as "OnShowDialog(a,b)" and an empty list as "OnShowDialog()".
    for (auto& s : parameters) p += (p.empty() ? "" : ",") + s;
    calls->push_back("OnShowDialog(" + p + ")");
}

void RegisterRecordingDialog(engine::Resources& res, const std::string& name,
                             game::DialogController::DialogOption option) {
    // The option is captured by value because the template keeps the lambda and runs it for
    // dialogs made after this function has returned. Both child objects start inactive.
    res.RegisterTemplate(name, [option](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        game::DialogController::AddDialogAnimator(root, option.animationType);
        auto* d = root.AddComponent<RecordingDialog>();
        d->dialogOption = option;
        engine::GameObject* panel = w.CreateObject("BlackPanel", &root.GetTransform());
        panel->SetActive(false);
        engine::GameObject* main = w.CreateObject("Main", &root.GetTransform());
        main->SetActive(false);
    });
}

// The scope keeps this world current throughout the start-up. Clips, sprites and dialog templates
// are registered before the scene loads, so they are in place for whatever is shown afterwards.
void StartGame(engine::World& world) {
    engine::World::Scope scope(world);
    game::Game::Install(world);
    auto& res = world.GetResources();
    for (const char* clip : {"snd_showHideDialog", "snd_click", "snd_getReward", "snd_buy", "snd_equiped"})
        res.RegisterClip(std::string("Audio/Sounds/") + clip);
    for (const char* sprite : {"gem_icon", "gold_icon"}) res.RegisterSprite(sprite);
    RegisterRecordingDialog(res, "RecordingDialog");
    // Each variant starts from the default options and changes only what its tests look at: this
    // one what happens after closing, the slow one its speed, delay and animation.
    game::DialogController::DialogOption destroyed;
    destroyed.actionAfterClose = game::DialogController::DialogOption::ActionAfterClose::Destroy;
    RegisterRecordingDialog(res, "DestroyedDialog", destroyed);
    game::DialogController::DialogOption slow;
    slow.ShowingSpeed = 2;
    slow.delayTimeToShow = 0.5f;
    slow.animationType = game::DialogController::DialogOption::AnimationType::Scale;
    RegisterRecordingDialog(res, "SlowDialog", slow);
    world.Scenes().Register("Empty", [](engine::World&, engine::Scene&) {});
    world.Scenes().Load("Empty");
}

// --- The backend parts

void Connect(TestWorld& w, std::shared_ptr<BackendService> service, const std::string& device) {
    auto use = w.Use();
    w->Service<BackendClient>().Connect(std::move(service));
    game::PlayFabManager::Instance()->deviceUniqueIdentifier = device;
}

bool SignIn(TestWorld& w, int frames) {
    auto use = w.Use();
    bool done = false;
    // No failure callback is passed, so a refused sign-in leaves the flag false and shows up as a
    // timeout after the given number of frames, not as a reason.
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { done = true; }, nullptr);
    return AwaitUntil(w, [&] { return done; }, frames, "the sign-in");
}

bool ReadAll(TestWorld& w, int frames) {
    auto use = w.Use();
    bool done = false;
    // As with the sign-in, an error here is seen only as the wait running out.
    game::PlayFabManager::Instance()->GetAllData([&] { done = true; }, nullptr);
    return AwaitUntil(w, [&] { return done; }, frames, "the bulk read of title and player data");
}

bool AwaitUntil(TestWorld& w, const std::function<bool()>& done, int frames, const std::string& what) {
    auto use = w.Use();
    if (w.RunUntil(done, frames)) return true;
    // ADD_FAILURE does not leave the test, so callers carry on after a timeout and must look at
    // the returned false if the next step depends on the result.
    ADD_FAILURE() << "still waiting for " << what << " after " << frames << " frames";
    return false;
}

// --- GameWorld

GameWorld::GameWorld(engine::WorldOptions options) : tw(std::move(options)), ui(tw) { StartGame(tw.W()); }


void GameWorld::LoadBalances() {
    auto use = Use();
    Load([](auto ok, auto fail) { game::economy::CurrencyController::Instance()->GetAndSetData(ok, fail); });
}

void GameWorld::LoadItems() {
    auto use = Use();
    Load([](auto ok, auto fail) { game::economy::ItemDataController::Instance()->GetAndSetData(ok, fail); });
}

// Each Load waits for its callback before returning, so the steps run strictly one after another.
void GameWorld::LoadShop(bool topUpAndVip) {
    auto use = Use();
    LoadBalances();
    LoadItems();
    Load([](auto ok, auto fail) { game::shop::IAPController::Instance()->GetAndSetData(ok, fail); });
    // The loader's completion is not taken to mean the store is up; initialisation is polled
    // separately, for at most 20 frames.
    AwaitUntil([] { return game::shop::IAPController::Instance()->IsInitialized(); }, 20, "the store's start");
    Load([](auto ok, auto fail) { game::rewards::RewardDataController::Instance()->GetAndSetData(ok, fail); });
    if (topUpAndVip) LoadTopUpAndVip();
}

void GameWorld::LoadTopUpAndVip() {
    auto use = Use();
    Load([](auto ok, auto fail) { game::shop::TopUpDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { game::shop::VIPDataController::Instance()->GetAndSetData(ok, fail); });
}

// The rewards load last, once the controllers that receive granted items have had their own data.
void GameWorld::LoadRewardOwners() {
    auto use = Use();
    using namespace game;
    LoadBalances();
    LoadItems();
    Load([](auto ok, auto fail) { character::CharacterSkinDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { weapons::GunDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { weapons::SecondWeaponDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { liveops::MiniGameDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { character::GemstoneDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { character::CharacterDataController::Instance()->GetAndSetData(ok, fail); });
    Load([](auto ok, auto fail) { rewards::RewardDataController::Instance()->GetAndSetData(ok, fail); });
}

void GameWorld::FirstTopUpDone() {
    auto use = Use();
    // Changes the controller's copy in this world directly; no request goes to the backend here.
    game::shop::TopUpDataController::Instance()->dataOnServer.IsFirstTopUp = false;
}

Inventory GameWorld::ReadInventory() {
    auto use = Use();
    Inventory out;
    bool done = false;
    // An error reply also ends the wait and leaves the inventory empty, so Balances() and Items()
    // then look the same as for a player who owns nothing.
    Client().GetUserInventory([&](const Result<Inventory>& r) {
        done = true;
        if (r) out = r.Value();
    });
    AwaitUntil([&] { return done; }, 20, "the inventory");
    return out;
}

std::map<std::string, int> GameWorld::Balances() { return ReadInventory().virtualCurrency; }

std::vector<ItemInstance> GameWorld::Items() { return ReadInventory().items; }

void GameWorld::Grant(const std::string& code, int amount) {
    auto use = Use();
    bool done = false;
    // Any reply ends the wait, and its result is not checked here; Balances() shows what the
    // backend holds afterwards.
    Client().AddUserVirtualCurrency(code, amount, [&](const Result<CurrencyResult>&) { done = true; });
    AwaitUntil([&] { return done; }, 20, "the currency grant of " + code);
}

void GameWorld::SetBalance(const std::string& code, int value) {
    auto use = Use();
    auto balances = Balances();
    // The change is sent as a difference, and a currency the backend does not list counts as 0.
    // With 120 held and a target of 50 the difference is -70, so 70 is subtracted; with nothing
    // listed, 50 is added. An equal balance sends no request.
    int difference = value - (balances.count(code) ? balances.at(code) : 0);
    if (difference == 0) return;
    bool done = false;
    auto reply = [&](const Result<CurrencyResult>&) { done = true; };
    if (difference > 0) Client().AddUserVirtualCurrency(code, difference, reply);
    else Client().SubtractUserVirtualCurrency(code, -difference, reply);
    AwaitUntil([&] { return done; }, 20, "the balance change of " + code);
}

int GameWorld::Gold() {
    auto use = Use();
    return game::economy::CurrencyController::Instance()->Gold();
}

int GameWorld::Gem() {
    auto use = Use();
    return game::economy::CurrencyController::Instance()->Gem();
}

game::rewards::CongratulationDialog* GameWorld::GrantRewards(game::rewards::RewardDataController::RewardList rewards,
                                                             bool showCongratulation, std::function<void()> onAllShown) {
    auto use = Use();
    return game::rewards::RewardDataController::Instance()->GotRewards(rewards, showCongratulation,
                                                                       std::move(onAllShown));
}

std::vector<game::rewards::CongratulationDialog*> GameWorld::Congratulations() {
    auto use = Use();
    return tw->FindObjectsOfType<game::rewards::CongratulationDialog>();
}

// An absent key, an error reply and a stored empty string give the same "" here.
std::string GameWorld::Stored(const std::string& key) {
    auto use = Use();
    std::string value;
    bool done = false;
    Client().GetUserData(Client().PlayFabId(), {key}, [&](const Result<DataMap>& r) {
        done = true;
        if (r && r.Value().count(key)) value = r.Value().at(key).value;
    });
    AwaitUntil([&] { return done; }, 20, "the player record " + key);
    return value;
}

nlohmann::json GameWorld::StoredJson(const std::string& key) {
    std::string value = Stored(key);
    // The empty case is split off because parsing "" throws; a stored value that is not valid JSON
    // still throws from here.
    return value.empty() ? nlohmann::json() : nlohmann::json::parse(value);
}

void GameWorld::StoreRecord(const std::string& key, const std::string& json) {
    auto use = Use();
    bool done = false;
    Client().UpdateUserData({{key, json}}, {}, [&](const Result<Empty>&) { done = true; });
    AwaitUntil([&] { return done; }, 20, "the write of " + key);
}

void GameWorld::SetTitleData(const std::string& key, std::optional<std::string> value) {
    // Edits the bulk read's cached result on the client, not the backend's title data, and creates
    // the cache when no read has filled it yet. Being static, it has no world to make current
    // itself.
    auto& cache = game::PlayFabManager::Instance()->titleDataResult;
    if (!cache) cache.emplace();
    if (value) (*cache)[key] = *value;
    else cache->erase(key);
}

std::vector<Shown> GameWorld::Dialogs() {
    auto use = Use();
    std::vector<Shown> out;
    // Names and parameters are copied out, so the list stays usable after the dialogs close or are
    // destroyed.
    for (auto* d : game::DialogController::ShowingDialogs()) out.push_back({d->GetGameObject().Name(), d->parameters});
    return out;
}

std::vector<std::string> GameWorld::DialogNames() {
    std::vector<std::string> out;
    for (auto& d : Dialogs()) out.push_back(d.name);
    return out;
}

bool GameWorld::Showing(const Shown& dialog) {
    for (auto& d : Dialogs())
        if (d == dialog) return true;
    return false;
}

bool GameWorld::Press(const std::string& path) {
    auto use = Use();
    return ui.PressButton(path);
}

std::string GameWorld::Read(const std::string& path) {
    auto use = Use();
    return ui.ReadText(path);
}

std::vector<std::string> GameWorld::Sounds() {
    std::vector<std::string> out;
    for (auto& r : tw->Service<engine::AudioRecorder>().Records())
        if (r.kind == "PlayOneShot") out.push_back(r.clip);
    return out;
}

std::vector<std::string> GameWorld::GameSounds() {
    std::vector<std::string> out;
    // Keeps what follows the last slash, so "Audio/Sounds/snd_click" becomes "snd_click"; a clip
    // without a slash is kept whole, since npos + 1 wraps to 0.
    for (const auto& clip : Sounds())
        if (clip != "Audio/Sounds/snd_showHideDialog") out.push_back(clip.substr(clip.rfind('/') + 1));
    return out;
}

platform::store::StoreSandbox& GameWorld::Store() { return tw->Service<platform::store::StoreSandbox>(); }
platform::attribution::Attribution& GameWorld::Events() { return tw->Service<platform::attribution::Attribution>(); }

// --- GameServer

void GameServer::Open(BackendOptions o) {
    options = std::move(o);
    // Drops the server's own share of the old service before the same database file is opened
    // again. Any other holder of the pointer still keeps that service alive.
    service.reset();
    BackendSettings s;
    s.databasePath = dir.File(options.file);
    if (options.content) s.contentDir = engine::DefaultContentDir();
    // The lambda holds its own share of the clock, so the service can read it for as long as it
    // lives, and Set or Advance on that object changes the time it sees. Pointing `clock` at
    // another object later does not reach a service already open.
    s.clock = [c = clock] { return c->Now(); };
    s.verifier = options.verifier;
    s.receiptVerifier =
        std::make_shared<platform::store::StoreReceiptVerifier>(platform::store::StoreSandbox::kDefaultReceiptKey);
    auto r = BackendService::Open(std::move(s));
    // On failure this returns from Open with `service` still null, which Publish and Join then
    // report.
    ASSERT_TRUE(r) << r.Err().Report();
    service = r.Value();
}

void GameServer::Publish(const std::string& key, const std::string& value) {
    ASSERT_TRUE(service) << "open the backend before publishing";
    ASSERT_TRUE(service->PublishTitleData(key, value)) << key;
}

std::unique_ptr<GameWorld> GameServer::Start(const std::string& device) {
    PlayerOptions p;
    p.device = device;
    return Start(p);
}

engine::WorldOptions GameServer::WorldOptionsFor(const PlayerOptions& p) {
    // Empty fields fall back to the device: "device-1" alone gives a world named "device-1" and
    // the folder "data-device-1". Reusing both device and folder is what makes a start a later run
    // of the same player.
    std::string name = p.name.empty() ? p.device : p.name;
    std::string data = dir.File(p.data.empty() ? "data-" + p.device : p.data);
    return DefaultOptions(name, data);
}

void GameServer::Join(GameWorld& g, const PlayerOptions& p) {
    EXPECT_TRUE(service) << "open the backend before starting a player";
    g.Connect(service, p.device);
    // The result is not returned, but a failed wait has already recorded a test failure; the bulk
    // read is skipped when the sign-in fails.
    if (p.signIn) g.SignInAndLoad();
}

std::unique_ptr<TestWorld> GameServer::MakeWorld(const std::string& name) {
    auto w = std::make_unique<TestWorld>(name);
    Connect(*w, service, "device-" + name);
    return w;
}

// --- SignedInGame

PlayerOptions SignedInGame::Options(const std::string& name) {
    PlayerOptions p;
    p.device = "device-" + name;
    p.name = name;
    // The folder does not depend on the name, so runs under different names sign in as different
    // devices yet share local data.
    p.data = "data";
    return p;
}

// GameServer must stay the first base: the options for GameWorld need its temporary folder, and
// destruction in reverse order ends the world before that folder and the service go. Joining waits
// for the body, when both bases are built.
SignedInGame::SignedInGame(const std::string& name)
    : GameServer(BackendOptions{}), GameWorld(WorldOptionsFor(Options(name))) {
    Join(*this, Options(name));
}

std::unique_ptr<GameWorld> SignedInGame::NextRun(const std::string& name) { return Start(Options(name)); }

}  // namespace vtest
