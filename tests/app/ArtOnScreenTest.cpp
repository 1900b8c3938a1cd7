// The game's own pictures on screen: a new player's first-time setup shows the two characters
// from their generated pictures, not as named placeholders, and no picture or sound is missing
// on the way there.
#include <gtest/gtest.h>

#include "OffscreenView.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

class ArtOnScreen : public vtest::OffscreenFixture {};

TEST_F(ArtOnScreen, TheFirstTimeSetupShowsTheCharactersPictures) {
    screen.StartGame(dir.Path());
    screen.Seconds(0.5f);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup screen"));
    screen.Seconds(1.0f);
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.File("setup.png")));

    for (const char* path : {"FirstSetCharacterInfoCanvas/BtnLeftCharacter", "FirstSetCharacterInfoCanvas/BtnRightCharacter"}) {
        {
            auto use = screen.tw.Use();
            GameObject* button = screen.ui.Find(path);
            ASSERT_NE(button, nullptr) << path;
            const Sprite* sprite = button->GetComponent<Image>()->GetSprite();
            ASSERT_NE(sprite, nullptr) << path;
            EXPECT_FALSE(sprite->file.empty()) << path << " has no picture file";
        }
        // The face of the character picture: skin-toned pixels inside the button (the one not
        // chosen is shown darker).
        Rect r = screen.ScreenRectOf(path);
        ASSERT_GT(r.width, 0) << path;
        int face = 0;
        for (float y = r.y; y < r.YMax(); y += 2)
            for (float x = r.x; x < r.XMax(); x += 2) {
                vtest::Pixel p = screen.At(x, y);
                face += p[0] > 80 && p[0] > p[1] + 8 && p[1] > p[2] + 8 && p[2] > 40;
            }
        EXPECT_GT(face, 200) << path << " does not show the character's picture";
    }
    const Log& log = screen.tw->GetLog();
    EXPECT_FALSE(log.HasPart("no sprite at")) << "a picture is missing";
    EXPECT_FALSE(log.HasPart("no audio clip at")) << "a sound is missing";
    EXPECT_FALSE(log.HasPart("frontend: sprite picture")) << "a picture could not be read";
}

}  // namespace
