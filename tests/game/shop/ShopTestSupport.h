/*
 * Runs a whole signed-in game against a backend in the same process, so a test can act through the
 * game's controllers and then compare them with what the backend holds. SetUp opens the service on
 * a database in the test's own folder, Start signs a device in and fetches its data, and LoadShop
 * then runs the controllers' loaders. The service and the clock belong to the fixture and not to a
 * run, so a second run on the same device finds what the first one stored. Answers arrive through
 * callbacks while frames are stepped, which is why the helpers start a request and then run the
 * world until a flag is set.
 */
#pragma once
// A player signed in to the embedded backend (the game's own title data and catalogue, store
// receipts checked with the store sandbox's key, a hand-set clock), in a world with the
// foundation's dialogs and the shop's templates, its balances, items and store loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/DialogTestSupport.h"
#include "game/foundation/DialogController.h"
#include "game/backend/PlayFabManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EconomyGateway.h"
#include "game/economy/ItemDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/shop/ShopSetup.h"
#include "platform/attribution/Attribution.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "platform/store/StoreReceiptVerifier.h"
#include "platform/store/StoreSandbox.h"

namespace shoptest {

using namespace platform::backend;
using game::economy::CurrencyController;
using game::economy::ItemDataController;
using game::shop::IAPController;

// This time moves when a test calls Advance and at no other moment; stepping frames in the game
// leaves it where it is. The count is atomic, so it can be read while a test moves it.
struct Clock {
    std::atomic<int64_t> ms{1'767'225'600'000};  // 2026-01-01 00:00:00 UTC, a Thursday
    TimePoint Now() const { return TimePoint(std::chrono::milliseconds(ms.load())); }
    // Takes seconds and adds milliseconds: Advance(24 * 3600) adds 86,400,000 and lands on the
    // same hour of the next day.
    void Advance(int64_t seconds) { ms += seconds * 1000; }
};

// The equality compares the name and then the parameters in order, so {"ConfirmAlertDialog", {}}
// does not match that dialog when it was shown with a parameter.
struct Shown {
    std::string name;
    std::vector<std::string> params;
    bool operator==(const Shown&) const = default;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so a
    // mismatch reads NotEnoughCurrencyDialog(GE) and not as raw bytes.
    friend void PrintTo(const Shown& s, std::ostream* os) {
        *os << s.name << "(";
        for (size_t i = 0; i < s.params.size(); ++i) *os << (i ? "," : "") << s.params[i];
        *os << ")";
    }
};

// One run of the game for one device. It shares the service and owns its world, so destroying it
// ends the run while the stored data stays.
class ShopGame {
public:
    ShopGame(std::shared_ptr<BackendService> svc, const std::string& device, const std::string& dataDir)
        : f(vtest::DefaultOptions(device, dataDir)), tw(f.tw), ui(f.ui) {
        // Held to the end of the constructor: the Instance() calls take no world, so this one has
        // to be the world in use.
        auto use = tw.Use();
        auto& res = tw->GetResources();
        for (const char* sprite : {"gem_icon", "gold_icon"}) res.RegisterSprite(sprite);
        for (const char* clip : {"snd_getReward", "snd_buy", "snd_equiped"})
            res.RegisterClip(std::string("Audio/Sounds/") + clip);
        // The service has to be connected before the login, which is the first request sent to it.
        Client().Connect(std::move(svc));
        auto* gateway = game::PlayFabManager::Instance();
        // LoginWithCustomID takes no id, so the device has to be set first. It decides which
        // account is signed in.
        gateway->deviceUniqueIdentifier = device;
        bool in = false, loaded = false;
        gateway->LoginWithCustomID([&] { in = true; }, nullptr);
        EXPECT_TRUE(tw.RunUntil([&] { return in; }, 30));
        // Asked for after the login has been answered, because the data belongs to the signed-in
        // player.
        gateway->GetAllData([&] { loaded = true; }, nullptr);
        EXPECT_TRUE(tw.RunUntil([&] { return loaded; }, 30));
    }

    // What a title-data key reads for the rest of this run, as a fresh login would have read it.
    static void SetTitleData(const std::string& key, const std::string& value) {
        // Changes the copy the gateway holds, creating it if nothing has been fetched yet. The
        // service's title data stays as it was; Publish is the way to change that.
        auto& cache = game::PlayFabManager::Instance()->titleDataResult;
        if (!cache) cache.emplace();
        (*cache)[key] = value;
    }

    // The dialogs showing, bottom to top, with their parameters.
    std::vector<Shown> Dialogs() {
        std::vector<Shown> out;
        // Names and parameters are copied, so the list stays usable after the dialogs have closed.
        for (auto* d : game::DialogController::ShowingDialogs()) out.push_back({d->GetGameObject().Name(), d->parameters});
        return out;
    }
    std::vector<std::string> DialogNames() {
        std::vector<std::string> out;
        for (auto& d : Dialogs()) out.push_back(d.name);
        return out;
    }

