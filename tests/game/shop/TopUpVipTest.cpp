// Top-up and VIP, driven as a player: gem packs bought from the top-up dialog count toward the
// VIP level and the first top-up; the VIP dialog's daily claim; today's pack.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/backend/StatsDataController.h"
#include "game/battle/MatchDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/DialogController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/FirstTopUpPanel.h"
#include "game/shop/TodayPackPanel.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/shop/VIPDialog.h"
#include "platform/i18n/Localization.h"
#include "support/GameFixture.h"

using game::economy::ItemDataController;
using platform::backend::TimePoint;
using vtest::Shown;
using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using game::DialogController;
using game::rewards::CongratulationDialog;
using game::shop::TopUpDataController;
using game::shop::VIPDataController;
using game::shop::VIPDialog;

namespace {

// Nothing stored gives a null value, since parsing an empty text would throw. A null is unequal to
// any expected object, so a missing record fails the comparison.
nlohmann::json Record(vtest::GameWorld& g, const std::string& key) {
    std::string text = g.Stored(key);
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
}

// Reads the backend clock, as the game does before every daily rule.
void ReadClock(vtest::GameWorld& g) {
    // The answer is dropped here: the call is made for the reading the game keeps from it, which
    // the day checks then work with. Moving the test clock has no effect on those checks until
    // this has run again.
    bool done = false;
    game::economy::Gateway().GetDateTimeOnServer([&](auto) { done = true; });
    EXPECT_TRUE(g.tw.RunUntil([&] { return done; }, 20));
}

// Closes the congratulation on top, as the player does.
void CloseTopCongratulation(vtest::GameWorld& g) {
    // These assertions leave this helper, not the test that called it, so the test goes on after a
    // failure here.
    auto dialogs = DialogController::ShowingDialogs();
    ASSERT_FALSE(dialogs.empty());
    ASSERT_EQ(dialogs.back()->GetGameObject().Name(), "CongratulationDialog");
    dialogs.back()->Close();
    // Time for the dialog to go and for one that was waiting behind it to come up.
    g.tw.StepSeconds(1);
}

// Gives an empty string when nothing is showing, so callers can compare without checking first.
std::string Top(vtest::GameWorld& g) {
    auto names = g.ui.ShowingDialogs();
    return names.empty() ? "" : names.back();
}

// Taps the receipt away, as the player does (it closes on any press once open).
void CloseReceipt(vtest::GameWorld& g) {
    ASSERT_EQ(Top(g), "PurchaseCompletedDialog");
    // The first second lets the receipt finish opening, as it ignores presses until then. The one
    // after the tap lets it close and the next dialog appear.
    g.tw.StepSeconds(1);
    g.ui.Tap({20, 20});
    g.tw.StepSeconds(1);
}

// Null means either that nothing is showing or that the top dialog is of another kind, so tests
// also use it to check that no congratulation is left on top.
CongratulationDialog* TopCongratulation() {
    auto dialogs = DialogController::ShowingDialogs();
    return dialogs.empty() ? nullptr : dynamic_cast<CongratulationDialog*>(dialogs.back());
}

// Rows count from 0 in the list's order. The receipt is left open for the caller to close, because
// what is showing at that moment is part of what the tests check.
void BuyFromTopUpDialog(vtest::GameWorld& g, int row) {
    DialogController::Show("TopUpDialog");
    g.tw.StepSeconds(1);
    auto* list = g.ui.Find("TopUpDialog/Main/ListPack");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetTransform().Children().size(), size_t(row));
    auto* button = list->GetTransform().Children()[size_t(row)]->Find("BuyButton");
    ASSERT_NE(button, nullptr);
    // The click is raised on the button itself, so the row need not be within the visible part of
    // the list.
    button->GetGameObject().GetComponent<engine::Button>()->onClick.Invoke();
    g.tw.Step(20);
}

}  // namespace

