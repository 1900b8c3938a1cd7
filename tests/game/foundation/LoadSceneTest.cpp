/*
 * Drives the loading screen from its start to its own removal: the scene load, the progress bar,
 * the bonus wait, the callback, the muting of audio and the choice of background. The fixture
 * registers two small scenes and two sprites in a game world; each test then starts a load through
 * the static entry point and steps time by hand. Since the screen destroys itself, tests that wait
 * for its end hold a tracked reference, or look it up again, instead of reading a raw pointer
 * afterwards.
 */
#include "engine/Engine.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/PreLoadController.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "game/foundation/AudioController.h"

namespace {

using game::AudioController;
using game::LoadScene;
using game::PreLoadController;

class LoadSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto use = f.tw.Use();
        // Menu and Map_1 get builders here, each making an object whose presence proves that the
        // scene came in. The unknown-scene test depends on NoSuchMap having none.
        f.tw->Scenes().Register("Menu", [](engine::World& w, engine::Scene&) { w.CreateObject("MenuThing"); });
        f.tw->Scenes().Register("Map_1", [](engine::World& w, engine::Scene&) {
            w.CreateObject("MapThing");
            w.CreateObject("Cover")->AddComponent<PreLoadController>();
        });
        f.tw->GetResources().RegisterSprite("Map_1_Bg");
        f.tw->GetResources().RegisterSprite("Zombie_Level_Forest_Feature");
        audio = AudioController::Instance();
    }

    // Searches afresh on each call and gives null once the screen has gone, so it also works as
    // the end condition of a wait.
    LoadScene* Screen() { return f.tw->FindObjectOfType<LoadScene>(); }

    vtest::GameWorld f;
    AudioController* audio = nullptr;
};

TEST_F(LoadSceneTest, TheBarRunsToFullThenTheBonusWaitTheCallbackAndTheScreenGoes) {
    int done = 0;
    // After the scene name come title, description, background sprite, callback, bonus wait in
    // seconds, and whether to silence the audio.
    LoadScene::Load("Map_1", "Forest", "Deathmatch", "Map_1_Bg", [&] { ++done; }, 2, false);
    LoadScene* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetGameObject().Name(), "LoadSceneRoot(Clone)");
    EXPECT_TRUE(screen->titleRoot->ActiveSelf());
    EXPECT_EQ(screen->title->GetText(), "Forest");
    EXPECT_EQ(screen->description->GetText(), "Deathmatch");
    EXPECT_TRUE(screen->bg->GetGameObject().ActiveSelf());
    EXPECT_EQ(screen->bg->SpriteName(), "Map_1_Bg");
    EXPECT_FALSE(screen->bgZombie->GetGameObject().ActiveSelf());

    f.tw.Step(3);
    EXPECT_NE(f.tw->Find("MapThing"), nullptr) << "the scene is in after one held frame";
    EXPECT_TRUE(screen->finishedLoad);
    EXPECT_LT(screen->Fill(), 0.2f);

    // About one second of bar, whatever the load took.
    f.tw.StepSeconds(0.7f);
    EXPECT_TRUE(screen->startLoad);
    EXPECT_FLOAT_EQ(screen->progressBar->FillAmount(), screen->Fill());
    // startLoad turns false when the bar is full, and the two-second bonus wait counts from there:
    // after 1.9 s the callback has not run, after 2.1 s it has.
    ASSERT_TRUE(f.tw.RunUntil([&] { return !screen->startLoad; }, 30));
    EXPECT_FLOAT_EQ(screen->Fill(), 1);
    f.tw.StepSeconds(1.9f);
    EXPECT_EQ(done, 0);
    // Taken while the screen still exists, because the raw pointer may not be read once the wait
    // is over.
    engine::Ref<LoadScene> ref(screen);
    f.tw.StepSeconds(0.2f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ref) << "the screen removes itself";
    f.tw.StepSeconds(1);
    EXPECT_EQ(done, 1);
    // The search covers inactive objects, so a cover that was merely switched off would still fail
    // here.
    EXPECT_EQ(f.tw->FindIncludingInactive("Cover"), nullptr) << "the scene's cover went one second after the load";
}

