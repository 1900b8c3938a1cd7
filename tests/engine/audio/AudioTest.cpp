// Audio sources play into the recorder: order, volumes, mute, and what is still sounding.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// Two sources on one object write into one shared log, so the entries show the order across
// sources as well as the values each sound was played with.
TEST(Audio, RecorderCapturesPlayOrderVolumesAndMute) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    auto s = tw.Use();
    Resources& res = tw->GetResources();
    res.RegisterClip("Audio/Musics/msc_menu");
    res.RegisterClip("Audio/Sounds/snd_click");
    GameObject* go = tw.Make("AudioController");
    auto* music = go->AddComponent<AudioSource>();
    auto* shots = go->AddComponent<AudioSource>();
    music->SetClip("Audio/Musics/msc_menu");
    music->loop = true;
    music->Play();
    shots->SetMute(true);
    shots->PlayOneShot(res.LoadClip("Audio/Sounds/snd_click"), 4);  // muted sources still play
    // The recorded volume is the source volume times the one-shot scale: 1 * 4 = 4 for the sound
    // before this line and 2.5 * 1 = 2.5 for the one after. Neither is clamped to 1.
    shots->volume = 2.5f;
    shots->PlayOneShot(res.LoadClip("Audio/Sounds/snd_click"), 1);
    shots->PlayOneShot(res.LoadClip("Audio/Sounds/missing"), 1);  // nothing
    // The four entries are the music, the mute and two one-shots. The clip that cannot be loaded
    // adds none, so the indices below stay fixed.
    ASSERT_EQ(ui.AudioLog().size(), 4u);
    EXPECT_EQ(tw->Service<AudioRecorder>().Summary(),
              (std::vector<std::string>{"Play Audio/Musics/msc_menu", "Mute", "PlayOneShot Audio/Sounds/snd_click",
                                        "PlayOneShot Audio/Sounds/snd_click"}));
    EXPECT_TRUE(ui.AudioLog()[0].loop);
    EXPECT_FALSE(ui.AudioLog()[0].muted);
    EXPECT_TRUE(ui.AudioLog()[2].muted);
    EXPECT_FLOAT_EQ(ui.AudioLog()[2].volume, 4.0f);
    EXPECT_FLOAT_EQ(ui.AudioLog()[3].volume, 2.5f);
    EXPECT_EQ(music->ClipName(), "msc_menu");
    EXPECT_EQ(ui.AudioLog()[0].source, "AudioController");
}

TEST(Audio, PlayingLastsTheClipLengthAndDisablingCutsEverything) {
    vtest::TestWorld tw;
    auto s = tw.Use();
    tw->GetResources().RegisterClip("Audio/Sounds/snd_go");
    // IsPlaying depends on this length: after 0.3 s the sound is still on, after 0.6 s it has
    // passed 0.5 s and its voice is gone.
    tw->Service<AudioRecorder>().SetClipLength("Audio/Sounds/snd_go", 0.5);
    auto* src = tw.Make("Source")->AddComponent<AudioSource>();
    src->SetClip("Audio/Sounds/snd_go");
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    tw.StepSeconds(0.3f, 0.05f);
    EXPECT_TRUE(src->IsPlaying());
    tw.StepSeconds(0.3f, 0.05f);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(tw->Service<AudioRecorder>().Voices().empty());

    src->loop = true;
    src->Play();
    // A one-shot sounds beside the looping clip instead of replacing it, hence two voices.
    src->PlayOneShot(src->clip, 1);
    EXPECT_EQ(tw->Service<AudioRecorder>().Voices().size(), 2u);
    // Disabling ends both the loop and the one-shot at once, without waiting for a step, and logs
    // "Cut" where a plain Stop logs the clip's path.
    src->SetEnabled(false);
    EXPECT_TRUE(tw->Service<AudioRecorder>().Voices().empty());
    EXPECT_EQ(tw->Service<AudioRecorder>().Summary().back(), "Cut");
    src->Play();  // a disabled source stays silent
    EXPECT_FALSE(src->IsPlaying());
    src->SetEnabled(true);
    src->Play();
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(tw->Service<AudioRecorder>().Summary().back(), "Stop Audio/Sounds/snd_go");
}

}  // namespace