TEST_F(ShopFixture, GemPacksCountTowardVipAndTheFirstTopUpOnce) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    ReadClock(*g);
    // The record is there before any purchase: loading writes the starting values for a new
    // player.
    EXPECT_EQ(Record(*g, "TopUpData"), nlohmann::json::parse(R"({"IsFirstTopUp":true,"LastGotTodayPack":"","CurrentTopUpValue":0})"));

    // The top-up dialog lists the gem packs only, in the list's order.
    DialogController::Show("TopUpDialog");
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.Find("TopUpDialog/Main/ListPack")->GetTransform().Children().size(), 4u);
    EXPECT_FALSE(g->ui.Find("TopUpDialog/Main/TopUpUsingMobileDes")->ActiveSelf());

    BuyFromTopUpDialog(*g, 0);  // 100 gems
    auto* vip = VIPDataController::Instance();
    // A total of 100 is exactly the first threshold, and reaching it is enough for level 1.
    EXPECT_EQ(vip->dataOnServer.CurrentVIP, 1);
    EXPECT_TRUE(vip->hasVIP) << "the new level counts in this run";
    EXPECT_EQ(vip->PlayerRespawnTime(), 5);
    auto topUp = Record(*g, "TopUpData");
    EXPECT_EQ(topUp["CurrentTopUpValue"], 100);
    EXPECT_EQ(topUp["IsFirstTopUp"], false);
    EXPECT_EQ(Record(*g, "VIPData")["CurrentVIP"], 1);
    // The first top-up rewards are granted with the purchase: 100 gems, 5000 gold, boosts.
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 200}, {"GO", 5000}}));
    EXPECT_EQ(ItemDataController::Instance()->GetBuffItemDataByID("BuffItem_Exp")->Quantity, 3);

    // Shown in order: the receipt, the VIP level-up once it has gone, the first top-up rewards
    // once that is closed; none under another.
    EXPECT_EQ(g->ui.ShowingDialogs(), (std::vector<std::string>{"TopUpDialog", "PurchaseCompletedDialog"}));
    // The level and the rewards are already stored by now; what waits for the receipt is their
    // dialogs.
    EXPECT_TRUE(g->Congratulations().empty());
    CloseReceipt(*g);
    EXPECT_EQ(g->ui.ShowingDialogs(), (std::vector<std::string>{"TopUpDialog", "CongratulationDialog"}));
    auto* top = TopCongratulation();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->type, CongratulationDialog::Type::VIPLevelUp);
    CloseTopCongratulation(*g);
    top = TopCongratulation();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->type, CongratulationDialog::Type::GotReward);
    EXPECT_EQ(top->listReward.size(), 4u);
    EXPECT_EQ(g->ui.ShowingDialogs(), (std::vector<std::string>{"TopUpDialog", "CongratulationDialog"}));
    CloseTopCongratulation(*g);
    g->tw.StepSeconds(3);
    EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"TopUpDialog"}) << "no follow-up left on a timer";

    // A second purchase counts toward VIP only.
    BuyFromTopUpDialog(*g, 1);  // 550 gems: 650 in all, VIP 2
    // 100 + 550 = 650, past the threshold of 500 and short of 1000, so level 2.
    EXPECT_EQ(vip->dataOnServer.CurrentVIP, 2);
    // The respawn time drops from 5 to 4 with the level. It is read from the match data here, so
    // the new level has to be passed on to it.
    EXPECT_EQ(game::MatchDataController::Instance()->baseData.PlayerRespawnTime, 4);
    EXPECT_EQ(Record(*g, "TopUpData")["CurrentTopUpValue"], 650);
    // 200 + 550 = 750 gems. The gold stays at 5000, which shows that the first top-up reward did
    // not come again.
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 750}, {"GO", 5000}}));
    CloseReceipt(*g);
    EXPECT_EQ(TopCongratulation()->type, CongratulationDialog::Type::VIPLevelUp);
    CloseTopCongratulation(*g);
    EXPECT_EQ(TopCongratulation(), nullptr);

    // The next run reads it all back.
    g.reset();
    auto next = Start();
    auto use2 = next->tw.Use();
    next->LoadShop();
    EXPECT_EQ(VIPDataController::Instance()->dataOnServer.CurrentVIP, 2);
    EXPECT_TRUE(VIPDataController::Instance()->hasVIP);
    EXPECT_FALSE(TopUpDataController::Instance()->dataOnServer.IsFirstTopUp);
}

