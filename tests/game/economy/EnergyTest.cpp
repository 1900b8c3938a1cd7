// Energy: spent, recharged by the backend's clock (also across a jump of that clock and a
// restart, never counting one recharge twice), capped, and refilled for gems.
#include "EconomyStandIns.h"

#include "engine/input/Input.h"
#include "game/backend/ServerTime.h"
#include "game/economy/NotEnoughCurrencyDialog.h"

namespace economytest {
namespace {

// Each test seeds or earns an energy record, loads it through the controller, then checks the
// controller's own numbers against the record the backend keeps. Load fills the login caches
// before running the loader, so a record has to be stored before that call. Time runs on two
// tracks: the hand-set clock is the backend's time, while stepping the game drives the countdown,
// and a test that needs both moves both. Writes and clock reads take a few frames to land, hence
// the short steps before a record is read back.
struct EnergyFixture : EconomyFixture {
    std::unique_ptr<Game> g;
    EnergyDataController* energy = nullptr;

    void SetUp() override {
        OpenService(false);
        // The expected numbers below follow from this table: a cap of 100, 5 energy each 3600
        // seconds, one gem per missing point.
        Publish("EnergyBaseData",
                R"({"MaxEnergies":100,"EnergiesRechargeEachTime":5,"TimeToRecharge":3600,"PricePerEngery":1})");
        Publish("CurrencyPacks", R"({"listCurrencyPack":[]})");
    }
    // Counted from the backend's clock at the moment of the call, so the same argument gives a
    // later time after an Advance; a negative argument gives a due time already past.
    std::string In(int seconds) {
        return game::FormatServerTime(clock->Now() + std::chrono::seconds(seconds));
    }
    // The stored remaining time stays at 100 whatever the due time is, so a result such as 3500
    // can only come from the due time and the clock. Needs a started game.
    void StoreRecord(int current, const std::string& due) {
        g->StoreRecord("EnergyData", nlohmann::json{{"CurrentEnegies", current},
                                              {"DateTimeToTheNextRecharge", due},
                                              {"TimeRemainingToTheNextRecharge", 100}}
                                   .dump());
    }
    // Keeps a game that is already running, which lets a test store a record first or switch
    // accounts without a restart. The controller pointer is fetched again because a restart leaves
    // the old one dangling.
    void Load() {
        if (!g) g = Start();
        g->ReadAll();  // the login's read, after what the test stored
        energy = EnergyDataController::Instance();
        ASSERT_TRUE(g->Await([&](auto ok, auto fail) { energy->GetAndSetData(ok, fail); }));
    }
    // The old game is gone before the new one starts on the same default device, so what the new
    // one knows comes from the backend.
    void Restart() {
        g.reset();
        g = Start();
        Load();
    }
    nlohmann::json Record() { return Json(g->Stored("EnergyData")); }
    int Current() const { return energy->dataOnServer.CurrentEnegies; }
    int Remaining() const { return energy->dataOnServer.TimeRemainingToTheNextRecharge; }
    bool Counting() const { return energy->IsInvoking("TimeRemainingToRechargeManager"); }
};

TEST_F(EnergyFixture, LoadingCatchesUpOnTheRechargesThatFellDue) {
    struct Case {
        int current, dueIn, current2, remaining;
    };
    // An overdue schedule pays one recharge plus one for each whole period since. At 7300 seconds
    // late that is 1 + 2 = 3 recharges, 80 + 15 = 95, with 3600 - 100 = 3500 left; at exactly 7200
    // the remainder is 0, so a full 3600 is left.
    const Case cases[] = {
        {90, 100, 90, 100},       // not yet due
        {90, -100, 95, 3500},     // one recharge due
        {80, -7300, 95, 3500},    // k = 2
        {80, -7200, 95, 3600},    // an exact multiple of the period
        {98, -10, 100, 3590},     // capped; the first countdown step stops it
    };
    int n = 0;
    for (const Case& c : cases) {
        g.reset();
        // A new device per case means a new player, so no case sees the record of the one before.
        g = Start("device-" + std::to_string(n++));
        StoreRecord(c.current, In(c.dueIn));
        Load();
        EXPECT_EQ(Current(), c.current2) << c.dueIn;
        EXPECT_EQ(Remaining(), c.remaining) << c.dueIn;
        EXPECT_TRUE(Counting());
        g->tw.Step(3);
        auto rec = Record();
        EXPECT_EQ(rec["CurrentEnegies"], c.current2);
        // Only a schedule that has moved is compared: the first case keeps its due time, and the
        // capped one has no further recharge to wait for.
        if (c.dueIn < 0 && c.current2 < 100) {
            EXPECT_EQ(rec["DateTimeToTheNextRecharge"], In(c.remaining)) << "the next due goes with the energy";
        }
    }
    // Still the last case's game, at 100 energy: one countdown second is enough to notice the cap,
    // and -1 marks that no recharge is pending.
    g->tw.StepSeconds(1.1f);
    EXPECT_EQ(Remaining(), -1);
    EXPECT_FALSE(Counting());
}

TEST_F(EnergyFixture, ANewPlayerStartsFullWithoutACountdown) {
    Load();
    EXPECT_EQ(Current(), 100);
    EXPECT_EQ(Remaining(), -1);
    EXPECT_FALSE(Counting());
    g->tw.Step(3);
    EXPECT_EQ(Record()["CurrentEnegies"], 100);

    // Another account signed in later in the same run starts full too, not with what is left
    // of the first one's energy and schedule.
    energy->UpdateEnergy(-30, true);
    // Lets the first account's 70 energy and its new schedule settle before the session is
    // dropped.
    g->tw.Step(3);
    g->Client().ForgetSession();
    game::PlayFabManager::Instance()->deviceUniqueIdentifier = "device-2";
    bool in = false;
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { in = true; }, nullptr);
    ASSERT_TRUE(g->tw.RunUntil([&] { return in; }, 10));
    // The game is still running, so this loads into the same controller that just held the first
    // account's numbers.
    Load();
    EXPECT_EQ(Current(), 100);
    EXPECT_EQ(Remaining(), -1);
    EXPECT_FALSE(Counting());
    g->tw.Step(3);
    EXPECT_EQ(Record()["DateTimeToTheNextRecharge"], "");
}

TEST_F(EnergyFixture, SpendingFromFullSchedulesTheFirstRechargeFromTheServerClock) {
    Load();
    // Puts 50 seconds between the load and the spend, so a schedule counted from the load would
    // miss the expected due time.
    clock->Advance(50);
    energy->UpdateEnergy(-10, true);
    EXPECT_EQ(Current(), 90);
    g->tw.Step(3);
    EXPECT_EQ(Remaining(), 3600);
    EXPECT_TRUE(Counting());
    EXPECT_EQ(Record()["DateTimeToTheNextRecharge"], In(3600));
    const std::string due = Record()["DateTimeToTheNextRecharge"];

    energy->UpdateEnergy(-40, true);
    g->tw.Step(3);
    EXPECT_EQ(Current(), 50);
    EXPECT_EQ(Record()["DateTimeToTheNextRecharge"], due) << "spending below full does not reschedule";

    energy->UpdateEnergy(-60, true);
    EXPECT_EQ(Current(), -10) << "battle matches may overdraw";
    // -10 + 500 is 490, held to the cap of 100.
    energy->UpdateEnergy(500, true);
    EXPECT_EQ(Current(), 100);
    g->tw.StepSeconds(1.1f);
    EXPECT_EQ(Remaining(), -1);

    // Full again, the old schedule still in the record: a spend whose clock read fails must not
    // leave that old due behind to pay out, after a restart, for hours before the spend.
    clock->Advance(7200);
    // The spend from full needs the server's time to schedule a recharge; with that read failing,
    // the energy is still saved, but with an empty due time.
    g->Client().AddFault("GetTime", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    energy->UpdateEnergy(-10, true);
    g->tw.Step(5);
    EXPECT_EQ(Record()["CurrentEnegies"], 90);
    EXPECT_EQ(Record()["DateTimeToTheNextRecharge"], "");
    clock->Advance(60);
    // The old due time is 3660 seconds past by now. Had it stayed in the record, this load would
    // pay two recharges and show 100 instead of 90.
    Restart();
    EXPECT_EQ(Current(), 90);
    EXPECT_EQ(Remaining(), 3600) << "the first recharge counts from the load";
}

TEST_F(EnergyFixture, ACountdownRechargeIsNeverCountedAgainAfterARestart) {
    g = Start();
    StoreRecord(90, In(2));
    Load();
    EXPECT_EQ(Remaining(), 2);
    clock->Advance(2);
    // The countdown runs on game time, so the two seconds just added to the backend's clock are
    // played here too, with a little over to pass the last tick.
    g->tw.StepSeconds(2.1f);
    EXPECT_EQ(Current(), 95);
    g->tw.Step(3);
    EXPECT_EQ(Remaining(), 3600);
    EXPECT_TRUE(Counting());
    auto rec = Record();
    EXPECT_EQ(rec["CurrentEnegies"], 95);
    EXPECT_EQ(rec["DateTimeToTheNextRecharge"], In(3600));

    // The stored due time must have moved along with the recharge. With the old one still there,
    // now 5 seconds late, the load would pay again and show 100; the remaining 3595 would look the
    // same either way.
    clock->Advance(5);
    Restart();
    EXPECT_EQ(Current(), 95);
    EXPECT_EQ(Remaining(), 3595);
}

TEST_F(EnergyFixture, AResumeAfterAServerClockJumpAddsEveryRechargeOnce) {
    g = Start();
    StoreRecord(50, In(100));
    Load();
    // The device pauses the app, the backend's clock moves on two hours, the app resumes.
    auto& input = g->tw->Service<engine::Input>();
    input.ApplicationPause(true);
    g->tw.Step();
    EXPECT_TRUE(energy->isWaitingForUnPause);
    // The recharge was due in 100 seconds, so it is now 7200 late: three recharges, 50 + 15 = 65,
    // and a full period left.
    clock->Advance(100 + 7200);
    input.ApplicationPause(false);
    g->tw.Step(3);
    EXPECT_EQ(Current(), 65);
    EXPECT_EQ(Remaining(), 3600);
    input.ApplicationPause(false);  // no pause before: nothing
    g->tw.Step(3);
    EXPECT_EQ(Current(), 65);
    // A load from the record gives the same 65, so the due time was saved past the recharges
    // already paid.
    Restart();
    EXPECT_EQ(Current(), 65);
    EXPECT_EQ(Remaining(), 3600);
}

TEST_F(EnergyFixture, TheRefillDialogIsPricedAtTheClickAndPaidInGems) {
    g = Start();
    StoreRecord(37, In(1000));
    Load();
    auto* cc = CurrencyController::Instance();
    // 63 points are missing from 37, so 62 gems fall one short.
    g->Grant("GE", 62);
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    auto& ui = g->ui;

    ASSERT_TRUE(game::DialogController::Show("BuyEnergyDialog"));
    g->tw.StepSeconds(0.5f);
    EXPECT_EQ(ui.ReadText("BuyEnergyDialog/Main/EnergiesNeedToBuy"), "63");
    EXPECT_EQ(ui.ReadText("BuyEnergyDialog/Main/BuyButton/Price"), "63");
    ASSERT_TRUE(ui.PressButton("BuyEnergyDialog/Main/BuyButton"));
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"NotEnoughCurrencyDialog"})
        << "one gem short: the refill closes at once and the gem shortage opens";
    auto* shortage = g->Dialog<NotEnoughCurrencyDialog>("NotEnoughCurrencyDialog");
    ASSERT_TRUE(shortage);
    EXPECT_EQ(shortage->currencyCode, "GE");
    EXPECT_EQ(Current(), 37);
    shortage->CloseImmediately();

