/*
 * Drives the login screen's asset bundle check through a simulated game world: a published list
 * goes in, and the results are read from the log, the screen's widgets, the loaded bundles and the
 * cache. The fixture signs a player in, enters that world's scope and hands a built login screen
 * to the manager; its helpers publish lists, serve bytes for web addresses and step the world
 * until a check completes or its limit passes. The manager is reached through Instance(), so a
 * scope must be current first, and title data and web routes must be in place before a check
 * starts.
 */
#include "engine/Engine.h"
#include "game/foundation/AssetBundleManager.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "engine/bundles/Bundles.h"
#include "engine/web/WebClient.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace {

using game::AssetBundleManager;
using Json = nlohmann::ordered_json;

// The login screen's six elements, as the manager drives them.
struct LoginScreen {
    // Needs a current world, because it reaches the manager through Instance(). The struct keeps
    // plain pointers to widgets that live in that world, so it is of no use once the world is
    // gone.
    explicit LoginScreen(vtest::GameWorld& f) {
        engine::GameObject* canvas = f.ui.MakeCanvas("LoginCanvas");
        bar = f.ui.MakeWidget(canvas, "downloadingAssetBar", {800, 40});
        fill = f.ui.MakeWidget(bar, "Fill", {800, 40})->AddComponent<engine::Image>();
        title = f.ui.MakeWidget(canvas, "downloadingAssetTitle", {800, 40})->AddComponent<engine::Text>();
        progress = f.ui.MakeWidget(canvas, "downloadingProgress", {800, 40})->AddComponent<engine::Text>();
        loadingBar = f.ui.MakeWidget(canvas, "loadingBar", {800, 40});
        buttons = f.ui.MakeWidget(canvas, "loginButtons", {800, 200});
        auto& s = AssetBundleManager::Instance()->loginScreen;
        s.downloadingAssetBar = bar;
        s.downloadingAssetForceground = fill;
        s.downloadingAssetTitle = title;
        s.downloadingProgress = progress;
        s.loadingBar = loadingBar;
        s.loginButtons = buttons;
    }
    engine::GameObject* bar;
    engine::Image* fill;
    engine::Text* title;
    engine::Text* progress;
    engine::GameObject* loadingBar;
    engine::GameObject* buttons;
};

// Goes through the JSON library rather than joined text, so names and links come out properly
// quoted and escaped.
std::string Entry(const std::string& name, const std::string& link, int version, const std::string& sha256 = "",
                  const std::string& platform = "All", float size = 1024) {
    Json e = {{"name", name},       {"linkToAssetBundleOnServer", link}, {"version", version}, {"fileSize", size},
              {"type", "Asset"},    {"platform", platform},              {"sha256", sha256}};
    return e.dump();
}

// Pastes the entries in as they are, so each must already be valid JSON. Entries A and B give
// {"listAssetBundle":[A,B]}, and no entries give an empty array.
std::string List(std::initializer_list<std::string> entries) {
    std::string s = R"({"listAssetBundle":[)";
    bool first = true;
    for (auto& e : entries) {
        s += (first ? "" : ",") + e;
        first = false;
    }
    return s + "]}";
}

class BundleCheck : public ::testing::Test {
protected:
    // The scope comes before the screen, whose constructor asks for the manager of the current
    // world. The Login scene is registered empty so that a fresh login has a scene of that name to
    // load.
    void SetUp() override {
        use.emplace(s.W().W());
        screen = std::make_unique<LoginScreen>(s);
        s.W()->Scenes().Register("Login", [](engine::World&, engine::Scene&) {});
    }

