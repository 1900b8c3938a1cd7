/*
 * Exercises the app-wide Master object and helpers around it: value growth, time texts, its single
 * instance across scene loads, the timed release of assets, the connection probe, server data and
 * store links, with short checks of constants and saved values. Tests that need hooks, settings or
 * a fake server put them in place before a Master exists, then step time and read counters. The
 * probe and the release both run on timers, so most checks sit just before or just after a due
 * moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/Master.h"
#include "game/foundation/Save.h"
#include "support/GameFixture.h"
#include "support/Harness.h"

using namespace game;

TEST(Master, IncreaseValuesWorkedValues) {
    struct Case {
        float val;
        int times;
        float increase;
        bool percent;
        float expected;
    };
    // A percent increase compounds: 100 raised three times by 10 percent is 100 * 1.1 * 1.1 * 1.1
    // = 133.1. A flat one adds: 50 + 4 * 2.5 = 60. Percent results are rounded to one decimal with
    // halves going to the even digit, so 0.25 gives 0.2 and 0.75 gives 0.8, while the flat 7.77
    // keeps both decimals. A negative count adds nothing: 7.77 with -2 is only rounded, to 7.8.
    const Case cases[] = {
        {100, 3, 10, true, 133.1f},  {200, 2, 15, true, 264.5f}, {50, 4, 2.5f, false, 60},
        {12.345f, 0, 0, true, 12.3f}, {0.25f, 0, 5, true, 0.2f},  {0.75f, 0, 5, true, 0.8f},
        {-0.25f, 0, 5, true, -0.2f},  {1.05f, 0, 0, true, 1.0f},  {7.77f, 0, 3, false, 7.77f},
        {7.77f, -2, 3, true, 7.8f},   {100, 1, 20, true, 120},    {100, 3, 20, true, 172.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.val << " " << c.times << " " << c.increase << " " << c.percent);
        // Compares exactly, without a tolerance, so the result must be the very float that the
        // literal gives.
        EXPECT_EQ(Master::IncreaseValues(c.val, c.times, c.increase, c.percent), c.expected);
    }
}

TEST(Master, TimeTexts) {
    // Whole hours are dropped: 3725 s is 62 min 5 s, and 62 modulo 60 leaves 02:05. Division
    // rounds toward zero, so -61 puts a sign on both parts.
    const std::pair<int, const char*> minutes[] = {{59, "00:59"}, {3725, "02:05"}, {0, "00:00"}, {-61, "-01:-01"}};
    for (auto [s, text] : minutes) EXPECT_EQ(Master::ConvertSecondsToMinutes(s), text) << s;
    // Hours do not wrap into days: 90061 s is 25 * 3600 + 61, hence 25:01:01. For -1 the hours and
    // minutes are zero and carry no sign, so it shows on the seconds alone.
    const std::pair<int, const char*> hours[] = {
        {3725, "01:02:05"}, {86400, "24:00:00"}, {90061, "25:01:01"}, {-1, "00:00:-01"}, {-3725, "-01:-02:-05"}};
    for (auto [s, text] : hours) EXPECT_EQ(Master::ConvertSecondsToHours(s), text) << s;
}

TEST(Master, CreationFixesFrameRateAndMakesTheUtilityInstance) {
    vtest::TestWorld tw;
    Master* m = Master::Instance();
    // With no Master in any scene, Instance() makes an object of its own under this name. One that
    // a scene brings keeps the scene's name, as the next test shows.
    EXPECT_EQ(m->GetGameObject().Name(), "(singleton) Master");
    EXPECT_EQ(tw->GetTime().targetFrameRate, 30);
    EXPECT_TRUE(Master::S().screenNeverSleeps);
    EXPECT_EQ(Master::S().currentGameMode, Master::GameMode::Zombie);
    EXPECT_EQ(Master::S().platform, Master::Platform::Android);
    ASSERT_NE(Extension::Instance(), nullptr);
    // Both components sit on one object, so the Extension lives exactly as long as the Master's
    // object does.
    EXPECT_EQ(&Extension::Instance()->GetGameObject(), &m->GetGameObject());
}

TEST(Master, ASceneWithItsOwnMasterKeepsTheRunningOne) {
    vtest::TestWorld tw;
    tw->Scenes().Register("Login", [](engine::World& w, engine::Scene&) {
        w.CreateObject("Master")->AddComponent<Master>();
    });
    tw->Scenes().Load("Login");
    Master* running = Master::Instance();
    EXPECT_EQ(running->GetGameObject().Name(), "Master");
    // Marks the first Master, so the later check proves that its data survived the second load and
    // not merely that some Master exists.
    running->gameInfo.linkWebsite = "https://vexmora.example";
    tw.StepSeconds(31);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 1);

    tw->Scenes().Load("Login");  // brings a second Master, which goes away
    tw.Step();
    EXPECT_EQ(Master::Instance(), running);
    EXPECT_EQ(tw->CountObjectsOfType<Master>(), 1);
    EXPECT_EQ(running->gameInfo.linkWebsite, "https://vexmora.example");
    // About 61 seconds have now passed on the first timer: its release at 60 is due, the one at 90
    // is not.
    tw.StepSeconds(30);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 2);  // one release timer, not two
}

TEST(Master, AssetReleaseEveryThirtySecondsOfGameTime) {
    vtest::TestWorld tw;
    Master::Instance();
    // Looks on both sides of the mark, at 29.9 and 30.1 seconds.
    tw.StepSeconds(29.9f);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 0);
    tw.StepSeconds(0.2f);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 1);
    // A stopped game clock holds the timer where it stands. Sixty seconds at scale 0 add nothing;
    // sixty more at scale 1 pass the marks at 60 and 90, which brings the count to 3.
    tw->GetTime().timeScale = 0;
    tw.StepSeconds(60);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 1);
    tw->GetTime().timeScale = 1;
    tw.StepSeconds(60);
    EXPECT_EQ(tw->GetResources().UnloadCount(), 3);
}

namespace {

// A local address whose server can go down and come back.
struct FakeServer {
    static constexpr const char* kAddress = "http://127.0.0.1:8123/probe";
    bool up = true;
    bool silent = false;  // takes the request and never answers
    int requests = 0;
    // The route is registered for kAddress whatever probe address is configured, so a stray
    // request there would still be counted. The handler captures this object, which must be alive
    // whenever the world sends a request.
    void Install(engine::World& w, const std::string& address = kAddress) {
        auto& web = w.Service<engine::web::WebClient>();
        web.Settings().probeAddress = address;
        web.Route(kAddress, [this](const engine::web::WebRequestData&, std::shared_ptr<engine::web::WebReplySink> sink) {
            ++requests;
            // Returning without Finish leaves the request open, so only the sender's own timeout
            // can end it.
            if (silent) return;
            if (up) sink->Finish(engine::web::WebResponse{200, "OK", ""});
            else sink->Finish(engine::web::WebResponse{0, "", "Couldn't connect to server"});
        });
    }
};

// Counts whole-line matches, so the text must equal the logged one letter for letter, spelling
// included. Each failed probe writes one such line, which makes this the number of failures.
int LostLines(const engine::Log& log) {
    int n = 0;
    for (auto& l : log.Lines()) n += l.text == "faild to connect to internet, trying after 2 seconds.";
    return n;
}

}  // namespace

TEST(Master, ProbeIsOffWithoutAnAddress) {
    vtest::TestWorld tw;
    FakeServer server;
    server.Install(tw.W(), "");
    Master::Instance();
    tw.StepSeconds(20);
    EXPECT_EQ(server.requests, 0);
}

TEST(Master, ProbeAlertsOncePerOutageAndOffersAFreshLogin) {
    vtest::TestWorld tw;
    FakeServer server;
    server.Install(tw.W());
    std::vector<std::function<void()>> alerts;
    // Keeps each onYes instead of calling it, so the test decides when the player answers.
    Master::S().showConnectFailAlert = [&](const std::string& title, const std::string& content,
                                           std::function<void()> onYes) {
        EXPECT_EQ(title, "AlertDialog/Connect fail");
        EXPECT_EQ(content, "AlertDialog/Connect fail content");
        alerts.push_back(onYes);
    };
    bool reconnectFlag = false;
    Master::S().setReconnectFlag = [&](bool v) { reconnectFlag = v; };
    bool loginLoaded = false;
    tw->Scenes().Register("Login", [&](engine::World&, engine::Scene&) { loginLoaded = true; });

    // A tracked reference, because answering Yes ends this Master and the test must see that it
    // has gone.
    engine::Ref<Master> m = Master::Instance();
    tw.Step(2);
    // The first probe goes out at once, the second about five seconds later.
    EXPECT_EQ(server.requests, 1);
    tw.StepSeconds(5.1f);
    EXPECT_EQ(server.requests, 2);
    EXPECT_EQ(LostLines(tw.Log()), 0);

    server.up = false;
    tw.StepSeconds(15.3f);  // three failed probes
    EXPECT_EQ(LostLines(tw.Log()), 3);
    // Three failures but one alert: an outage that has been announced stays quiet until a probe
    // gets through again.
    EXPECT_EQ(alerts.size(), 1u);

    server.up = true;  // back: the next outage alerts again
    tw.StepSeconds(10.2f);
    // Counted after the recovery, so that the next check measures the new outage alone.
    int lines = LostLines(tw.Log());
    server.up = false;
    tw.StepSeconds(5.2f);
    EXPECT_EQ(LostLines(tw.Log()), lines + 1);
    ASSERT_EQ(alerts.size(), 2u);

    // Runs the stored answer. The reconnect flag is set within the call, while the Login load and
    // the end of the Master are looked for one step later.
    alerts.back()();  // the player presses Yes
    EXPECT_TRUE(reconnectFlag);
    tw.Step();
    EXPECT_TRUE(loginLoaded);
    EXPECT_FALSE(m);
    int before = server.requests;
    tw.StepSeconds(10);
    EXPECT_EQ(server.requests, before);  // the probe ended with its Master
}

TEST(Master, ASilentProbeTimesOutAsAFailure) {
    vtest::TestWorld tw;
    FakeServer server;
    server.silent = true;
    server.Install(tw.W());
    // With a three-second limit the unanswered request has failed and logged its line by 3.2 s,
    // and by 8.3 s exactly one more request has gone out.
    Master::S().probeTimeout = 3;
    Master::Instance();
    tw.StepSeconds(3.2f);
    EXPECT_EQ(LostLines(tw.Log()), 1);
    tw.StepSeconds(5.1f);
    EXPECT_EQ(server.requests, 2);
}

TEST(Master, GetBaseDataOnServerReadsGameInfo) {
    vtest::TestWorld tw;
    std::map<std::string, std::string> titleData{{"GameInfoData", R"({"linkGooglePlay":"https://play.example/v","timesToShowTopUpDialog":2})"}};
    // The fake answers inside the call, so both counters can be read right after each request
    // without stepping a frame.
    Master::S().getTitleData = [&](const std::string& key, std::function<void(const std::string&)> ok,
                                   std::function<void(const std::string&)> fail) {
        auto it = titleData.find(key);
        if (it == titleData.end()) fail("NoData");
        else ok(it->second);
    };
    Master* m = Master::Instance();
    int completed = 0, failed = 0;
    m->GetBaseDataOnServer([&] { ++completed; }, [&] { ++failed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(m->gameInfo.linkGooglePlay, "https://play.example/v");
    EXPECT_EQ(m->gameInfo.timesToShowTopUpDialog, 2);
    // The record has no such key, so the field keeps its default of 3.
    EXPECT_EQ(m->gameInfo.minTimesToShowTopUpDialog, 3);

    titleData["GameInfoData"] = "{not json";
    // The text must parse completely before gameInfo is replaced; here it does not, so the failure
    // callback runs instead.
    m->GetBaseDataOnServer([&] { ++completed; }, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(m->gameInfo.linkGooglePlay, "https://play.example/v");  // the good record stays
    EXPECT_TRUE(tw.Log().HasPart("\"GameInfoData\" is not a game information record"));

    // With the map empty the fake reports NoData, a second way to fail, and the count goes from 1
    // to 2.
    titleData.clear();
    m->GetBaseDataOnServer([&] { ++completed; }, [&] { ++failed; });
    EXPECT_EQ(failed, 2);
    m->GetBaseDataOnServer();  // no callbacks: nothing to call
    EXPECT_EQ(completed, 1);
}

TEST(Master, StoreLinksOpenOnlySafeAddresses) {
    vtest::TestWorld tw;
    std::vector<std::string> opened;
    Master::S().openUrl = [&](const std::string& url) { opened.push_back(url); };
    Master* m = Master::Instance();
    m->gameInfo.linkGooglePlay = "https://play.example/vexmora";
    m->gameInfo.linkGooglePlayDeveloperStore = "market://dev?id=maker";
    // The only one of the three that is refused. The https and market links reach openUrl in call
    // order; this one leaves just a log line.
    m->gameInfo.shareAppflyerLink = "file:///etc/passwd";
    m->GoToGameOnStore();
    m->GoToDeveloperStore();
    m->GoToShareLink();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.example/vexmora", "market://dev?id=maker"}));
    EXPECT_TRUE(tw.Log().HasPart("refused to open the link for sharing"));
}

TEST(GameContrants, Values) {
    EXPECT_STREQ(GameContrants::PlayFab::GEM_CODE, "GE");
    EXPECT_STREQ(GameContrants::PlayFab::GOLD_CODE, "GO");
    EXPECT_STREQ(GameContrants::PlayFab::GUN_CATALOG, "GUNS");
    EXPECT_STREQ(GameContrants::PlayFab::SWORD_CATALOG, "SWORDS");
    // The green channels are bytes divided by 255: 221 / 255 is 0.8666667 and 248 / 255 is
    // 0.972549.
    EXPECT_FLOAT_EQ(GameContrants::Colors::Green.g, 0.8666667f);
    EXPECT_FLOAT_EQ(GameContrants::Colors::Yellow.g, 0.972549f);
    EXPECT_STREQ(GameContrants::Colors::Green_Hex, "#00FF2CFF");
    EXPECT_EQ(int(GameContrants::WeaponTypes::SecondWeapon), 1);
}

TEST(Save, WritesToStorageAtOnce) {
    vtest::TempDir dir;
    {
        vtest::TestWorld tw(vtest::DefaultOptions("save", dir.Path()));
        Save::SetInt("isSoundOn", 0);
        Save::SetString("loggedInType", "Google");
        EXPECT_EQ(Save::GetInt("isSoundOn", 1), 0);
        EXPECT_EQ(Save::GetInt("missing", 7), 7);
        // Built while the first world is still alive, so the value read below cannot come from a
        // write made only at shutdown.
        vtest::TestWorld reader(vtest::DefaultOptions("reader", dir.Path()));
        EXPECT_EQ(Save::GetString("loggedInType", ""), "Google");  // read by a second world from the file
        Save::DeleteAll();
        EXPECT_EQ(Save::GetString("loggedInType", "none"), "none");
    }
}

TEST(MasterOnLogin, RunsFromTheLoginScreenOnSoTheProbeWatchesTheConnectionThere) {
    vtest::GameWorld f;
    FakeServer server;
    server.Install(f.tw.W());
    server.up = false;
    auto use = f.tw.Use();
    f.tw->Scenes().Load("Login");
    f.tw.Step();
    EXPECT_EQ(f.tw->Scenes().ActiveName(), "Login");
    EXPECT_EQ(f.tw->CountObjectsOfType<Master>(), 1) << "there before anything asks for it";
    f.tw.StepSeconds(6);
    // Lower bounds are enough: the point is that the probe runs from the login screen on, not how
    // often.
    EXPECT_GE(server.requests, 1);
    EXPECT_GE(LostLines(f.tw.Log()), 1);
}

TEST(MasterOnLogin, TheTimedReleaseDropsWhatNothingHoldsAndKeepsWhatIsShown) {
    vtest::TempDir content;
    std::filesystem::create_directories(content.Path() + "/sprites");
    // The files hold only the three letters png, which is enough for the sprites to be found and
    // counted as loaded.
    for (const char* name : {"shown", "gone"}) std::ofstream(content.Path() + "/sprites/" + name + ".png") << "png";
    engine::WorldOptions o = vtest::DefaultOptions();
    o.contentDir = content.Path();
    vtest::TestWorld tw(o);
    auto& res = tw->GetResources();
    std::vector<std::string> released;
    res.AddReleaseListener([&](const engine::Asset& a) { released.push_back(a.path); });
    auto* image = tw.Make("Icon")->AddComponent<engine::Image>();
    image->SetSprite(res.LoadSprite("shown"));
    // Held by nothing but this raw pointer, which does not count as use, whereas the icon holds
    // the other sprite.
    const engine::Sprite* gone = res.LoadSprite("gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(res.IsLoaded("gone"));
    Master::Instance();
    tw.StepSeconds(31);  // the app-wide object's release every 30 seconds
    EXPECT_EQ(released, std::vector<std::string>{"gone"});
    EXPECT_FALSE(res.IsLoaded("gone")) << "nothing held it";
    EXPECT_TRUE(res.IsLoaded("shown")) << "the icon still shows it";
    EXPECT_EQ(gone->name, "gone") << "a pointer handed out earlier stays valid";
    // The same address comes back, so code that kept the old pointer and code that asks again
    // share one Sprite.
    EXPECT_EQ(res.LoadSprite("gone"), gone);
    EXPECT_TRUE(res.IsLoaded("gone")) << "asked for again, it is loaded again";
}

