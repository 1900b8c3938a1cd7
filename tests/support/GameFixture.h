#pragma once
// The game as the tests run it: worlds with the game's start-up, an embedded backend on a
// temporary file with a clock the test sets, and a player signed in to it. Each part works on
// its own: a bare world for the backend client alone, a started game without a backend, or the
// signed-in player with only the loaders a test asks for.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerTime.h"
#include "game/foundation/DialogController.h"
#include "game/Game.h"
#include "game/rewards/RewardDataController.h"
#include "platform/attribution/Attribution.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "platform/store/StoreSandbox.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

namespace game::rewards {
class CongratulationDialog;
}

namespace vtest {

// A server time written as the backend writes it ("03/14/2026 10:00:00").
game::ServerDateTime At(const char* text);

// The backend's clock: it stands still unless the test sets or advances it.
class GameClock {
public:
    static constexpr int64_t kStartMs = 1'767'225'600'000;  // 2026-01-01 00:00:00 UTC, a Thursday

    platform::backend::TimePoint Now() const { return platform::backend::TimePoint(std::chrono::milliseconds(ms.load())); }
    void Set(platform::backend::TimePoint t) {
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    }
    void Advance(int64_t seconds) { ms += seconds * 1000; }

private:
    std::atomic<int64_t> ms{kStartMs};  // the service reads it from its own thread
};

// A dialog that writes every hook it gets into a shared list.
class RecordingDialog : public game::DialogController {
    VEX_COMPONENT(RecordingDialog, game::DialogController)

public:
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();

    void OnAwake() override { calls->push_back("OnAwake"); }
    void OnStart() override { calls->push_back("OnStart"); }
    void OnShowDialog() override;
    void OnOpenComplete() override {
        calls->push_back("OnOpenComplete");
        DialogController::OnOpenComplete();
    }
    void OnCloseComplete() override {
        calls->push_back("OnCloseComplete");
        DialogController::OnCloseComplete();
    }
};

void RegisterRecordingDialog(engine::Resources& res, const std::string& name,
                             game::DialogController::DialogOption option = {});

// The game's start-up as every test world runs it, with the clips and sprites the tests hear
// and see, the recording test dialogs ("RecordingDialog", "DestroyedDialog", "SlowDialog") and
// an "Empty" scene loaded.
void StartGame(engine::World& world);

// The backend parts on any test world, current or not.
// Connects the world's backend client to `service`; the player signs in as `device`.
void Connect(TestWorld& w, std::shared_ptr<platform::backend::BackendService> service, const std::string& device);
// Signs the player in with the device identity and waits for it.
bool SignIn(TestWorld& w, int frames = 60);
// The login's bulk read of title data and player data, which the loaders read from.
bool ReadAll(TestWorld& w, int frames = 60);
inline bool SignInAndLoad(TestWorld& w) { return SignIn(w) && ReadAll(w); }
// Steps until `done` holds; a test failure naming `what` when it still does not after `frames`.
bool AwaitUntil(TestWorld& w, const std::function<bool()>& done, int frames, const std::string& what);

// The answers an operation gave: completions and failure reasons, counted, so a test can check
// that each path calls back exactly once.
struct Calls {
    int completes = 0;
    std::vector<std::string> reasons;
    std::function<void()> Done() {
        return [this] { ++completes; };
    }
    std::function<void(const std::string&)> Failed() {
        return [this](const std::string& reason) { reasons.push_back(reason); };
    }
    int Total() const { return completes + int(reasons.size()); }
};

// A dialog showing, with its parameters.
struct Shown {
    std::string name;
    std::vector<std::string> params;
    bool operator==(const Shown&) const = default;
    friend void PrintTo(const Shown& s, std::ostream* os) {
        *os << s.name << "(";
        for (size_t i = 0; i < s.params.size(); ++i) *os << (i ? "," : "") << s.params[i];
        *os << ")";
    }
};

// One running game: a test world (`tw`) after the game's start-up, with the UI helpers (`ui`).
class GameWorld {
public:
    explicit GameWorld(engine::WorldOptions options = DefaultOptions());

    TestWorld tw;
    Ui ui;

    TestWorld& W() { return tw; }
    engine::World::Scope Use() { return tw.Use(); }

    // --- Backend: connect, sign in with the device identity, the login's bulk read.
    void Connect(std::shared_ptr<platform::backend::BackendService> service, const std::string& device) {
        vtest::Connect(tw, std::move(service), device);
    }
    platform::backend::BackendClient& Client() { return tw->Service<platform::backend::BackendClient>(); }
    bool SignIn(int frames = 60) { return vtest::SignIn(tw, frames); }
    bool ReadAll(int frames = 60) { return vtest::ReadAll(tw, frames); }
    bool SignInAndLoad() { return vtest::SignInAndLoad(tw); }

    // --- Awaiting, always bounded.
    bool AwaitUntil(const std::function<bool()>& done, int frames, const std::string& what) {
        return vtest::AwaitUntil(tw, done, frames, what);
    }
    // Runs an operation taking (onComplete, onFail) to its end: true when onComplete ran, false
    // when onFail ran (whatever it carries), a test failure when neither did within `frames`.
    template <class F>
    bool Await(F start, int frames = 40) {
        int result = 0;
        start([&result] { result = 1; }, [&result](auto&&...) { result = 2; });
        AwaitUntil([&result] { return result != 0; }, frames, "a callback of the operation");
        return result == 1;
    }
    // Like Await, and the operation must succeed.
    template <class F>
    void Load(F start, int frames = 60) {
        EXPECT_TRUE(Await(start, frames)) << "the loader failed";
    }
    // Steps until every write has landed.
    void Settle() { tw.StepSeconds(0.5f); }