    // A refused payment grants nothing (the gems and the energy travel in one request).
    g->Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::InsufficientFunds, "refused"));
    // Raises energy to 63, so the price drops to 37 and the 62 gems cover it. The refusal then
    // comes from the backend and not from the game's own balance check.
    energy->UpdateEnergy(26, false);
    game::DialogController::Show("BuyEnergyDialog");
    g->tw.StepSeconds(0.5f);
    ASSERT_TRUE(ui.PressButton("BuyEnergyDialog/Main/BuyButton"));
    g->tw.Step(5);
    EXPECT_EQ(Current(), 63);
    EXPECT_EQ(cc->Gem(), 62);

    game::DialogController::Show("BuyEnergyDialog");
    g->tw.StepSeconds(0.5f);
    EXPECT_EQ(ui.ReadText("BuyEnergyDialog/Main/BuyButton/Price"), "37");
    // The dialog still shows 37, but only 36 points are missing now; 62 - 36 leaves 26 gems.
    energy->UpdateEnergy(1, false);  // a recharge lands while the dialog is open
    ASSERT_TRUE(ui.PressButton("BuyEnergyDialog/Main/BuyButton"));
    EXPECT_TRUE(ui.ShowingDialogs().empty());
    // Three presses, two sounds: the refused payment had played its sound as well, the gem
    // shortage had not.
    EXPECT_EQ(g->GameSounds(), (std::vector<std::string>{"snd_buy", "snd_buy"}));
    g->tw.Step(5);
    EXPECT_EQ(Current(), 100);
    EXPECT_EQ(cc->Gem(), 26) << "36 gems for the 36 missing at the click";
    EXPECT_EQ(g->Balances()["GE"], 26);
    EXPECT_EQ(Record()["CurrentEnegies"], 100);
    EXPECT_EQ(ui.ReadText("BuyEnergyDialog/Main/Title"), "Refill energy");
}

TEST_F(EnergyFixture, AMissingOrMalformedTableFailsTheLoader) {
    g = Start();
    energy = EnergyDataController::Instance();
    // In turn a zero period, text where a number belongs, and an array in place of the object.
    for (const char* bad : {R"({"TimeToRecharge":0})", R"({"MaxEnergies":"many"})", "[]"}) {
        Publish("EnergyBaseData", bad);
        g->ReadAll();
        EXPECT_FALSE(g->Await([&](auto ok, auto fail) { energy->GetAndSetData(ok, fail); })) << bad;
    }
    // Taken out of the login cache itself; another ReadAll here would bring the published table
    // back.
    game::PlayFabManager::Instance()->titleDataResult->erase("EnergyBaseData");
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { energy->GetAndSetData(ok, fail); })) << "missing";
    g->StoreRecord("EnergyData", "{broken");
    Publish("EnergyBaseData", "{}");
    g->ReadAll();
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { energy->GetAndSetData(ok, fail); }));
}

}  // namespace
}  // namespace economytest
