// The game as the program starts it, drawn offscreen and played with the mouse: the consent
// dialog, the language choice, the login buttons where the layout puts them, and a guest
// sign-in on the embedded backend that leads a new player to the first-time setup.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "app/GameStart.h"
#include "app/frontend/SdlFrontend.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/Ui.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

using namespace engine;

namespace {

using Pixel = std::array<int, 3>;

class GameOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        tw = std::make_unique<vtest::TestWorld>(vtest::DefaultOptions("game", dir.Path()));
        view = std::make_unique<frontend::SdlFrontend>(tw->W());
        frontend::FrontendOptions o;
        o.hidden = o.software = true;
        o.sound = false;
        std::string error;
        ASSERT_TRUE(view->Open(o, error)) << error;
        app::StartGame(tw->W(), {dir.Path(), ""});
        app::AttachFrontend(tw->W(), *view);
        Frames(2);
        ASSERT_EQ(Scene(), "Login");
    }

    // A frame as the program runs it: events, the world, the picture.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(view->PumpEvents());
            tw->Step();
            view->Draw();
        }
    }
    void Seconds(float s) { Frames(int(s / vtest::kFrame) + 1); }
    std::string Scene() { return (*tw)->Scenes().ActiveName(); }

    // The widget's rectangle on screen (origin lower left).
    Rect ScreenRectOf(const std::string& path) {
        auto use = tw->Use();
        GameObject* go = FindByPath(tw->W(), path);
        EXPECT_NE(go, nullptr) << path;
        if (!go || !go->ActiveInHierarchy()) return {};
        return go->GetComponent<RectTransform>()->ScreenRect();
    }

    // Presses and releases the left button over the widget's centre, through SDL's events.
    void Click(const std::string& path) {
        Rect r = ScreenRectOf(path);
        ASSERT_GT(r.width, 0) << path << " is not on screen";
        int x = int(r.x + r.width / 2), y = 720 - int(r.y + r.height / 2);  // window rows run down
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            Frames();
        }
        Frames();
    }

    // The last frame's picture, read once for the checks that follow.
    void Snap() { ASSERT_TRUE(view->ReadPixels(width, height, rgba)); }
    Pixel At(float screenX, float screenY) const {
        size_t i = (size_t(height - 1 - int(screenY)) * size_t(width) + size_t(screenX)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    size_t Colours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
        return seen.size();
    }

    // Agrees to the privacy policy and keeps the offered language, as a new player does.
    void Consent() {
        Click("PrivacyPolicyDialog/Main/AgreeButton");
        Seconds(0.5f);
        Click("LenguajeDialog/Main/OKButton");
        Seconds(0.5f);
    }

    vtest::TempDir dir;
    std::unique_ptr<vtest::TestWorld> tw;
    std::unique_ptr<frontend::SdlFrontend> view;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

TEST_F(GameOnScreen, TheLoginButtonsAreDrawnWhereTheLayoutPutsThem) {
    Seconds(0.5f);
    Snap();
    EXPECT_GT(Colours(), 8u) << "the consent dialog is drawn";
    Consent();
    EXPECT_EQ((*tw)->Prefs().GetInt("AgreedPrivacyPolicy"), 1);
    Snap();

    // The three buttons side by side in the lower half, left to right as the layout orders them.
    const char* names[] = {"FacebookButton", "GoogleButton", "GuestButton"};
    std::vector<Rect> rects;
    for (const char* n : names) rects.push_back(ScreenRectOf(std::string("LoginCanvas/LoginButtons/") + n));
    ASSERT_EQ(rects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Rect& r = rects[i];
        ASSERT_GT(r.width, 100) << names[i];
        ASSERT_GT(r.height, 40) << names[i];
        EXPECT_LT(r.YMax(), 360) << names[i];
        EXPECT_FLOAT_EQ(r.y, rects[0].y) << names[i];
        if (i > 0) {
            EXPECT_GT(r.x, rects[i - 1].XMax()) << names[i];
        }
        // One fill colour in its four corners, another just outside each edge.
        Pixel fill = At(r.x + 3, r.y + 3);
        for (Vec2 p : {Vec2(r.XMax() - 3, r.y + 3), Vec2(r.x + 3, r.YMax() - 3), Vec2(r.XMax() - 3, r.YMax() - 3)})
            EXPECT_EQ(At(p.x, p.y), fill) << names[i] << " inside at " << p.x << "," << p.y;
        for (Vec2 p : {Vec2(r.x - 3, r.y + r.height / 2), Vec2(r.XMax() + 3, r.y + r.height / 2),
                       Vec2(r.x + r.width / 2, r.y - 3), Vec2(r.x + r.width / 2, r.YMax() + 3)})
            EXPECT_NE(At(p.x, p.y), fill) << names[i] << " outside at " << p.x << "," << p.y;
    }
    if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
    // The guest button carries its label: light pixels in its middle.
    const Rect& guest = rects[2];
    int light = 0;
    for (float y = guest.y + guest.height * 0.3f; y < guest.y + guest.height * 0.7f; y += 1)
        for (float x = guest.x + 10; x < guest.XMax() - 10; x += 1) {
            Pixel p = At(x, y);
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, 40);
}

TEST_F(GameOnScreen, AGuestSignInLeadsANewPlayerToTheFirstTimeSetup) {
    Seconds(0.5f);
    Consent();
    ASSERT_EQ(Scene(), "Login");
    Snap();
    const std::vector<uint8_t> loginPicture = rgba;

    Click("LoginCanvas/LoginButtons/GuestButton");
    for (int i = 0; i < 900 && Scene() == "Login"; ++i) Frames();
    ASSERT_EQ(Scene(), "FirstSetCharacterInfo");
    EXPECT_EQ((*tw)->Prefs().GetString("loggedInType"), "CustomID");
    Seconds(0.5f);

    // The setup screen is on the picture: not blank, not the login screen, its Go button drawn.
    Snap();
    EXPECT_GT(Colours(), 8u);
    EXPECT_NE(rgba, loginPicture);
    Rect go = ScreenRectOf("FirstSetCharacterInfoCanvas/GoButton");
    ASSERT_GT(go.width, 0);
    EXPECT_NE(At(go.x + 3, go.y + 3), At(go.x - 3, go.y + go.height / 2));
}

}  // namespace