    // Runs a check to its end (or until it stops), and tells whether it completed.
    bool Run(std::optional<std::string> list = {}) {
        // Without a list the title data stays untouched, so a bare Run() checks the shipped list
        // or whatever was published last.
        if (list) vtest::GameWorld::SetTitleData("AssetBundles_New", *list);
        // Both counts cover a single run, so a second Run in a test starts from zero. The count of
        // requests is not reset and adds up over the whole test.
        completes = fails = 0;
        AssetBundleManager::Instance()->GetBaseDataAndCheck([this] { ++completes; }, [this](const std::string& why) {
            ++fails;
            reason = why;
        });
        // Only completion ends the wait. A failing check uses up the full limit, which also gives
        // its dialog time to appear.
        s.W().RunUntil([&] { return completes > 0; }, 150);
        // Exactly one, so a check that reported completion twice would count as a failure here.
        return completes == 1;
    }

    // Serves `bytes` for addresses under `prefix`, counting the requests.
    void Serve(const std::string& prefix, std::string bytes, long status = 200) {
        // The handler holds its own copy of the bytes and status, since requests arrive after
        // Serve has returned.
        s.W()->Service<engine::web::WebClient>().Route(
            prefix, [this, bytes, status](const engine::web::WebRequestData&, std::shared_ptr<engine::web::WebReplySink> sink) {
                ++requests;
                // Reports half the bytes before finishing, so a download passes through a partial
                // state: 1000 bytes are announced as 500 of 1000.
                sink->Progress(bytes.size() / 2, bytes.size());
                sink->Finish(engine::web::WebResponse{status, bytes, ""});
            });
    }

    // Compares whole lines, so "Done" is not counted inside a longer message; HasPart is the
    // looser search.
    int Count(const std::string& line) {
        int n = 0;
        for (auto& l : s.W().Log().Lines()) n += l.text == line;
        return n;
    }

    vtest::SignedInGame s;
    // Optional so that a test can leave this world and enter another. Declared after the game, it
    // is destroyed before it, and the scope ends while its world still exists.
    std::optional<engine::World::Scope> use;
    std::unique_ptr<LoginScreen> screen;
    int completes = 0, fails = 0, requests = 0;
    std::string reason;  // of the last failure
};

TEST_F(BundleCheck, TheShippedBundlesDownloadThenLoadFromTheCache) {
    ASSERT_TRUE(Run());
    auto* m = AssetBundleManager::Instance();
    EXPECT_TRUE(s.W().Log().Has("Start Download Bundle: file://bundles/JSON.vexbundle - 1"));
    EXPECT_TRUE(s.W().Log().Has("Start Download Bundle: file://bundles/Zombie.vexbundle - 1"));
    EXPECT_EQ(Count("Done"), 2);
    // The title keeps the text of the last download, the second of two.
    EXPECT_EQ(screen->title->GetText(), "Downloading game data (2/2)");
    EXPECT_TRUE(screen->bar->ActiveSelf());
    EXPECT_FALSE(screen->buttons->ActiveSelf());
    EXPECT_FALSE(screen->loadingBar->ActiveSelf());
    EXPECT_FALSE(m->isDownloadingAssetBundles);
    EXPECT_EQ(m->listLoadedAssetBundle.size(), 2u);

    auto asset = m->GetAssetBundle("JSON", "ZombieMatchBaseData");
    ASSERT_TRUE(asset && asset->text);
    auto table = game::ParseJson(*asset->text);
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["ListLevelData"][0]["LevelID"], "Zombie_Level_Forest");
    // Both an unknown asset in a loaded bundle and an unloaded bundle give an empty result; for
    // the unloaded one the log names the bundle.
    EXPECT_FALSE(m->GetAssetBundle("JSON", "NoSuchTable"));
    EXPECT_FALSE(m->GetAssetBundle("Weapons", "ZombieMatchBaseData"));
    EXPECT_TRUE(s.W().Log().Has("AssetBundles: bundle Weapons is not loaded"));

    // The next run of the game finds both in its cache.
    use.reset();
    // The first world's scope has just been left, so from here Instance() reaches the manager of
    // the next run, and the files must come from what the first run cached.
    auto next = s.NextRun("player");
    use.emplace(next->tw.W());
    LoginScreen nextScreen(*next);
    int done = 0;
    AssetBundleManager::Instance()->GetBaseDataAndCheck([&] { ++done; });
    // Read before the world takes a step, so the call itself must set this text and hide the
    // download title.
    EXPECT_EQ(nextScreen.progress->GetText(), "Checking game data...");
    EXPECT_FALSE(nextScreen.title->GetGameObject().ActiveSelf());
    ASSERT_TRUE(next->tw.RunUntil([&] { return done == 1; }, 60));
    EXPECT_FALSE(next->tw.Log().HasPart("Start Download Bundle"));
    EXPECT_EQ(AssetBundleManager::Instance()->listLoadedAssetBundle.size(), 2u);
    EXPECT_TRUE(AssetBundleManager::Instance()->GetAssetBundle("JSON", "ZombieMatchBaseData"));
}