    // The login loaders of the balances, the items and the store, to their end.
    void LoadShop(bool topUpAndVip = true) {
        auto use = tw.Use();
        // The loaders run one at a time, each waited for before the next starts.
        EXPECT_TRUE(Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
        EXPECT_TRUE(Await([](auto ok, auto fail) { ItemDataController::Instance()->GetAndSetData(ok, fail); }));
        EXPECT_TRUE(Await([](auto ok, auto fail) { IAPController::Instance()->GetAndSetData(ok, fail); }));
        // The store's loader calling back is not yet the end of its setup, so the initialized flag
        // is waited for separately.
        EXPECT_TRUE(tw.RunUntil([] { return IAPController::Instance()->IsInitialized(); }, 20));
        EXPECT_TRUE(Await([](auto ok, auto fail) { game::rewards::RewardDataController::Instance()->GetAndSetData(ok, fail); }));
        // Passing false leaves these two unloaded, so a test can prepare something first and call
        // LoadTopUpAndVip itself.
        if (topUpAndVip) LoadTopUpAndVip();
    }
    void LoadTopUpAndVip() {
        auto use = tw.Use();
        // The VIP level is worked out from the top-up total, so the total is loaded first.
        EXPECT_TRUE(Await([](auto ok, auto fail) { game::shop::TopUpDataController::Instance()->GetAndSetData(ok, fail); }));
        EXPECT_TRUE(Await([](auto ok, auto fail) { game::shop::VIPDataController::Instance()->GetAndSetData(ok, fail); }));
    }

    // The player has had the first top-up already.
    void FirstTopUpDone() {
        auto use = tw.Use();
        // Changes the controller's copy and sends nothing, so the stored record keeps its own
        // value.
        game::shop::TopUpDataController::Instance()->dataOnServer.IsFirstTopUp = false;
    }
    // Whether `dialog` is showing with those parameters.
    bool Showing(const Shown& dialog) {
        // Searches the whole stack, so a dialog covered by another one counts as showing.
        for (auto& d : Dialogs())
            if (d == dialog) return true;
        return false;
    }

    // Gives `start` a success and a failure callback and steps until one has run. True means
    // success. False means failure, or no answer within `frames`, and the latter also fails the
    // test.
    template <class F>
    bool Await(F start, int frames = 40) {
        // 0 while nothing has answered, 1 after success, 2 after failure.
        int result = 0;
        start([&] { result = 1; }, [&](auto&&...) { result = 2; });  // with or without a reason
        EXPECT_TRUE(tw.RunUntil([&] { return result != 0; }, frames)) << "no callback ran";
        return result == 1;
    }

    BackendClient& Client() { return tw->Service<BackendClient>(); }
    platform::store::StoreSandbox& Store() { return tw->Service<platform::store::StoreSandbox>(); }
    platform::attribution::Attribution& Events() { return tw->Service<platform::attribution::Attribution>(); }
    int Gem() { return CurrencyController::Instance()->Gem(); }
    int Gold() { return CurrencyController::Instance()->Gold(); }

    // The balances the backend keeps.
    std::map<std::string, int> Balances() {
        // Asks the backend and not the controller, so a test can hold the two against each other.
        // A failed request leaves the map empty, and at("GE") on it throws.
        std::map<std::string, int> out;
        bool done = false;
        Client().GetUserInventory([&](const Result<platform::backend::Inventory>& r) {
            done = true;
            if (r) out = r.Value().virtualCurrency;
        });
        EXPECT_TRUE(tw.RunUntil([&] { return done; }, 20));
        return out;
    }
    // Uses the same request as Balances but keeps the item instances. The list is empty after a
    // failed request as well as for a player who owns nothing.
    std::vector<ItemInstance> Items() {
        std::vector<ItemInstance> out;
        bool done = false;
        Client().GetUserInventory([&](const Result<platform::backend::Inventory>& r) {
            done = true;
            if (r) out = r.Value().items;
        });
        EXPECT_TRUE(tw.RunUntil([&] { return done; }, 20));
        return out;
    }
    // Adds to the backend's balance behind the controller's back: Gem() and Gold() keep their old
    // values until CurrencyController loads again. It waits for an answer, whatever the answer
    // says.
    void Grant(const std::string& code, int amount) {
        bool done = false;
        Client().AddUserVirtualCurrency(code, amount, [&](const Result<CurrencyResult>&) { done = true; });
        EXPECT_TRUE(tw.RunUntil([&] { return done; }, 20));
    }
    // A missing key, an empty value and a failed request all come back as an empty string.
    std::string Stored(const std::string& key) {
        std::string value;
        bool done = false;
        Client().GetUserData(Client().PlayFabId(), {key}, [&](const Result<DataMap>& r) {
            done = true;
            if (r && r.Value().count(key)) value = r.Value().at(key).value;
        });
        EXPECT_TRUE(tw.RunUntil([&] { return done; }, 20));
        return value;
    }

    vtest::FoundationWorld f;
    vtest::TestWorld& tw;
    vtest::Ui& ui;
};

// Members are destroyed in reverse order, so the fixture lets go of the service before `dir`,
// where its database lies.
struct ShopFixture : ::testing::Test {
    vtest::TempDir dir;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::shared_ptr<BackendService> svc;

    void SetUp() override {
        BackendSettings s;
        s.databasePath = dir.File("backend.sqlite");
        s.contentDir = engine::DefaultContentDir();
        // The lambda holds its own share of the clock, so the service can still read it whatever
        // happens to the fixture's pointer.
        s.clock = [c = clock] { return c->Now(); };
        s.receiptVerifier =
            std::make_shared<platform::store::StoreReceiptVerifier>(platform::store::StoreSandbox::kDefaultReceiptKey);
        auto r = BackendService::Open(std::move(s));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null `svc`.
        ASSERT_TRUE(r) << r.Err().Report();
        svc = r.Value();
    }
    // Meant to be called before Start: a game that has already fetched its title data keeps the
    // copy it has.
    void Publish(const std::string& key, const std::string& value) { ASSERT_TRUE(svc->PublishTitleData(key, value)); }
    // The device names both the account and the local data folder, here data-device-1. Starting
    // again with the same name continues that player, and another name gives a different one on
    // the same service.
    std::unique_ptr<ShopGame> Start(const std::string& device = "device-1") {
        return std::make_unique<ShopGame>(svc, device, dir.File("data-" + device));
    }
};

}  // namespace shoptest
