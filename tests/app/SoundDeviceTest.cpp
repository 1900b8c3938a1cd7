/*
 * Opens the game's window with SDL told which audio driver to use, then reads the world's log: a
 * missing driver must leave one line and no error, the dummy driver none. SoundOn sets the
 * environment before opening the window and puts the variable back when it is destroyed, while
 * SoundLines counts the matching log lines.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "support/Harness.h"

namespace {

int SoundLines(engine::World& w) {
    int n = 0;
    for (const auto& l : w.GetLog().Lines())
        if (l.text.find("sound device") != std::string::npos) ++n;
    return n;
}

// Opens a hidden window asking for sound on the given SDL audio driver.
struct SoundOn {
    explicit SoundOn(const char* driver) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // from getenv.
        const char* was = std::getenv("SDL_AUDIODRIVER");
        saved = was ? was : "";
        setenv("SDL_AUDIODRIVER", driver, 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        frontend::FrontendOptions o;
        o.hidden = true;
        o.sound = true;
        opened = view.Open(o, error);
    }
    ~SoundOn() {
        if (saved.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    std::string saved, error;
    vtest::TestWorld tw;
    // Declared after tw because it is built from that world; members are destroyed in reverse
    // order, so the view goes first.
    frontend::SdlFrontend view{tw.W()};
    bool opened = false;
};

TEST(SoundDevice, WithoutOneTheGameRunsSilentAfterOneLine) {
    SoundOn none("no-such-audio-driver");
    ASSERT_TRUE(none.opened) << none.error;
    EXPECT_EQ(SoundLines(none.tw.W()), 1);
    EXPECT_TRUE(none.tw->GetLog().HasPart("the game runs silent"));
    EXPECT_EQ(none.tw->GetLog().Count(engine::LogLevel::Error), 0);
    none.view.UpdateAudio();  // nothing to play on, and no crash
    none.view.Draw();
}

TEST(SoundDevice, WithOneNothingIsSaid) {
    SoundOn dummy("dummy");
    ASSERT_TRUE(dummy.opened) << dummy.error;
    EXPECT_EQ(SoundLines(dummy.tw.W()), 0);
}

}  // namespace