TEST_F(ShopFixture, VipLevelFollowsTheThresholdsAndNeverFalls) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    auto* vip = VIPDataController::Instance();
    auto* topUp = TopUpDataController::Instance();
    // The cases below are worked out from this table, so a change to it stops the test here
    // instead of failing them one by one.
    ASSERT_EQ(vip->baseData.TopUpValueOfEachVIP, (std::vector<int>{100, 500, 1000, 2000, 5000}));
    // The totals sit at the edges: 99 is one short of level 1 and 100 reaches it, 1999 has passed
    // 1000 but not 2000, and 9999 lies beyond the last threshold and stays at 5.
    struct Case {
        int total, level;
    } cases[] = {{0, 0}, {99, 0}, {100, 1}, {1999, 3}, {5000, 5}, {9999, 5}};
    for (const auto& c : cases) {
        // Put back to the defaults for each case. A level is not lowered, so one left from the
        // case before could hide a wrong result.
        vip->dataOnServer = {};
        topUp->dataOnServer.CurrentTopUpValue = c.total;
        vip->GetVIPLevelByTopUpValue();
        EXPECT_EQ(vip->dataOnServer.CurrentVIP, c.level) << c.total;
    }
    // A level above what the total gives (the table changed) stays.
    vip->dataOnServer.CurrentVIP = 3;
    // By the table 600 gives level 2, one below the level held. The check reports no rise and
    // leaves the 3 alone.
    topUp->dataOnServer.CurrentTopUpValue = 600;
    EXPECT_FALSE(vip->CheckTopUpValue(true));
    EXPECT_EQ(vip->dataOnServer.CurrentVIP, 3);
}

TEST_F(ShopFixture, VipRewardIsClaimedOnceAServerDay) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    ReadClock(*g);
    auto* vip = VIPDataController::Instance();
    auto* topUp = TopUpDataController::Instance();
    // Adds to the total without a purchase, so level 1 is reached while the balances are still 0
    // and the claim's reward can be read straight from them.
    topUp->AddTopUpValue(100, false);
    ASSERT_EQ(vip->dataOnServer.CurrentVIP, 1);

    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    auto* dialog = g->tw->FindObjectOfType<VIPDialog>();
    ASSERT_TRUE(dialog->assignObjects.claimButton->ActiveSelf());
    ASSERT_TRUE(g->ui.PressButton("VIPDialog/Main/ClaimButton"));
    g->tw.Step(20);
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 5}, {"GO", 500}}));
    EXPECT_TRUE(dialog->assignObjects.claimedButton->ActiveSelf());
    EXPECT_FALSE(dialog->assignObjects.claimButton->ActiveSelf());
    EXPECT_EQ(Record(*g, "VIPData")["ClaimedRewardDay"], "01/01/2026");
    // A second press, or the dialog again the same day: nothing more.
    dialog->ClaimReward();
    g->tw.Step(20);
    // The congratulation from the first claim is still on top and has to go before the VIP dialog
    // is closed and shown again.
    CloseTopCongratulation(*g);
    dialog->Close();
    g->tw.StepSeconds(1);
    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    // Read through the pointer found before the close, so the test relies on the same dialog
    // object being shown again.
    EXPECT_TRUE(dialog->assignObjects.claimedButton->ActiveSelf());
    EXPECT_EQ(g->Balances().at("GE"), 5);

    // The next server day it can be claimed again.
    clock->Advance(24 * 3600);
    // Advance moves the backend's clock alone. The game learns of the new day from this read, and
    // Set then redraws the buttons.
    ReadClock(*g);
    dialog->Set();
    EXPECT_TRUE(dialog->assignObjects.claimButton->ActiveSelf());

    // Claimed today, then a rise to level 3: the new level can be claimed at once.
    dialog->ClaimReward();
    g->tw.Step(20);
    // Claimed for this day, so whatever opens the claim again below is the rise in level and not
    // the date.
    EXPECT_FALSE(vip->IsCanClaimReward());
    // 100 + 1000 = 1100, between 1000 and 2000, so the level goes from 1 to 3 in one step.
    topUp->AddTopUpValue(1000, false);
    EXPECT_EQ(vip->dataOnServer.CurrentVIP, 3);
    EXPECT_TRUE(vip->IsCanClaimReward());
}

