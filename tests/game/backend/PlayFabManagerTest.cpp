/*
 * Runs the gateway for accounts, player data, currencies, purchases and leaderboards against a
 * real backend service, without any game screens. A test makes a world for a named device, signs
 * in and calls the gateway; replies arrive while the world is stepped, and callbacks set the flags
 * that RunUntil waits for. Reads of title and player data are answered from caches filled at
 * login, so a test that wants to read back its own write has to sign in and load again. Client()
 * counts the requests sent and makes chosen ones fail, stall or vanish, while the service itself
 * is shared by all the worlds of a test.
 */
#include "game/backend/PlayFabManager.h"

#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "support/GameFixture.h"
#include "game/backend/BackendAlerts.h"
#include "game/foundation/Master.h"

namespace {

using game::PlayFabManager;
using platform::backend::ErrorCode;
using platform::backend::Fault;
using vtest::TestWorld;

// Opens a backend with no published content, so a key a test has not published is really missing.
// That is what the "NoData" checks depend on.
class PlayFabManagerTest : public vtest::GameFixture {
protected:
    // The clock is set before the backend opens, so the service runs on the fixed time from its
    // start.
    void SetUp() override {
        clock->Set(vtest::At("03/14/2026 10:00:00"));
        vtest::BackendOptions o;
        o.content = false;  // only what a test publishes
        Open(o);
    }
};

// Fetches the instance anew at every call, because tests with several worlds switch between them
// and the gateway has to be the one of the world in use.
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

// Covers one device signing in twice and then under a suffix. The account count on the service
// shows whether a sign-in created an account or found one.
TEST_F(PlayFabManagerTest, DeviceSignInCreatesTheAccountOnceAndKeepsTheIdentifierOutOfTheLog) {
    auto w = MakeWorld("alice");
    int completes = 0, fails = 0;
    Gateway().LoginWithCustomID([&] { ++completes; }, [&](const std::string&) { ++fails; });
    EXPECT_EQ(completes, 0) << "answers later, never inside the call";
    ASSERT_TRUE(w->RunUntil([&] { return completes == 1; }, 30));
    // A few more steps give a late second answer the chance to show itself before the failure
    // count is read.
    w->Step(3);
    EXPECT_EQ(fails, 0);
    std::string first = Gateway().playFabID;
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(w->Log().Has("PlayFab: Logining with Custom ID: "));
    EXPECT_FALSE(w->Log().HasPart("device-alice"));
    // Both callback lists must be empty once the attempt is answered, or the next sign-in would
    // run these callbacks again.
    EXPECT_TRUE(Gateway().eventsWhenLogInSuccess.empty());
    EXPECT_TRUE(Gateway().eventsWhenLogInFail.empty());

    // A later sign-in on the same device reaches the same account.
    ASSERT_TRUE(SignIn(*w));
    EXPECT_EQ(Gateway().playFabID, first);
    EXPECT_EQ(service->PlayerCount(), 1u);

    // The suffix makes another identity.
    Gateway().customeIDPlus = "-2";
    ASSERT_TRUE(SignIn(*w));
    EXPECT_NE(Gateway().playFabID, first);
    // The suffix becomes part of the identifier, so the service sees an unknown one and makes a
    // second account.
    EXPECT_EQ(service->PlayerCount(), 2u);
}

// The guest's credential is the device's stored random identifier, not the data folder's path;
// an account an earlier version made under the path moves to it once, and then only the
// identifier opens it.
TEST_F(PlayFabManagerTest, TheGuestSignsInWithTheStoredDeviceIdentifierAndAnOldAccountMovesOnce) {
    // A data folder of the test's own, so that two worlds built from the same options act as one
    // device that was restarted.
    vtest::TempDir data;
    engine::WorldOptions options = vtest::DefaultOptions("carol");
    options.dataDir = data.File("data");
    // The old form joins the word device, the data folder and the world's name with colons. It
    // must match exactly what the gateway builds from the same options, or the old account is not
    // found.
    std::string legacy = "device:" + options.dataDir + ":" + options.name;
    std::string oldId;
    {
        // An earlier version's guest account.
        auto old = MakeWorld("carol-old");
        auto use = old->Use();
        bool done = false;
        // Goes past the gateway straight to the client, since the gateway itself no longer creates
        // accounts under this form. The argument true allows the account to be created.
        Client().LoginWithCustomID(legacy, true, [&](const auto& r) {
            // A failed assertion here leaves only the callback; done then stays false and the wait
            // below fails the test.
            ASSERT_TRUE(r);
            oldId = r.Value().playFabId;
            done = true;
        });
        ASSERT_TRUE(old->RunUntil([&] { return done; }, 30));
    }
    {
        TestWorld w(options);
        auto use = w.Use();
        vtest::Connect(w, service, "");
        Gateway().deviceUniqueIdentifier.clear();  // the device's own identifier
        ASSERT_TRUE(SignIn(w));
        EXPECT_EQ(Gateway().playFabID, oldId);
        // Still one account: the old one was taken over, not replaced by a new one.
        EXPECT_EQ(service->PlayerCount(), 1u);
        std::string device = w->Service<engine::Device>().UniqueIdentifier();
        EXPECT_EQ(device.size(), 32u);
        // Neither form may appear in the log, because whoever knows the identifier can sign in as
        // this guest.
        EXPECT_FALSE(w.Log().HasPart(device));
        EXPECT_FALSE(w.Log().HasPart(legacy));
        // The path no longer signs in; the identifier does, without a further carry-over.
        EXPECT_EQ(service->LoginWithCustomID("VEXMORA", legacy, false).Err().code, ErrorCode::AccountNotFound);
        // The argument false forbids creating an account, so success here means that the
        // identifier already belongs to the old one.
        EXPECT_EQ(service->LoginWithCustomID("VEXMORA", device, false).Value().playFabId, oldId);
        int links = Client().CountRequests("LinkCustomID");
        // One link request moved the account. The count is kept to show that the next sign-in adds
        // none.
        EXPECT_EQ(links, 1);
        int logins = Client().CountRequests("LoginWithCustomID");
        ASSERT_TRUE(SignIn(w));
        EXPECT_EQ(Gateway().playFabID, oldId);
        EXPECT_EQ(Client().CountRequests("LinkCustomID"), links);
        // Exactly one more login request: once the account has moved, the old form is not tried
        // again.
        EXPECT_EQ(Client().CountRequests("LoginWithCustomID"), logins + 1);
    }
    {
        // The same data folder keeps the same identifier, so the same account.
        TestWorld again(options);
        auto use = again.Use();
        vtest::Connect(again, service, "");
        Gateway().deviceUniqueIdentifier.clear();
        ASSERT_TRUE(SignIn(again));
        EXPECT_EQ(Gateway().playFabID, oldId);
    }
    {
        // Another folder is another device: a new account.
        TestWorld moved(vtest::DefaultOptions("carol", data.File("moved")));
        auto use = moved.Use();
        vtest::Connect(moved, service, "");
        Gateway().deviceUniqueIdentifier.clear();
        ASSERT_TRUE(SignIn(moved));
        EXPECT_NE(Gateway().playFabID, oldId);
    }
    // One account was carried over and one was made for the other folder; the restart in between
    // added none.
    EXPECT_EQ(service->PlayerCount(), 2u);
}

// Follows a failed attempt with a good one and checks that the callbacks of the two do not mix.
TEST_F(PlayFabManagerTest, FailedSignInRunsOnlyThisAttemptsFailureAndOffersANewLogin) {
    auto w = MakeWorld("bob");
    std::string alertTitle;
    std::function<void()> alertYes;
    // Stands in for the alert dialog and keeps its title and its Yes action, so no screen is
    // needed.
    game::Master::S().showConnectFailAlert = [&](const std::string& title, const std::string&, std::function<void()> yes) {
        alertTitle = title;
        alertYes = std::move(yes);
    };
    // The fault applies to a single request, which is why the second attempt below goes through
    // without removing it.
    Client().AddFault("LoginWithCustomID", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    int firstOk = 0, firstFail = 0;
    Gateway().LoginWithCustomID([&] { ++firstOk; }, [&](const std::string&) { ++firstFail; });
    ASSERT_TRUE(w->RunUntil([&] { return firstFail == 1; }, 30));
    EXPECT_EQ(alertTitle, "AlertDialog/Connect fail");
    // The alert must come with an action for Yes; without one the player would have no way to
    // start a new login.
    EXPECT_TRUE(alertYes != nullptr);
    EXPECT_FALSE(Gateway().IsSignedIn());

    // The next attempt's outcome reaches its own callbacks only.
    int secondOk = 0, secondFail = 0;
    Gateway().LoginWithCustomID([&] { ++secondOk; }, [&](const std::string&) { ++secondFail; });
    ASSERT_TRUE(w->RunUntil([&] { return secondOk == 1; }, 30));
    // Steps on after the success, so that a late call into the first attempt's callbacks would be
    // counted.
    w->Step(3);
    EXPECT_EQ(firstOk, 0);
    EXPECT_EQ(firstFail, 1);
    EXPECT_EQ(secondFail, 0);
}

// Starts a second sign-in while the first is still waiting for its reply.
TEST_F(PlayFabManagerTest, AReplacedAttemptIsNeverAnswered) {
    auto w = MakeWorld("carol");
    // The delay of one second hits the first request only, so its reply comes after the second
    // attempt has taken over.
    Client().AddFault("LoginWithCustomID", Fault::Delaying(1.0));
    int first = 0, second = 0;
    Gateway().LoginWithCustomID([&] { ++first; }, [&](const std::string&) { ++first; });
    Gateway().LoginWithCustomID([&] { ++second; }, nullptr);
    // Two seconds are enough for both replies. The first counter must stay 0 even though that
    // reply has arrived by then.
    w->StepSeconds(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(PlayFabManagerTest, UnknownLoginMethodAnswersWithFailure) {
    auto w = MakeWorld("dave");
    int fails = 0;
    // The value 7 is cast to the enumeration without being a known method. The failure comes
    // during the call, with no step of the world, and nothing is sent.
    Gateway().Login(nullptr, [&](const std::string&) { ++fails; }, PlayFabManager::LoginType(7));
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(Client().Requests().empty());
}

// Shows that reads come from the copy made at login, both for a key that exists and for one that
// does not, and that a later write leaves that copy alone.
TEST_F(PlayFabManagerTest, CachesAnswerAtOnceAndStayAsReadAtLogin) {
    // Published before the sign-in, because title data is read once at login.
    ASSERT_TRUE(service->PublishTitleData("GunBaseData_2.0", R"({"a":1})").Ok());
    auto w = MakeWorld("erin");
    ASSERT_TRUE(SignInAndLoad(*w));
    EXPECT_TRUE(w->Log().Has("PlayFab: Successfully get data"));
    EXPECT_TRUE(w->Log().Has("PlayFab: Getting Player Data.."));

    std::string value, failure;
    Gateway().GetTitleData("GunBaseData_2.0", [&](const std::string& v) { value = v; }, nullptr);
    EXPECT_EQ(value, R"({"a":1})") << "the cache answers during the call";

    Gateway().GetTitleData("NeverPublished", nullptr, [&](const std::string& f) { failure = f; });
    // A missing key is a failure with the text "NoData", not a success with an empty value.
    EXPECT_EQ(failure, "NoData");
    EXPECT_TRUE(w->Log().Has("PlayFab: Got error getting titleData:"));
    EXPECT_TRUE(w->Log().Has("No Title Data: NeverPublished"));

    // Cleared because the previous answer was "NoData" too; without this the next check would pass
    // even if no answer came.
    failure.clear();
    Gateway().GetPlayerData("OnlineTime", nullptr, [&](const std::string& f) { failure = f; });
    EXPECT_EQ(failure, "NoData") << "a new player has no record";

    bool saved = false;
    Gateway().SetPlayerData("OnlineTime", R"({"DailyOnlineTime":5})", [&] { saved = true; }, nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return saved; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Updating Player Data.."));
    EXPECT_TRUE(w->Log().Has("PlayFab: Successfully updated Player Data"));
    failure.clear();
    Gateway().GetPlayerData("OnlineTime", nullptr, [&](const std::string& f) { failure = f; });
    EXPECT_EQ(failure, "NoData") << "writes do not refresh the login-time cache";

    // Callbacks may be absent.
    Gateway().GetTitleData("GunBaseData_2.0");
    // Neither callback is given, and the key is missing, so the failure path has to cope with an
    // absent callback as well.
    Gateway().GetPlayerData("Nothing");
}

// Writes three keys, restarts the backend and reads one back, which proves that the data was
// stored and not just remembered.
TEST_F(PlayFabManagerTest, WholeRecordWritesReadBackAfterARestart) {
    {
        auto w = MakeWorld("fay");
        ASSERT_TRUE(SignInAndLoad(*w));
        bool done = false;
        Gateway().SetPlayerData({{"Items", "[1]"}, {"EnergyData", "{}"}, {"VIPData", "{\"VIP\":2}"}},
                                [&] { done = true; }, nullptr);
        ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
        EXPECT_EQ(Client().CountRequests("UpdateUserData"), 1) << "one request carries all three keys";
    }
    // The block above has ended the first world, so nothing uses the old service when it is
    // reopened on the same data.
    Reopen();
    // The same device name leads to the same account.
    auto w = MakeWorld("fay");
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string vip;
    Gateway().GetPlayerData("VIPData", [&](const std::string& v) { vip = v; }, nullptr);
    EXPECT_EQ(vip, "{\"VIP\":2}");

    bool removed = false;
    Gateway().RemovePlayerData("Items", [&] { removed = true; }, nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return removed; }, 30));
    // A removal does not touch the login-time cache, so only a fresh load can show that the key is
    // gone.
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string missing;
    Gateway().GetPlayerData("Items", nullptr, [&](const std::string& f) { missing = f; });
    EXPECT_EQ(missing, "NoData");
}

// Level 1 is sent at once and waits for its slow reply. Levels 2 and 3 queue behind it, and only
// the newer value is sent, yet both callers are answered: done reaches 3 with two requests for
// this key. The third request is the one for "Items".
TEST_F(PlayFabManagerTest, WritesOfOneKeyLandInTheOrderAskedAndMergeWhileWaiting) {
    auto w = MakeWorld("gus");
    ASSERT_TRUE(SignInAndLoad(*w));
    // The first write's reply is slow; the next ones must not overtake it.
    Client().AddFault("UpdateUserData", Fault::Delaying(1.0));
    int done = 0;
    Gateway().SetPlayerData("Character", "{\"Level\":1}", [&] { ++done; }, nullptr);
    Gateway().SetPlayerData("Character", "{\"Level\":2}", [&] { ++done; }, nullptr);
    Gateway().SetPlayerData("Character", "{\"Level\":3}", [&] { ++done; }, nullptr);
    bool other = false;
    Gateway().SetPlayerData("Items", "[]", [&] { other = true; }, nullptr);
    // Two steps are far less than the delay of one second, so "Items" can finish here only if it
    // does not queue behind "Character".
    w->Step(2);
    EXPECT_TRUE(other) << "another key does not wait";
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(w->RunUntil([&] { return done == 3; }, 120));
    EXPECT_EQ(Client().CountRequests("UpdateUserData"), 3) << "levels 2 and 3 went as one write";
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string value;
    Gateway().GetPlayerData("Character", [&](const std::string& v) { value = v; }, nullptr);
    EXPECT_EQ(value, "{\"Level\":3}");
}

// The caller hears of the failure once, while the gateway keeps the value and sends it again by
// itself.
TEST_F(PlayFabManagerTest, AFailedWriteIsReportedAndSentAgainLater) {
    auto w = MakeWorld("hal");
    ASSERT_TRUE(SignInAndLoad(*w));
    Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    int fails = 0;
    std::string reason;
    Gateway().SetPlayerData("RewardData_2.0", "{\"x\":1}", nullptr, [&](const std::string& r) {
        ++fails;
        reason = r;
    });
    ASSERT_TRUE(w->RunUntil([&] { return fails == 1; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Got error setting Player Data"));
    EXPECT_EQ(reason, "ServiceUnavailable: down") << "the caller hears the backend's error";
    // The failed value is still waiting to be sent; dropping it here would lose the player's data.
    EXPECT_EQ(Gateway().PendingWrites(), 1u);
    // Goes half a second past the retry delay, read from the gateway so that the test follows a
    // changed setting.
    w->StepSeconds(Gateway().writeRetryDelay + 0.5f);
    EXPECT_TRUE(w->RunUntil([&] { return Gateway().PendingWrites() == 0; }, 60));
    EXPECT_EQ(fails, 1) << "the retry has no callbacks of its own";
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string value;
    Gateway().GetPlayerData("RewardData_2.0", [&](const std::string& v) { value = v; }, nullptr);
    EXPECT_EQ(value, "{\"x\":1}");
}

// A reply that never comes must not leave the key blocked: after the timeout the first write is
// reported as failed and the second is sent.
TEST_F(PlayFabManagerTest, AWriteWhoseReplyIsLostDoesNotHoldBackLaterWrites) {
    auto w = MakeWorld("ivy");
    ASSERT_TRUE(SignInAndLoad(*w));
    Client().AddFault("UpdateUserData", Fault::Dropping());
    int fails = 0, done = 0;
    std::string reason;
    Gateway().SetPlayerData("Items", "[1]", nullptr, [&](const std::string& r) {
        ++fails;
        reason = r;
    });
    // Waits behind the unanswered write, as both are for the same key.
    Gateway().SetPlayerData("Items", "[2]", [&] { ++done; }, nullptr);
    // One second past the timeout, so the first write is surely given up by then.
    w->StepSeconds(Gateway().writeTimeout + 1);
    EXPECT_TRUE(w->RunUntil([&] { return done == 1; }, 120));
    EXPECT_EQ(fails, 1);
    // No reply arrived, so this text is made on the game's side, in the same form as an error from
    // the backend.
    EXPECT_EQ(reason, "ServiceUnavailable: no answer from the service");
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string value;
    Gateway().GetPlayerData("Items", [&](const std::string& v) { value = v; }, nullptr);
    // The later value must win, whether or not the unanswered write had reached the backend.
    EXPECT_EQ(value, "[2]");
}

// Signs in as a second account in the same world and checks that nothing cached for the first one
// is handed out.
TEST_F(PlayFabManagerTest, EverySignInReplacesTheCachesWhole) {
    auto w = MakeWorld("jon");
    ASSERT_TRUE(SignInAndLoad(*w));
    bool saved = false;
    Gateway().SetPlayerData("Character", "{\"Name\":\"jon\"}", [&] { saved = true; }, nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return saved; }, 30));
    ASSERT_TRUE(SignInAndLoad(*w));
    std::string value;
    Gateway().GetPlayerData("Character", [&](const std::string& v) { value = v; }, nullptr);
    // Makes sure that the first account's record really was in the cache; otherwise its absence
    // below would prove nothing.
    ASSERT_FALSE(value.empty());

    // Another account on the same run, whose data read fails: nothing of the first stays.
    Gateway().customeIDPlus = "-other";
    // Signs in without loading the data, so an answer to the next read could come only from the
    // previous account's cache.
    ASSERT_TRUE(SignIn(*w));
    std::string missing;
    Gateway().GetPlayerData("Character", nullptr, [&](const std::string& f) { missing = f; });
    EXPECT_EQ(missing, "NoData");
    EXPECT_FALSE(Gateway().playerProfile.has_value());
}

// Calls the gateway before any sign-in. A guarded call runs neither its success nor its failure
// callback, so a caller that waits for one of them would wait forever.
TEST_F(PlayFabManagerTest, EveryGuardedCallWhileSignedOutSendsNothingAndAnswersNothing) {
    auto w = MakeWorld("kim");
    int answers = 0;
    // These two lambdas stand for callbacks without an argument and with a text. They share one
    // counter, so an answer of either kind is noticed.
    auto a = [&] { ++answers; };
    auto t = [&](const std::string&) { ++answers; };
    auto& g = Gateway();
    g.GetAllData(a, t);
    g.GetAllTitleData([&](const auto&) { ++answers; }, t);
    g.GetAllPlayerData([&](const auto&) { ++answers; }, t);
    g.GetTitleData("GameInfoData", t, t);
    g.GetPlayerData("Character", t, t);
    g.SetPlayerData("Character", "{}", a, t);
    g.SetPlayerData({{"a", "1"}}, a, t);
    g.RemovePlayerData("Guns", a, t);
    g.SetData("Version", "{}", a, t);
    g.GetPlayerProfile([&](const auto&) { ++answers; }, t);
    g.GetUserAccountInfo([&](const auto&) { ++answers; }, t);
    g.UpdateDisplayName("Kim", a, t);
    g.GetAllPlayers([&](const auto&) { ++answers; }, t);
    g.AddCurrency("GE", 5, [&](const auto&) { ++answers; }, t);
    g.SubtractCurrency("GE", 5, [&](const auto&) { ++answers; }, t);
    g.PurchaseItem("Pack", "Currency", 0, "GE", [&](const auto&) { ++answers; }, t);
    g.GetCurrentInventory([&](const auto&) { ++answers; }, t);
    g.GetCatalogItems([&](const auto&) { ++answers; }, t, "");
    g.UpdatePlayerStatistics({{"TotalKills", 1}}, a, t);
    g.GetLeaderBoard("TotalKills", 0, 50, [&](const auto&) { ++answers; }, t);
    g.GetMyPositionInLeaderBoard("TotalKills", [&](const auto&) { ++answers; }, t);
    g.SetUserPublisherData({{"Level", "1"}}, a, t);
    g.GetUserPublisherData("", [&](const auto&) { ++answers; }, t);
    g.GetDateTime([&](const auto&) { ++answers; }, t);
    g.SetLastLoginTime();
    // Time for a request or an answer that is merely late to show up before the counts are read.
    w->Step(5);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(Client().Requests().empty());
    // Dropped writes must not be queued either, or they would be sent later under whichever
    // account signs in next.
    EXPECT_EQ(g.PendingWrites(), 0u);
    // Each dropped call says which one it was and why.
    for (const char* op : {"GetTitleData", "SetPlayerData", "RemovePlayerData", "ChangeCurrency", "PurchaseItem",
                           "GetLeaderBoard", "GetDateTime"})
        EXPECT_TRUE(w->Log().Has(std::string("PlayFab: ") + op + " dropped: no player is signed in")) << op;

    // The statistics read is the one call without the guard: it goes out and fails.
    bool failed = false;
    g.GetPlayerStatistics(nullptr, [&](const std::string&) { failed = true; });
    EXPECT_TRUE(w->RunUntil([&] { return failed; }, 30));
}

// Two players on one backend: the first takes the name "Leo", and the second then tries variants
// of it, picks others, and reads the profile and account details.
TEST_F(PlayFabManagerTest, ProfileAccountInfoAndDisplayName) {
    auto w1 = MakeWorld("leo");
    ASSERT_TRUE(SignIn(*w1));
    bool named = false;
    {
        // Selects the first world only inside this block, so that the second one can be selected
        // afterwards.
        auto use = w1->Use();
        Gateway().UpdateDisplayName("Leo", [&] { named = true; }, nullptr);
        ASSERT_TRUE(w1->RunUntil([&] { return named; }, 30));
        EXPECT_TRUE(w1->Log().Has("PlayFab: Update display name success"));
    }

    auto w2 = MakeWorld("mia");
    ASSERT_TRUE(SignIn(*w2));
    auto use = w2->Use();
    bool gotProfile = false;
    Gateway().GetPlayerProfile([&](const PlayFabManager::PlayerProfileModel&) { gotProfile = true; }, nullptr);
    ASSERT_TRUE(w2->RunUntil([&] { return gotProfile; }, 30));
    EXPECT_TRUE(w2->Log().Has("PlayFab: Get player profile success!.."));
    EXPECT_EQ(Gateway().playerProfile->PlayerId, Gateway().playFabID);
    EXPECT_FALSE(Gateway().playerProfile->DisplayName.has_value()) << "no name chosen yet";

    // The expected value is the failure text, with the empty text standing for success.
    struct Case {
        const char* name;
        const char* expected;  // "" for success
    };
    // Names differing only in case are one name; one's own name may be sent again.
    for (Case c : {Case{"Leo", "TAKEN"}, Case{"  Leo ", "TAKEN"}, Case{"leo", "TAKEN"}, Case{"Leon", ""},
                   Case{"Leon", ""}}) {
        // The question mark means no answer yet. An empty text cannot serve for that, since it is
        // the value for success.
        std::string result = "?";
        Gateway().UpdateDisplayName(c.name, [&] { result = ""; }, [&](const std::string& f) { result = f; });
        ASSERT_TRUE(w2->RunUntil([&] { return result != "?"; }, 30)) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
    }
    // A name with spaces around it is kept trimmed.
    std::string result = "?";
    Gateway().UpdateDisplayName("  Mia  ", [&] { result = ""; }, [&](const std::string& f) { result = f; });
    ASSERT_TRUE(w2->RunUntil([&] { return result != "?"; }, 30));
    gotProfile = false;
    Gateway().GetPlayerProfile([&](const auto&) { gotProfile = true; }, nullptr);
    ASSERT_TRUE(w2->RunUntil([&] { return gotProfile; }, 30));
    // The profile is read again first, and the name comes back without the spaces it was sent
    // with.
    EXPECT_EQ(Gateway().playerProfile->DisplayName.value_or(""), "Mia");

    // The gateway queries the existing players before it asks for a change. This makes that query
    // fail, and the name must then not be sent at all.
    Client().AddFault("GetPlayersInSegment", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    int fails = 0;
    std::string code;
    Gateway().UpdateDisplayName("Zed", nullptr, [&](const std::string& f) {
        ++fails;
        code = f;
    });
    w2->Step(5);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(code, "CANNOTGETPLAYERPROFILES");
    // Six are the five names of the loop, refused ones included, and "Mia". A seventh would mean
    // that "Zed" had been sent.
    EXPECT_EQ(Client().CountRequests("UpdateUserTitleDisplayName"), 6) << "never changed after the failed query";

    bool info = false;
    Gateway().GetUserAccountInfo([&](const PlayFabManager::AccountInfo&) { info = true; }, nullptr);
    ASSERT_TRUE(w2->RunUntil([&] { return info; }, 30));
    EXPECT_TRUE(w2->Log().Has("PlayFab: Get User Account Info success!.."));
    // This player signed in by device only, so neither social account may be reported as
    // connected.
    EXPECT_FALSE(Gateway().isConnectedFacebook);
    EXPECT_FALSE(Gateway().isConnectedGoogle);

    Client().AddFault("GetUserAccountInfo", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    Gateway().GetUserAccountInfo(nullptr, nullptr);
    w2->Step(3);
    EXPECT_TRUE(w2->Log().Has(engine::LogLevel::Error, "ServiceUnavailable: down")) << "logged even without onFail";
}

// The balance goes from 0 to 30, then to 18 after taking 12. Taking 19 is more than what is left
// and has to be refused.
TEST_F(PlayFabManagerTest, BalancesAddAndSubtractAndAnOverdraftIsRefused) {
    auto w = MakeWorld("ned");
    ASSERT_TRUE(SignIn(*w));
    int balance = -1;
    Gateway().AddCurrency("GE", 30, [&](const platform::backend::CurrencyResult& r) { balance = r.balance; }, nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return balance == 30; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Adding Currency.."));
    EXPECT_TRUE(w->Log().Has("PlayFab: Add currency success!.."));

    Gateway().SubtractCurrency("GE", 12, [&](const platform::backend::CurrencyResult& r) { balance = r.balance; },
                               nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return balance == 18; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Subtracting currency.."));
    EXPECT_TRUE(w->Log().Has("PlayFab: Subtract currency success!"));

    bool refused = false;
    // A success would be a wrong answer here, so that callback fails the test instead of leaving
    // it to run into the limit.
    Gateway().SubtractCurrency("GE", 19, [&](const auto&) { ADD_FAILURE() << "overdraft accepted"; },
                               [&](const std::string&) { refused = true; });
    ASSERT_TRUE(w->RunUntil([&] { return refused; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Error: "));

    Client().AddFault("AddUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    refused = false;
    Gateway().AddCurrency("GO", 1, nullptr, [&](const std::string&) { refused = true; });
    ASSERT_TRUE(w->RunUntil([&] { return refused; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Error"));

    // Starts at -1 so that a balance of 0 would also count as an answer. The lookup throws if the
    // currency is missing from the inventory.
    int gems = -1;
    Gateway().GetCurrentInventory([&](const platform::backend::Inventory& inv) { gems = inv.virtualCurrency.at("GE"); },
                                  nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return gems >= 0; }, 30));
    // Still 18: the refused subtraction took nothing, not even the part that was available.
    EXPECT_EQ(gems, 18);
    EXPECT_TRUE(w->Log().Has("PlayFab: Getting Current Inventory.."));
}

// The alert must outlast the caller's own callback, on success and on failure alike, and each call
// has to close the alert it opened.
TEST_F(PlayFabManagerTest, TheProgressAlertClosesAfterTheCallerHeardOnBothPaths) {
    auto w = MakeWorld("ola");
    ASSERT_TRUE(SignIn(*w));
    std::vector<std::string> events;
    int opened = 0;
    // Hands out a numbered handle, 1 for the first alert and 2 for the second, so the close event
    // tells which of them was closed.
    game::BackendAlerts::S().showProgressing = [&] {
        events.push_back("open");
        return std::make_shared<int>(++opened);
    };
    game::BackendAlerts::S().closeProgressing = [&](const game::BackendAlerts::ProgressHandle& h) {
        events.push_back("close " + std::to_string(*std::static_pointer_cast<int>(h)));
    };
    Gateway().AddCurrency("GO", 10, [&](const auto&) { events.push_back("complete"); }, nullptr, true);
    // 99 is more than the 10 just added, so this call takes the failure path.
    Gateway().SubtractCurrency("GO", 99, nullptr, [&](const std::string&) { events.push_back("fail"); }, true);
    w->Step(5);
    // Both alerts open during the calls, before any reply. Then each reply brings the caller's
    // callback first and the matching close right after it.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "open", "complete", "close 1", "fail", "close 2"}));
}

// Buys an item from a published catalogue, lists that catalogue, and tries an item that is not in
// it.
TEST_F(PlayFabManagerTest, PurchaseAndCatalogue) {
    // The price is 0, so a new player with an empty balance can buy the pack.
    ASSERT_TRUE(service->SetCatalogItems("Currency", {{"GemPack_01", "Gem pack", {{"GE", 0}}}}).Ok());
    auto w = MakeWorld("pia");
    ASSERT_TRUE(SignIn(*w));
    bool bought = false;
    Gateway().PurchaseItem("GemPack_01", "Currency", 0, "GE", [&](const auto&) { bought = true; }, nullptr);
    ASSERT_TRUE(w->RunUntil([&] { return bought; }, 30));
    EXPECT_TRUE(w->Log().Has("PlayFab: Purchasing Item <GemPack_01>.."));
    EXPECT_TRUE(w->Log().Has("PlayFab: Purchase item success!"));

    size_t items = 0;
    Gateway().GetCatalogItems([&](const auto& list) { items = list.size(); }, nullptr, "");
    ASSERT_TRUE(w->RunUntil([&] { return items > 0; }, 30)) << "the empty name reads the primary catalogue";

    bool failed = false;
    Gateway().PurchaseItem("Nothing", "Currency", 0, "GE", nullptr, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(w->RunUntil([&] { return failed; }, 30));
}

// Four players with 10, 20, 30 and 40 kills share one backend. The first reads the ranking and
// writes publisher data, which the last then reads.
TEST_F(PlayFabManagerTest, LeaderboardPagesAroundPlayerAndPublisherDataAcrossPlayers) {
    std::vector<std::unique_ptr<TestWorld>> worlds;
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        worlds.push_back(MakeWorld("p" + std::to_string(i)));
        ASSERT_TRUE(SignIn(*worlds.back()));
        // Selects the world of this round, so that Gateway() means the player who has just signed
        // in; the guard ends with the round.
        auto use = worlds.back()->Use();
        ids.push_back(Gateway().playFabID);
        bool done = false;
        // The value is ten times the player's number plus one: p0 gets 10 and p3 gets 40, so the
        // ranking is the reverse of the sign-in order.
        Gateway().UpdatePlayerStatistics({{"TotalKills", (i + 1) * 10}}, [&] { done = true; }, nullptr);
        ASSERT_TRUE(worlds.back()->RunUntil([&] { return done; }, 30));
        EXPECT_TRUE(worlds.back()->Log().Has("UpdatePlayerStatistics"));
        EXPECT_TRUE(worlds.back()->Log().Has("UpdatePlayerStatistics Done!"));
    }
    TestWorld& w0 = *worlds[0];
    auto use = w0.Use();
    std::vector<PlayFabManager::LeaderboardEntry> page;
    bool got = false;
    // Positions count from 0 with the highest value first: p3 at 0, p2 at 1, p1 at 2 and p0 at 3.
    // Two entries starting at 1 are therefore p2 with 30 and p1 with 20.
    Gateway().GetLeaderBoard("TotalKills", 1, 2, [&](const auto& list) {
        page = list;
        got = true;
    }, nullptr);
    ASSERT_TRUE(w0.RunUntil([&] { return got; }, 30));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].position, 1);
    EXPECT_EQ(page[0].statValue, 30);
    EXPECT_EQ(page[0].playFabId, ids[2]);
    EXPECT_EQ(page[1].statValue, 20);

    // Empty until the answer arrives, so the wait needs no separate flag.
    std::optional<PlayFabManager::LeaderboardEntry> mine;
    Gateway().GetMyPositionInLeaderBoard("TotalKills", [&](const auto& e) { mine = e; }, nullptr);
    ASSERT_TRUE(w0.RunUntil([&] { return mine.has_value(); }, 30));
    EXPECT_EQ(mine->playFabId, ids[0]);
    // The lowest of four players, so the last position, counted from 0.
    EXPECT_EQ(mine->position, 3);
    EXPECT_EQ(mine->statValue, 10);

    bool written = false;
    Gateway().SetUserPublisherData({{"DisplayName", "Zero"}, {"Kills", "10"}}, [&] { written = true; }, nullptr);
    ASSERT_TRUE(w0.RunUntil([&] { return written; }, 30));
    EXPECT_TRUE(w0.Log().Has("Complete setting Regular User Publisher Data"));

    std::map<std::string, std::string> own;
    bool read = false;
    Gateway().GetUserPublisherData("", [&](const auto& m) {
        own = m;
        read = true;
    }, nullptr);
    ASSERT_TRUE(w0.RunUntil([&] { return read; }, 30));
    EXPECT_EQ(own["DisplayName"], "Zero") << "an empty identifier reads the player's own";

    TestWorld& w3 = *worlds[3];
    // From here on Gateway() is the last player's, although the first world's guard is still held.
    auto use3 = w3.Use();
    std::map<std::string, std::string> other;
    // Reset, because the flag is still true from the read before and the wait would end at once.
    read = false;
    Gateway().GetUserPublisherData(ids[0], [&](const auto& m) {
        other = m;
        read = true;
    }, nullptr);
    ASSERT_TRUE(w3.RunUntil([&] { return read; }, 30));
    // The last player sees what the first one wrote, so publisher data can be read across
    // accounts.
    EXPECT_EQ(other["Kills"], "10");
    while (!worlds.empty()) worlds.pop_back();
}

}  // namespace
