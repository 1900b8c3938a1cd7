// What a world records frame after frame (log lines, sounds played, animation calls) is capped,
// so a long match holds the same memory as a short one; the newest records are always kept.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "support/Harness.h"

using namespace engine;

namespace {

TEST(BoundedRecords, EveryRecorderKeepsTheNewestWithinItsCap) {
    vtest::TestWorld tw;
    auto s = tw.Use();
    Log& log = tw->GetLog();
    log.Clear();
    AnimationRecorder& anim = tw->Service<AnimationRecorder>();
    AudioRecorder& audio = tw->Service<AudioRecorder>();
    tw->GetResources().RegisterClip("Audio/Sounds/snd_click");
    auto* source = tw.Make("Speaker")->AddComponent<AudioSource>();
    const AudioClip* click = tw->GetResources().LoadClip("Audio/Sounds/snd_click");
    audio.Clear();

    // The default caps hold, and a smaller one set later holds too.
    for (size_t cap : {size_t(0), size_t(10)}) {
        if (cap) {
            log.SetLimit(cap);
            anim.SetLimit(cap);
            audio.SetLimit(cap);
        }
        const int n = cap ? 25 : 50000;
        for (int i = 0; i < n; ++i) {
            log.Info("line " + std::to_string(i));
            anim.Add({i, "Fighter", "Animator", "SetFloat", "Speed", 0, float(i)});
            source->PlayOneShot(click, 1);
        }
        const size_t most = cap ? cap : 20000;
        EXPECT_LE(log.Lines().size(), most);
        EXPECT_LE(anim.Records().size(), most);
        EXPECT_LE(audio.Records().size(), most);
        EXPECT_GE(anim.Records().size(), most / 2) << "the older half goes, not everything";
        EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(n - 1));
        EXPECT_EQ(anim.Records().back().value, float(n - 1));
        EXPECT_EQ(audio.Records().back().kind, "PlayOneShot");
    }
    // 0 keeps everything, as a test reading a long history may ask.
    anim.SetLimit(0);
    anim.Clear();
    for (int i = 0; i < 30000; ++i) anim.Add({i, "Fighter", "Animator", "SetFloat", "Speed", 0, 0});
    EXPECT_EQ(anim.Records().size(), 30000u);
}

}  // namespace