TEST_F(ShopFixture, MidnightComesWithTheRealTimeSinceTheLastClockReadNotOnlyWithTheNextRead) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // The clock read three seconds before the server's midnight, a Thursday, and never again.
    clock->Advance(24 * 3600 - 3);
    ReadClock(*g);
    auto* vip = VIPDataController::Instance();
    auto* topUp = TopUpDataController::Instance();
    topUp->AddTopUpValue(100, false);
    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    ASSERT_TRUE(g->ui.PressButton("VIPDialog/Main/ClaimButton"));
    g->tw.Step(3);
    // About one second of game time has gone since the read, so it is still Thursday for the claim
    // and for the pack.
    EXPECT_EQ(vip->dataOnServer.ClaimedRewardDay, "01/01/2026");
    EXPECT_FALSE(vip->IsCanClaimReward());
    EXPECT_EQ(topUp->GetTodayPack().SKU, "com.vexmora.dailypack.thursday");

    // With these two seconds more than three have passed since the read. The backend's clock still
    // says 23:59:57, so the new day has to come from the game's own elapsed time.
    g->tw.StepSeconds(2);
    EXPECT_TRUE(vip->IsCanClaimReward()) << "Friday: claimable again";
    EXPECT_EQ(topUp->GetTodayPack().SKU, "com.vexmora.dailypack.friday");
}

TEST_F(ShopFixture, VipLevelButtonsFollowALanguageSwitch) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // The shipped table with a French level text that differs from the English one.
    std::ifstream file(engine::DefaultContentDir() + "/i18n/terms.csv", std::ios::binary);
    std::stringstream in;
    in << file.rdbuf();
    std::string table = in.str();
    // The leading line break ties the match to the start of a line, and the text ends after the
    // French column, so the languages behind it stay untouched.
    const std::string row = "\nVIP/Level,VIP {0},VIP {0},";
    const size_t at = table.find(row);
    // If the shipped row reads differently the test stops here, instead of going on with a table
    // in which French equals English.
    ASSERT_NE(at, std::string::npos);
    table.replace(at, row.size(), "\nVIP/Level,VIP {0},Niveau VIP {0},");
    auto& loc = g->tw->Service<platform::Localization>();
    ASSERT_TRUE(loc.Load(table));
    ASSERT_TRUE(loc.SetCurrentLanguage("English"));

    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/VIPButtons/VIP_2/Text"), "VIP 2");
    // Switched while the dialog is open, and again while it is closed.
    ASSERT_TRUE(loc.SetCurrentLanguage("French"));
    // Read without stepping a frame, so the open dialog has to follow the switch at once. The
    // number is filled into the new text for each button, as the next line shows with 5.
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/VIPButtons/VIP_2/Text"), "Niveau VIP 2");
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/VIPButtons/VIP_5/Text"), "Niveau VIP 5");
    g->tw->FindObjectOfType<VIPDialog>()->Close();
    g->tw.StepSeconds(1);
    // The dialog is closed at this point, so its labels have to be right when it is shown again,
    // even though it was not open for the switch.
    ASSERT_TRUE(loc.SetCurrentLanguage("English"));
    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/VIPButtons/VIP_1/Text"), "VIP 1");
}

TEST_F(ShopFixture, VipDialogShowsProgressLevelsAndBenefits) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    ReadClock(*g);
    auto* vip = VIPDataController::Instance();
    DialogController::Show("VIPDialog");
    g->tw.StepSeconds(1);
    auto* dialog = g->tw->FindObjectOfType<VIPDialog>();
    auto grey = engine::Color(0.5f, 0.5f, 0.5f, 1), white = engine::Color(1, 1, 1, 1);
    // Takes the level as in the button's name, counting from 1. ListVIP and currentVIPIndex count
    // from 0, so button VIP_4 goes with index 3.
    auto iconColour = [&](int level) {
        return g->ui.Find("VIPDialog/Main/VIPButtons/VIP_" + std::to_string(level) + "/Icon")
            ->GetComponent<engine::Image>()
            ->GetColor();
    };
    // No VIP: level 1's rewards with the not-reached button; level 1 white, the others grey.
    EXPECT_EQ(dialog->listReward, vip->baseData.ListVIP[0].ListReward);
    EXPECT_TRUE(dialog->assignObjects.notReachButton->ActiveSelf());
    EXPECT_FALSE(dialog->assignObjects.claimButton->ActiveSelf());
    EXPECT_EQ(iconColour(1), white);
    EXPECT_EQ(iconColour(2), grey);
    // Without a level the progress runs toward level 1, hence 0 over the first threshold of 100.
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Progress/TopUpValue"), "0/100");
    // The colour tags are part of the text that is read back, so the expected strings carry them
    // too.
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Benefit_1"), "Earn <color=#00FF2CFF>5%</color> more EXP in every match");
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Benefit_3"), "Respawn in <color=#00FF2CFF>5</color> seconds");

    // At level 2: 2 and 3, the total over the next threshold.
    TopUpDataController::Instance()->AddTopUpValue(600, false);
    dialog->Set();
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Progress/CurrentVIP"), "2");
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Progress/NextVIP"), "3");
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Progress/TopUpValue"), "600/1000");
    // 600 / 1000 = 0.6: the bar counts from zero. Measured from level 2's own threshold it would
    // be 100 / 500 = 0.2.
    EXPECT_FLOAT_EQ(dialog->assignObjects.progressBar->FillAmount(), 0.6f);
    // Another level's button: its rewards, not reachable.
    ASSERT_TRUE(g->ui.PressButton("VIPDialog/Main/VIPButtons/VIP_4"));
    EXPECT_EQ(dialog->currentVIPIndex, 3);
    EXPECT_EQ(dialog->listReward, vip->baseData.ListVIP[3].ListReward);
    EXPECT_TRUE(dialog->assignObjects.notReachButton->ActiveSelf());
    EXPECT_EQ(iconColour(4), white);
    EXPECT_EQ(iconColour(2), grey);
    // Looking at another level changes the rewards and the highlighted icon, while the progress
    // stays with the level the player has.
    EXPECT_EQ(g->ui.ReadText("VIPDialog/Main/Progress/CurrentVIP"), "2");

    // At the top: the maximum mark replaces the progress.
    TopUpDataController::Instance()->AddTopUpValue(5000, false);
    dialog->Set();
    EXPECT_FALSE(dialog->assignObjects.progress->ActiveSelf());
    EXPECT_TRUE(dialog->assignObjects.maxVIP->ActiveSelf());
}