TEST_F(BundleCheck, CachedBundlesLoadFirstThenNewOnesDownloadWithProgress) {
    ASSERT_TRUE(Run());
    std::string bytes = engine::bundles::Bundle::Encode("Weapons", 3, "Asset", Json{{"texts", {{"Guns", "[]"}}}});
    Serve("https://cdn.vexmora.test/", bytes);
    // The digest is taken from the parsed bundle, not computed here over the raw bytes, and the
    // list must carry that same value.
    auto digest = engine::bundles::Bundle::Parse(bytes)->Digest();
    // The first two entries repeat an address and version the first run already fetched. Only
    // Weapons is left to download, which is why the title counts 1/1 and not 1/3.
    std::string list = List({Entry("JSON", "file://bundles/JSON.vexbundle", 1),
                             Entry("Zombie", "file://bundles/Zombie.vexbundle", 1),
                             Entry("Weapons", "https://cdn.vexmora.test/weapons", 3, digest)});
    vtest::GameWorld::SetTitleData("AssetBundles_New", list);
    auto* m = AssetBundleManager::Instance();
    int done = 0;
    m->GetBaseDataAndCheck([&] { ++done; });
    // Stops as soon as downloading begins, while the title still shows the download under way.
    ASSERT_TRUE(s.W().RunUntil([&] { return m->isDownloadingAssetBundles; }, 30));
    EXPECT_EQ(screen->title->GetText(), "Downloading game data (1/1)");
    EXPECT_TRUE(screen->title->GetGameObject().ActiveSelf());
    ASSERT_TRUE(s.W().RunUntil([&] { return done == 1; }, 60));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(m->listLoadedAssetBundle.size(), 3u);
    EXPECT_EQ(*m->GetAssetBundle("Weapons", "Guns")->text, "[]");
    // The fraction is multiplied by the size: 0.5 of 1024 is 512, and 0.25 of 1.5 is 0.375, shown
    // without rounding or trailing zeros.
    EXPECT_EQ(AssetBundleManager::ProgressText(0.5f, 1024), "512 kb/1024 kb");
    EXPECT_EQ(AssetBundleManager::ProgressText(0.25f, 1.5f), "0.375 kb/1.5 kb");
}

