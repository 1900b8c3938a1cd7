// The game as the program starts it, drawn offscreen and played with the mouse: the consent
// dialog, the language choice, the login buttons where the layout puts them, and a guest
// sign-in on the embedded backend that leads a new player to the first-time setup, where the
// keyboard types the name.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

using vtest::Pixel;

class GameOnScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.Frames(2);
        ASSERT_EQ(screen.Scene(), "Login");
    }

    // Agrees to the privacy policy and keeps the offered language, as a new player does.
    void Consent() {
        screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
        screen.Seconds(0.5f);
        screen.Click("LenguajeDialog/Main/OKButton");
        screen.Seconds(0.5f);
    }
};

TEST_F(GameOnScreen, TheLoginButtonsAreDrawnWhereTheLayoutPutsThem) {
    screen.Seconds(0.5f);
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u) << "the consent dialog is drawn";
    Consent();
    EXPECT_EQ(screen.tw->Prefs().GetInt("AgreedPrivacyPolicy"), 1);
    ASSERT_TRUE(screen.Snap());

    // The three buttons side by side in the lower half, left to right as the layout orders them.
    const char* names[] = {"FacebookButton", "GoogleButton", "GuestButton"};
    std::vector<Rect> rects;
    for (const char* n : names) rects.push_back(screen.ScreenRectOf(std::string("LoginCanvas/LoginButtons/") + n));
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
        Pixel fill = screen.At(r.x + 3, r.y + 3);
        for (Vec2 p : {Vec2(r.XMax() - 3, r.y + 3), Vec2(r.x + 3, r.YMax() - 3), Vec2(r.XMax() - 3, r.YMax() - 3)})
            EXPECT_EQ(screen.At(p.x, p.y), fill) << names[i] << " inside at " << p.x << "," << p.y;
        for (Vec2 p : {Vec2(r.x - 3, r.y + r.height / 2), Vec2(r.XMax() + 3, r.y + r.height / 2),
                       Vec2(r.x + r.width / 2, r.y - 3), Vec2(r.x + r.width / 2, r.YMax() + 3)})
            EXPECT_NE(screen.At(p.x, p.y), fill) << names[i] << " outside at " << p.x << "," << p.y;
    }
    if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
    // The guest button carries its label: light pixels in its middle.
    const Rect& guest = rects[2];
    int light = 0;
    for (float y = guest.y + guest.height * 0.3f; y < guest.y + guest.height * 0.7f; y += 1)
        for (float x = guest.x + 10; x < guest.XMax() - 10; x += 1) {
            Pixel p = screen.At(x, y);
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, 40);
}

TEST_F(GameOnScreen, AGuestSignInLeadsANewPlayerToTheFirstTimeSetup) {
    screen.Seconds(0.5f);
    Consent();
    ASSERT_EQ(screen.Scene(), "Login");
    ASSERT_TRUE(screen.Snap());
    const std::vector<uint8_t> loginPicture = screen.rgba;

    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    for (int i = 0; i < 900 && screen.Scene() == "Login"; ++i) screen.Frames();
    ASSERT_EQ(screen.Scene(), "FirstSetCharacterInfo");
    EXPECT_EQ(screen.tw->Prefs().GetString("loggedInType"), "CustomID");
    screen.Seconds(0.5f);

    // The setup screen is on the picture: not blank, not the login screen, its Go button drawn.
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    EXPECT_NE(screen.rgba, loginPicture);
    Rect go = screen.ScreenRectOf("FirstSetCharacterInfoCanvas/GoButton");
    ASSERT_GT(go.width, 0);
    EXPECT_NE(screen.At(go.x + 3, go.y + 3), screen.At(go.x - 3, go.y + go.height / 2));
}

TEST_F(GameOnScreen, TheNameTypedOnTheKeyboardFillsTheSetupScreensNameField) {
    screen.Seconds(0.5f);
    Consent();
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup screen"));
    screen.Seconds(0.5f);

    screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
    screen.Type("Rook");
    EXPECT_EQ(screen.ui.ReadText("FirstSetCharacterInfoCanvas/NickNameInput"), "Rook");
}

}  // namespace