TEST_F(ShopFixture, NewAccountStartsWithoutTheEarlierAccountsVip) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Exactly the third threshold, so the first account leaves level 3 behind in the controllers.
    TopUpDataController::Instance()->AddTopUpValue(1000, false);
    ASSERT_EQ(VIPDataController::Instance()->dataOnServer.CurrentVIP, 3);
    // Frames for the first account's requests to end before another one signs in.
    g->tw.Step(10);
    // Another account signs in on the same run.
    bool in = false, loaded = false;
    // The login takes its id from here, so the device is changed before it is called.
    game::PlayFabManager::Instance()->deviceUniqueIdentifier = "device-2";
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { in = true; }, nullptr);
    ASSERT_TRUE(g->tw.RunUntil([&] { return in; }, 30));
    game::PlayFabManager::Instance()->GetAllData([&] { loaded = true; }, nullptr);
    ASSERT_TRUE(g->tw.RunUntil([&] { return loaded; }, 30));
    // The same controller objects load again. The new account has no records, so the loaders have
    // to put the defaults in place of the earlier values.
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { TopUpDataController::Instance()->GetAndSetData(ok, fail); }));
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { VIPDataController::Instance()->GetAndSetData(ok, fail); }));
    EXPECT_EQ(VIPDataController::Instance()->dataOnServer.CurrentVIP, 0);
    EXPECT_FALSE(VIPDataController::Instance()->hasVIP);
    // The starting values are also written to the new account's record, not just set in memory.
    EXPECT_EQ(Record(*g, "VIPData"), nlohmann::json::parse(R"({"CurrentVIP":0,"ClaimedRewardDay":""})"));
    EXPECT_EQ(Record(*g, "TopUpData")["CurrentTopUpValue"], 0);
}