    // --- The login loaders, each to its end.
    void LoadBalances();
    void LoadItems();
    // The balances, the items, the store (initialised) and the rewards; the top-up and VIP
    // records too when `topUpAndVip`.
    void LoadShop(bool topUpAndVip = true);
    void LoadTopUpAndVip();
    // Every owner a reward grant reaches: balances, items, skins, guns, melee weapons, mini
    // games, gemstones, the character and the rewards.
    void LoadRewardOwners();
    // The player has had the first top-up already.
    void FirstTopUpDone();

    // --- Balances: what the backend keeps, and changes made there (as an operator would).
    std::map<std::string, int> Balances();
    std::vector<platform::backend::ItemInstance> Items();
    void Grant(const std::string& code, int amount);
    // Sets the backend's balance of `code` ("GO", "GE") to `value`.
    void SetBalance(const std::string& code, int value);
    // The game's own balances, as the currency controller keeps them.
    int Gold();
    int Gem();

    // --- Rewards through the reward controller, as the game grants them.
    game::rewards::CongratulationDialog* GrantRewards(game::rewards::RewardDataController::RewardList rewards,
                                                      bool showCongratulation = true,
                                                      std::function<void()> onAllShown = nullptr);
    // The congratulation dialogs alive, oldest first.
    std::vector<game::rewards::CongratulationDialog*> Congratulations();

    // --- Player records as the backend stores them.
    // The value under a player-data key ("" when absent).
    std::string Stored(const std::string& key);
    // The same as JSON (null when absent).
    nlohmann::json StoredJson(const std::string& key);
    void StoreRecord(const std::string& key, const std::string& json);

    // What a title-data key reads for the rest of this run, as a fresh login would have read it;
    // an empty optional removes the key. Call it with the world current, before the loader runs.
    static void SetTitleData(const std::string& key, std::optional<std::string> value);

    // --- Dialogs and widgets by path.
    // The dialogs showing, bottom to top, with their parameters.
    std::vector<Shown> Dialogs();
    std::vector<std::string> DialogNames();
    bool Showing(const Shown& dialog);
    // The component of the dialog object "DialogRoot/<name>" (shown or not).
    template <class T>
    T* Dialog(const std::string& name) {
        engine::GameObject* go = ui.Find("DialogRoot/" + name);
        return go ? go->template GetComponent<T>() : nullptr;
    }
    bool Press(const std::string& path);
    std::string Read(const std::string& path);

    // --- Records of the world's services.
    // The sounds played, as full clip paths.
    std::vector<std::string> Sounds();
    // The sounds played by clip name, without the dialogs' show / hide sound.
    std::vector<std::string> GameSounds();
    platform::store::StoreSandbox& Store();
    platform::attribution::Attribution& Events();

private:
    platform::backend::Inventory ReadInventory();
};

// Which backend to open.
struct BackendOptions {
    bool content = true;  // publish the content folder's title data and catalogues
    std::string file = "backend.sqlite";
    std::shared_ptr<platform::backend::TokenVerifier> verifier;  // none: the service's own
};

// How a player's game starts.
struct PlayerOptions {
    std::string device = "device-1";  // the identity the player signs in with
    std::string name;                 // the world's; empty: the device's
    std::string data;                 // data folder under the temp dir; empty: "data-<device>"
    bool signIn = true;               // sign in and the login's bulk read
};

// The embedded backend on a temporary folder, on a GameClock; store receipts are checked with
// the store sandbox's key. Players started on it share the folder, so a second start on the
// same device is a later run of the game.
class GameServer {
public:
    GameServer() = default;
    explicit GameServer(BackendOptions options) { Open(std::move(options)); }
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the service (again, on the same file: a restart of the backend).
    void Open(BackendOptions options = {});
    void Reopen() { Open(options); }
    void Publish(const std::string& key, const std::string& value);

    // A started, signed-in game on the device, its data folder "data-<device>".
    std::unique_ptr<GameWorld> Start(const std::string& device = "device-1");
    std::unique_ptr<GameWorld> Start(const PlayerOptions& player) { return StartAs<GameWorld>(player); }
    // The same with a world type of the test's own (a GameWorld with more to it).
    template <class W>
    std::unique_ptr<W> StartAs(const PlayerOptions& player) {
        auto g = std::make_unique<W>(WorldOptionsFor(player));
        Join(*g, player);
        return g;
    }
    // A bare world named `name` whose backend client is connected, as "device-<name>", with its
    // preferences in memory; nobody signed in.
    std::unique_ptr<TestWorld> MakeWorld(const std::string& name);

    engine::WorldOptions WorldOptionsFor(const PlayerOptions& player);
    // Connects the player's world, and signs in with the bulk read when the options ask.
    void Join(GameWorld& world, const PlayerOptions& player);

    TempDir dir;
    std::shared_ptr<GameClock> clock = std::make_shared<GameClock>();
    std::shared_ptr<platform::backend::BackendService> service;
    BackendOptions options;
};

// A test fixture with a GameServer opened with the default options in SetUp; a fixture that
// wants other options overrides SetUp and calls Open itself.
class GameFixture : public ::testing::Test, public GameServer {
protected:
    void SetUp() override { Open(); }
    // The backend client of the world that is current.
    static platform::backend::BackendClient& Client() {
        return engine::CurrentWorld().Service<platform::backend::BackendClient>();
    }
};

// A player signed in with both caches filled, on a backend of their own that publishes the
// content folder's title data: world `name`, device "device-<name>", data folder "data".
class SignedInGame : public GameServer, public GameWorld {
public:
    explicit SignedInGame(const std::string& name = "player");
    // Another run of the game on the same data folder and backend.
    std::unique_ptr<GameWorld> NextRun(const std::string& name = "player");
    static PlayerOptions Options(const std::string& name);
};

}  // namespace vtest
