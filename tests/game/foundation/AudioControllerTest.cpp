/*
 * Checks the audio controller's music and effects sources through a recorder that notes what is
 * played and stopped, with stored preferences deciding which source is muted. Each test makes its
 * own world first, because Instance() gives the controller of the current world and the controller
 * reads its switches when it is created. Clips must be registered before they can play, and names
 * left unregistered exercise the quiet handling of missing clips.
 */
#include "engine/Engine.h"
#include "game/foundation/AudioController.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "support/Harness.h"

namespace {

using game::AudioController;
using vtest::TestWorld;

// Registers the clips the tests expect to find. It holds a reference to the world, so it must not
// outlive it.
struct Sounds {
    explicit Sounds(TestWorld& tw) : tw(tw) {
        auto& res = tw->GetResources();
        for (const char* c : {"Audio/Sounds/snd_click", "Audio/Musics/msc_menu", "Audio/Musics/bg_gameplay_2"})
            res.RegisterClip(c);
    }
    std::vector<std::string> Log() { return tw->Service<engine::AudioRecorder>().Summary(); }
    TestWorld& tw;
};

TEST(AudioControllerTest, FirstStartHasBothSwitchesOnAndTwoSources) {
    TestWorld tw;
    AudioController* audio = AudioController::Instance();
    EXPECT_TRUE(audio->isSoundOn);
    EXPECT_TRUE(audio->isBackgroundMusicOn);
    auto sources = audio->GetGameObject().GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // The order matters: the first source on the object carries music and the second carries
    // effects.
    EXPECT_EQ(audio->audioSource_Background.Get(), sources[0]);
    EXPECT_EQ(audio->audioSource_OneShot.Get(), sources[1]);
    EXPECT_FALSE(sources[0]->Mute());
    EXPECT_FALSE(sources[1]->Mute());

    // Survives scene loads.
    tw->Scenes().Register("Other", [](engine::World&, engine::Scene&) {});
    tw->Scenes().Load("Other");
    tw.Step();
    EXPECT_EQ(AudioController::Instance(), audio);
}

TEST(AudioControllerTest, AnObjectWithOneSourceGetsItsEffectsSource) {
    TestWorld tw;
    engine::GameObject* go = tw.Make("Audio");
    auto* music = go->AddComponent<engine::AudioSource>();
    // A lone source is kept for music, and the missing effects source is already there when
    // AddComponent returns.
    auto* audio = go->AddComponent<AudioController>();
    EXPECT_EQ(audio->audioSource_Background.Get(), music);
    ASSERT_TRUE(audio->audioSource_OneShot);
    EXPECT_NE(audio->audioSource_OneShot.Get(), music);
    tw->GetResources().RegisterClip("Audio/Sounds/snd_click");
    audio->PlaySound("snd_click");  // no crash, and on the effects source
    EXPECT_EQ(tw->Service<engine::AudioRecorder>().Records().back().kind, "PlayOneShot");
}

TEST(AudioControllerTest, StoredSwitchesReadOnlyOneAsOn) {
    // Only exactly 1 means on; 2 and -1 would pass a plain nonzero test but count as off.
    for (auto [stored, on] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
        TestWorld tw;
        // Stored before the first Instance() call, since the controller takes its switches from
        // the preferences as it starts.
        tw->Prefs().SetInt("isSoundOn", stored);
        tw->Prefs().SetInt("isBackgroundMusicOn", stored);
        AudioController* audio = AudioController::Instance();
        EXPECT_EQ(audio->isSoundOn, on) << stored;
        EXPECT_EQ(audio->isBackgroundMusicOn, on) << stored;
        EXPECT_EQ(audio->audioSource_OneShot->Mute(), !on);
        EXPECT_EQ(audio->audioSource_Background->Mute(), !on);
    }
}

TEST(AudioControllerTest, MusicKeepsSwitchesOrRestartsAsAsked) {
    TestWorld tw;
    Sounds s(tw);
    AudioController* audio = AudioController::Instance();
    audio->PlayBackgroundMusic("msc_menu", 0.7f);
    auto& bg = *audio->audioSource_Background;
    EXPECT_TRUE(bg.loop);
    EXPECT_FLOAT_EQ(bg.volume, 0.7f);
    EXPECT_TRUE(bg.IsPlaying());
    tw->Service<engine::AudioRecorder>().Clear();

    // With the same track playing, a volume of -1 changes nothing, so 0.7 stays. The forced
    // restart below stops and plays the track again, and there -1 gives full volume, 1.0.
    audio->PlayBackgroundMusic("msc_menu", -1);
    EXPECT_TRUE(s.Log().empty()) << "the same track goes on undisturbed";
    EXPECT_FLOAT_EQ(bg.volume, 0.7f);
    audio->PlayBackgroundMusic("msc_menu", -1, true);
    EXPECT_EQ(s.Log(), (std::vector<std::string>{"Stop Audio/Musics/msc_menu", "Play Audio/Musics/msc_menu"}));
    EXPECT_FLOAT_EQ(bg.volume, 1.0f);
    audio->PlayBackgroundMusic("bg_gameplay_2", -1);
    EXPECT_EQ(bg.ClipName(), "bg_gameplay_2");

    // An unknown name does not leave the previous track running: the clip is cleared and playback
    // ends.
    audio->PlayBackgroundMusic("no_such_track");
    EXPECT_EQ(bg.clip, nullptr) << "a missing clip leaves the source silent";
    EXPECT_FALSE(bg.IsPlaying());
    audio->PlayBackgroundMusic("msc_menu");
    audio->StopBackgroundMusic();
    EXPECT_FALSE(bg.IsPlaying());
}

TEST(AudioControllerTest, EffectsPlayOnTheMutedSourceWhileSoundIsOff) {
    TestWorld tw;
    Sounds s(tw);
    AudioController* audio = AudioController::Instance();
    // The false argument leaves the change unsaved; the switch and the mute still take effect at
    // once.
    audio->TurnOffSound(false);
    tw->Service<engine::AudioRecorder>().Clear();
    audio->PlaySound("snd_click", 2.5f);
    audio->PlaySound("no_such_sound");
    // A reference to the live list, so the sound played further down shows up in it too.
    auto& records = tw->Service<engine::AudioRecorder>().Records();
    // Two calls but one record: the muted source still plays the known clip, while the unknown
    // name never reaches it.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, "PlayOneShot");
    EXPECT_TRUE(records[0].muted);
    // The volume is passed on as given, not cut to 1.
    EXPECT_FLOAT_EQ(records[0].volume, 2.5f);
    // With false as the last argument the name is taken as the full path, without the sounds
    // folder put in front.
    audio->PlaySound("Audio/Sounds/snd_click", -1, false);
    EXPECT_EQ(records.back().clip, "Audio/Sounds/snd_click");
}

TEST(AudioControllerTest, MissingClipsAreQuietWithAtMostOneLinePerName) {
    TestWorld tw;
    Sounds s(tw);
    AudioController* audio = AudioController::Instance();
    // Drops lines from startup, so the limit below counts only what the missing clips cause.
    tw->GetLog().Clear();
    // Nine calls over three names may leave three lines at most, so a sound asked for again and
    // again cannot flood the log.
    for (int i = 0; i < 3; ++i) {
        audio->PlaySound("snd_popup");
        audio->PlaySound("Audio/Sounds/snd_close", 1, false);
        audio->PlayBackgroundMusic("msc_missing", -1, true);
    }
    EXPECT_EQ(tw->GetLog().Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(tw->GetLog().Count(engine::LogLevel::Warning), 0);
    EXPECT_LE(tw->GetLog().Lines().size(), 3u) << "one line per missing name, not per call";
    for (const char* name : {"snd_popup", "snd_close", "msc_missing"}) EXPECT_TRUE(tw->GetLog().HasPart(name)) << name;
    EXPECT_FALSE(audio->audioSource_Background->IsPlaying() && audio->audioSource_Background->clip);
    EXPECT_TRUE(tw->Service<engine::AudioRecorder>().Voices().empty());
}

TEST(AudioControllerTest, OnlySavedChangesSurviveARestart) {
    vtest::TempDir dir;
    {
        // Both worlds use the same directory, and the first ends before the second opens, as in a
        // restart of the game.
        TestWorld tw(vtest::DefaultOptions("first", dir.Path()));
        AudioController* audio = AudioController::Instance();
        audio->TurnOffSound(false);
        // Toggling saves the music switch alone. The sound switch was turned off just before, yet
        // that save does not carry it along.
        audio->ToggleBackgroundMusic();
        EXPECT_FALSE(audio->isSoundOn);
        EXPECT_FALSE(audio->isBackgroundMusicOn);
    }
    {
        TestWorld tw(vtest::DefaultOptions("second", dir.Path()));
        AudioController* audio = AudioController::Instance();
        EXPECT_TRUE(audio->isSoundOn) << "turned off without saving";
        EXPECT_FALSE(audio->isBackgroundMusicOn) << "toggles save";
        audio->ToggleBackgroundMusic();
        // The fallback of -5 is a value the controller does not store here, so a missing key
        // cannot pass for a saved 1.
        EXPECT_EQ(tw->Prefs().GetInt("isBackgroundMusicOn", -5), 1);
    }
}

}  // namespace