TEST_F(ShopFixture, TodaysPackIsTheServerWeekdaysAndIsBoughtThroughTheStore) {
    // The weekday counts from Sunday as 0 to Saturday as 6. The times are midnight UTC of each
    // day, so a shift to a time zone west of it would give the day before.
    struct Day {
        const char* when;
        int64_t ms;
        int weekday;
    } days[] = {{"Thursday 1 January 2026", 1'767'225'600'000, 4},
                {"Saturday 3 January 2026", 1'767'398'400'000, 6},
                {"Sunday 4 January 2026", 1'767'484'800'000, 0}};
    for (const auto& d : days)
        EXPECT_EQ(TopUpDataController::DayOfWeek(TimePoint(std::chrono::milliseconds(d.ms))), d.weekday) << d.when;

    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Read before the panel is made, because the panel picks its pack by the server's day.
    ReadClock(*g);
    auto* topUp = TopUpDataController::Instance();
    engine::GameObject* canvas = g->ui.MakeCanvas("Menu");
    auto* panel = g->tw->GetResources().Instantiate("TodayPackPanel", &canvas->GetTransform())
                      ->GetComponent<game::shop::TodayPackPanel>();
    g->tw.Step(2);
    EXPECT_EQ(panel->todayPack.SKU, "com.vexmora.dailypack.thursday");
    EXPECT_EQ(g->ui.ReadText("Menu/TodayPackPanel(Clone)/BuyButton/Text"), "$1.99");
    EXPECT_EQ(panel->assignObjects.listRewardRoot->GetTransform().Children().size(), 2u);

    // Bought twice on one day: granted twice, the day kept, nothing counted toward VIP.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(g->ui.PressButton("Menu/TodayPackPanel(Clone)/BuyButton"));
        g->tw.Step(20);
        CloseTopCongratulation(*g);
    }
    // Two purchases of 2500 gold each. The price is paid through the store, so the gems stay at 0.
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 0}, {"GO", 5000}}));
    EXPECT_EQ(ItemDataController::Instance()->GetBuffItemDataByID("BuffItem_Dodge")->Quantity, 4);
    auto record = Record(*g, "TopUpData");
    EXPECT_EQ(record["LastGotTodayPack"], "01/01/2026");
    EXPECT_EQ(record["CurrentTopUpValue"], 0);
    // A daily pack does not use up the first top-up, so its reward is still open for a later gem
    // pack.
    EXPECT_EQ(record["IsFirstTopUp"], true);
    EXPECT_EQ(g->Items().size(), 2u);

    // A table without that weekday sells nothing today.
    topUp->baseData.ListTodayPack.resize(3);
    EXPECT_TRUE(topUp->GetTodayPack().SKU.empty());
}

TEST_F(ShopFixture, FirstTopUpPanelLeadsToTheTopUpDialogAndGrantsNothing) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    engine::GameObject* canvas = g->ui.MakeCanvas("Menu");
    g->tw->GetResources().Instantiate("FirstTopUpPanel", &canvas->GetTransform());
    g->tw.Step(2);
    // Compared with the loaded data and not with a fixed text, so the test holds when the
    // description changes.
    EXPECT_EQ(g->ui.ReadText("Menu/FirstTopUpPanel(Clone)/Description"),
              TopUpDataController::Instance()->baseData.FirstTopUp.Description);
    ASSERT_TRUE(g->ui.PressButton("Menu/FirstTopUpPanel(Clone)/TopUpButton"));
    // The dialog follows the press after a delay: it is not up at 0.3 seconds and is up by 0.7.
    g->tw.StepSeconds(0.3f);
    EXPECT_FALSE(g->Showing({"TopUpDialog", {}}));
    g->tw.StepSeconds(0.4f);
    EXPECT_TRUE(g->Showing({"TopUpDialog", {}}));
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 0}, {"GO", 0}}));
    // The press leaves the first top-up open, since it takes a purchase to use it up.
    EXPECT_TRUE(TopUpDataController::Instance()->dataOnServer.IsFirstTopUp);
}

TEST_F(ShopFixture, TheVipCongratulationShowsTheLevelWhicheverControllerCameFirst) {
    auto g = Start();
    auto use = g->tw.Use();
    // No controller may exist yet, which is why LoadShop is not called here: it would create one
    // and the order under test would be lost.
    ASSERT_EQ(g->tw->FindObjectOfType<VIPDataController>(), nullptr);
    auto* dialog = CongratulationDialog::ShowNew(CongratulationDialog::Type::VIPLevelUp, {});
    ASSERT_NE(dialog, nullptr);
    // Looked up and not created through Instance(), so finding it proves that showing the
    // congratulation made it.
    auto* vip = g->tw->FindObjectOfType<VIPDataController>();
    ASSERT_NE(vip, nullptr) << "the level is asked of the VIP controller, not of a hook it may not have set yet";
    g->tw.StepSeconds(1);
    vip->dataOnServer.CurrentVIP = 4;
    // Redrawn after the level was changed by hand. The reward list passed in is empty, so the 4
    // has to come from the controller.
    dialog->Set(CongratulationDialog::Type::VIPLevelUp, {});
    EXPECT_EQ(g->ui.ReadText("DialogRoot/CongratulationDialog/Main/VIPLevelUpPanel/Level"), "4");
}
