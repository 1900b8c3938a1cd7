#pragma once
// The desktop front end on SDL's offscreen driver with OpenGL through EGL (Mesa's llvmpipe
// without a GPU), so the app tests run without a display: a test world drawn by it, optionally
// the game as the program starts it, frames as the program runs them, input through SDL's own events, and the picture.
#include <SDL.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frontend/SdlFrontend.h"
#include "engine/Math.h"
#include "engine/camera/Geometry.h"
#include "engine/World.h"
#include "engine/ui/Ui.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

namespace vtest {

using Pixel = std::array<int, 3>;

class OffscreenView {
public:
    // Opens the hidden window; Opened() and Error() tell whether SDL could.
    explicit OffscreenView(engine::WorldOptions options = DefaultOptions());

    bool Opened() const { return opened; }
    const std::string& Error() const { return error; }

    // The game's start-up as the program runs it (app::StartGame, then AttachFrontend), with its
    // backend, preferences and caches in `dataDir`.
    void StartGame(const std::string& dataDir);

    // Frames as the program runs them: SDL's events, the world's frame, the picture.
    void Frames(int n = 1);
    void Seconds(float s) { Frames(int(s / kFrame) + 1); }
    // Frames until `done` holds; a test failure naming `what` when it still does not after
    // `maxFrames`.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames, const std::string& what);
    std::string Scene();

    // The widget's rectangle on screen (origin lower left); empty when it is not showing.
    engine::Rect ScreenRectOf(const std::string& path);

    // The left button pressed and released at a screen point (origin lower left), one frame
    // each and one more after: the front end makes it a tap of finger 0.
    void ClickAt(engine::Vec2 screen);
    // The same over the centre of the widget at `path` (a test failure when it is not showing).
    void Click(const std::string& path);
    // A key down or up, then one frame.
    void Key(SDL_Keycode key, bool down);
    // Text typed on the keyboard, as SDL delivers it to a focused field, then one frame.
    void Type(const std::string& text);

    // A new player's first clicks: the consent, the language as it is, "Play as guest".
    void SignInAsGuest();
    // Signed in as a guest, then straight into the "Menu" scene without its first-run dialog,
    // with the operators' notices closed as a player closes them. `beforeMenu` runs in the world
    // once the player's records are in, before the menu loads.
    void EnterMenuAsGuest(const std::function<void()>& beforeMenu = {});
    // A new guest who types `name` on the first setup and goes on to the menu, where the dialogs
    // the menu opened by itself on its first showing are closed with their close buttons.
    void EnterMenuAsNewPlayer(const std::string& name);

    // The last picture drawn, read once for the checks that follow.
    bool Snap();
    // A pixel of the snapped picture: at a screen point (origin lower left) or at a window
    // pixel (rows run down).
    Pixel At(float screenX, float screenY) const;
    Pixel AtWindow(int x, int y) const;
    // How many colours the snapped picture holds.
    size_t Colours() const;
    // Writes the window's picture to a PNG file.
    bool Screenshot(const std::string& path);

    TestWorld tw;
    Ui ui{tw};
    frontend::SdlFrontend view{tw.W()};
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

private:
    void Push(SDL_Event e);
    bool opened = false;
    std::string error;
    int windowHeight = 0;
};

// A test with an offscreen view that must open, its world's data folder a temporary one.
// Active children of `parent` whose screen rectangles overlap by more than a pixel, except the
// pairs in `allowed` (names in either order) and stretched backgrounds.
using AllowedOverlaps = std::set<std::pair<std::string, std::string>>;
std::vector<std::string> OverlappingChildren(engine::GameObject& parent, const AllowedOverlaps& allowed = {});

class OffscreenFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(screen.Opened()) << screen.Error(); }
    TempDir dir;
    OffscreenView screen{DefaultOptions("game", dir.Path())};
};

}  // namespace vtest