TEST_F(LoadSceneTest, SilencingTakesOnlyWhatWasOnAndGivesItBack) {
    // Music is already off, so silencing may take only the sound. The screen's two flags record
    // that: sound is to be turned on again, music is not.
    audio->TurnOffBackgroundMusic(true);
    LoadScene::Load("Menu", "", "", "", nullptr, 0.5f, true);
    EXPECT_FALSE(audio->isSoundOn);
    EXPECT_FALSE(audio->isBackgroundMusicOn);
    // Reading with a default of 1 passes for an absent key as well as a stored 1; what it rules
    // out is a stored 0. After the load the default is -1, so by then a 1 must really be stored.
    EXPECT_EQ(f.tw->Prefs().GetInt("isSoundOn", 1), 1) << "not saved";
    LoadScene* screen = Screen();
    EXPECT_TRUE(screen->isTurnOnSoundWhenLoadCompleted);
    EXPECT_FALSE(screen->isTurnOnBackgroundMusicWhenLoadCompleted);
    EXPECT_FALSE(screen->titleRoot->ActiveSelf());
    EXPECT_FALSE(screen->descriptionRoot->ActiveSelf());
    engine::Ref<LoadScene> ref(screen);
    ASSERT_TRUE(f.tw.RunUntil([&] { return !ref; }, 200));
    EXPECT_TRUE(audio->isSoundOn);
    EXPECT_FALSE(audio->isBackgroundMusicOn);
    EXPECT_EQ(f.tw->Prefs().GetInt("isSoundOn", -1), 1);

    // Not silenced: nothing changes, nothing is turned on.
    audio->TurnOffSound(false);
    LoadScene::Load("Map_1", "", "", "", nullptr, 0.5f, false);
    ref = Screen();
    EXPECT_FALSE(audio->isSoundOn);
    ASSERT_TRUE(f.tw.RunUntil([&] { return !ref; }, 200));
    EXPECT_FALSE(audio->isSoundOn);
}

TEST_F(LoadSceneTest, ZombieBackgroundsByACaseSensitiveName) {
    // The lower-case name keeps the ordinary background, so of these three only the first shows
    // bgZombie. Exactly one of the two images is active each time.
    for (auto [name, zombie] : std::vector<std::pair<std::string, bool>>{
             {"Zombie_Level_Forest_Feature", true}, {"zombie_forest", false}, {"Map_1_Bg", false}}) {
        LoadScene::Load("Menu", "", "", name, nullptr, 0, false);
        LoadScene* screen = Screen();
        EXPECT_EQ(screen->bgZombie->GetGameObject().ActiveSelf(), zombie) << name;
        EXPECT_EQ(screen->bg->GetGameObject().ActiveSelf(), !zombie) << name;
        engine::Ref<LoadScene> ref(screen);
        // The screen has to be gone before the next pass, or Screen() could return the old one.
        ASSERT_TRUE(f.tw.RunUntil([&] { return !ref; }, 200));
    }
}

TEST_F(LoadSceneTest, AnUnknownSceneGivesTheGameBack) {
    // A first load puts Menu in place, so that the refused load has a running scene to leave
    // untouched.
    LoadScene::Load("Menu", "", "", "", nullptr, 0, false);
    ASSERT_TRUE(f.tw.RunUntil([&] { return !Screen(); }, 200));
    int done = 0;
    LoadScene::Load("NoSuchMap", "", "", "", [&] { ++done; }, 0.5f, true);
    f.tw.Step(3);
    EXPECT_TRUE(f.tw.Log().HasPart("LoadScene: cannot load the scene \"NoSuchMap\""));
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_TRUE(audio->isSoundOn);
    EXPECT_TRUE(audio->isBackgroundMusicOn);
    EXPECT_NE(f.tw->Find("MenuThing"), nullptr);
    EXPECT_EQ(done, 0);
}

TEST_F(LoadSceneTest, ALoadFinishesWhileGameTimeStandsStill) {
    // At scale 0 game time does not advance, so the two-second bonus wait can end only if the
    // screen counts real time.
    f.tw->GetTime().timeScale = 0;
    int done = 0;
    LoadScene::Load("Map_1", "", "", "", [&] { ++done; }, 2, true);
    ASSERT_TRUE(f.tw.RunUntil([&] { return done == 1; }, 200));
    EXPECT_TRUE(audio->isSoundOn);
    EXPECT_EQ(Screen(), nullptr);
}

}  // namespace