TEST_F(BundleCheck, AFailedDownloadOffersAFreshLogin) {
    Serve("https://cdn.vexmora.test/", "missing", 404);
    // Starts true so that the later check proves the hook was called with false, not merely left
    // alone.
    bool reconnect = true;
    game::Master::S().setReconnectFlag = [&](bool v) { reconnect = v; };
    EXPECT_FALSE(Run(List({Entry("Weapons", "https://cdn.vexmora.test/weapons", 3)})));
    EXPECT_TRUE(s.W().Log().HasPart("Error: "));
    auto& ui = s.ui;
    ASSERT_EQ(ui.ShowingDialogs(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "CONNECTION FAILED");
    EXPECT_NE(ui.ReadText("ConfirmAlertDialog/Main/Content"), "");
    // A failed download leaves this flag set, unlike a completed check, which clears it.
    EXPECT_TRUE(AssetBundleManager::Instance()->isDownloadingAssetBundles);
    ASSERT_TRUE(ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    // The scene change needs the world to step before Login becomes the active scene.
    s.W().Step(2);
    EXPECT_FALSE(reconnect);
    EXPECT_EQ(s.W()->Scenes().ActiveName(), "Login");
}

TEST_F(BundleCheck, ADigestThatDoesNotMatchTheListIsRefusedAndNotCached) {
    std::string bytes = engine::bundles::Bundle::Encode("Weapons", 3, "Asset", Json{{"texts", {{"Guns", "[]"}}}});
    Serve("https://cdn.vexmora.test/", bytes);
    // Has the length of a SHA-256 digest in hex, 64 characters for 32 bytes, so it is refused for
    // its value and not for its form.
    std::string wrong(64, 'a');
    EXPECT_FALSE(Run(List({Entry("Weapons", "https://cdn.vexmora.test/weapons", 3, wrong)})));
    EXPECT_TRUE(s.W().Log().HasPart("does not match the listed digest"));
    // Refused bytes must stay out of the cache, or a later check could take them for a finished
    // download of version 3.
    EXPECT_FALSE(s.W()->Service<engine::bundles::Bundles>().IsVersionCached("https://cdn.vexmora.test/weapons", 3));
    EXPECT_FALSE(AssetBundleManager::Instance()->GetAssetBundle("Weapons", "Guns"));

    // A file altered after it was listed fails the transport's own digest as well.
    std::string altered = bytes;
    // Changes the last byte whatever it was and keeps the length, so only the content differs.
    altered.back() = altered.back() == '}' ? ' ' : '}';
    Serve("https://cdn.vexmora.test/", altered);
    EXPECT_FALSE(Run(List({Entry("Weapons", "https://cdn.vexmora.test/weapons", 3)})));
    EXPECT_FALSE(s.W()->Service<engine::bundles::Bundles>().IsVersionCached("https://cdn.vexmora.test/weapons", 3));
}

TEST_F(BundleCheck, AddressesOtherThanHttpsAreRefused) {
    // The plain http address would be answered if asked, so a count of zero requests shows the
    // refusal comes before anything is sent.
    Serve("http://cdn.vexmora.test/", engine::bundles::Bundle::Encode("Weapons", 3, "Asset", Json::object()));
    EXPECT_FALSE(Run(List({Entry("Weapons", "http://cdn.vexmora.test/weapons", 3)})));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(s.W().Log().HasPart("Bundle address is not https"));
}

TEST_F(BundleCheck, ASecondCheckAfterAFreshLoginReusesWhatIsLoaded) {
    ASSERT_TRUE(Run());
    // Kept to compare with the entry after the second check: an equal handle means the bundle was
    // reused, not loaded again.
    auto before = AssetBundleManager::Instance()->listLoadedAssetBundle.at("JSON");
    game::Master::Instance()->ReLogin(false);
    s.W().Step(2);
    bool signedIn = false, loaded = false;
    // The list is title data, so the player signs in and fetches all data again before the check
    // can run.
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { signedIn = true; }, nullptr);
    ASSERT_TRUE(s.W().RunUntil([&] { return signedIn; }, 60));
    game::PlayFabManager::Instance()->GetAllData([&] { loaded = true; }, nullptr);
    ASSERT_TRUE(s.W().RunUntil([&] { return loaded; }, 60));
    // Drops the lines of the new login, so the error count covers the second check alone.
    s.W()->GetLog().Clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(s.W().Log().Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(AssetBundleManager::Instance()->listLoadedAssetBundle.at("JSON"), before);
    EXPECT_TRUE(AssetBundleManager::Instance()->GetAssetBundle("JSON", "ZombieMatchBaseData"));
}

TEST_F(BundleCheck, EntriesForTheOtherPlatformAreSkipped) {
    // With its only entry skipped, the check still completes and loads nothing. The entries below,
    // for Android and for All, both load, so the test world counts as Android.
    EXPECT_TRUE(Run(List({Entry("Weapons", "https://cdn.vexmora.test/w", 3, "", "iOS")})));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(AssetBundleManager::Instance()->listLoadedAssetBundle.empty());
    EXPECT_TRUE(Run(List({Entry("JSON", "file://bundles/JSON.vexbundle", 1, "", "Android"),
                          Entry("Zombie", "file://bundles/Zombie.vexbundle", 1, "", "All")})));
    EXPECT_EQ(AssetBundleManager::Instance()->listLoadedAssetBundle.size(), 2u);
}

TEST_F(BundleCheck, AMissingOrMalformedListSaysSoInsteadOfWaiting) {
    vtest::GameWorld::SetTitleData("AssetBundles_New", std::nullopt);
    completes = fails = 0;
    // Called directly instead of through Run, so that the failure is looked for before the world
    // steps: a missing list is reported within the call.
    AssetBundleManager::Instance()->GetBaseDataAndCheck([this] { ++completes; }, [this](const std::string& why) {
            ++fails;
            reason = why;
        });
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(s.W().Log().Has("AssetBundles: no list of asset bundles is published"));
    EXPECT_EQ(reason, "no list of asset bundles is published") << "the caller hears why";
    s.W().StepSeconds(0.5f);
    EXPECT_EQ(s.ui.ShowingDialogs(), (std::vector<std::string>{"ConfirmAlertDialog"}));

    // The version is text where a number is expected, so the list is valid JSON but its entry
    // cannot be read.
    EXPECT_FALSE(Run(R"({"listAssetBundle":[{"version":"one"}]})"));
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(s.W().Log().HasPart("AssetBundles: the list of asset bundles cannot be read"));
    // rfind from position 0 tests for a prefix; the parser's own detail after it is left open.
    EXPECT_EQ(reason.rfind("the list of asset bundles cannot be read: ", 0), 0u) << reason;
}

TEST_F(BundleCheck, ACachedCopyThatNoLongerMatchesIsFetchedAgain) {
    std::string good = engine::bundles::Bundle::Encode("Weapons", 3, "Asset", Json{{"texts", {{"Guns", "[1]"}}}});
    std::string stale = engine::bundles::Bundle::Encode("Weapons", 3, "Asset", Json{{"texts", {{"Guns", "[0]"}}}});
    const std::string link = "https://cdn.vexmora.test/weapons";
    // Planted under the very link and version the list names, so the cache lookup succeeds and
    // only the digest can tell [0] from [1].
    s.W()->Service<engine::bundles::Bundles>().Cache().Store(link, 3, stale);
    Serve("https://cdn.vexmora.test/", good);
    ASSERT_TRUE(Run(List({Entry("Weapons", link, 3, engine::bundles::Bundle::Parse(good)->Digest())})));
    // The stale copy is logged as an error, yet the check goes on, fetches once and completes.
    EXPECT_TRUE(s.W().Log().Has("Error"));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(*AssetBundleManager::Instance()->GetAssetBundle("Weapons", "Guns")->text, "[1]");
}

TEST_F(BundleCheck, LocalAssetsSkipTheBundles) {
    auto* m = AssetBundleManager::Instance();
    m->useLocalAssets = true;
    s.W()->GetResources().RegisterText("ZombieMatchBaseData", "{}");
    ASSERT_TRUE(Run());
    EXPECT_TRUE(screen->loadingBar->ActiveSelf());
    EXPECT_FALSE(screen->bar->ActiveSelf());
    // The text registered with the resources is returned although no bundle was downloaded, so
    // callers ask the same way in both modes.
    EXPECT_EQ(*m->GetAssetBundle("JSON", "ZombieMatchBaseData")->text, "{}");
    EXPECT_FALSE(s.W().Log().HasPart("Start Download Bundle"));
}

}  // namespace
