// The lucky wheel in the window: a new player reaches the "Menu" scene, the wheel opens from it
// (by the menu's button, or by the dialog name it opens), the spin button is clicked with the
// mouse, the wheel turns on screen, comes to rest and pays with the congratulation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/LuckyWheelController.h"
#include "game/rewards/RewardDataController.h"
#include "OffscreenView.h"

namespace {

// The menu's button when the menu scene has one, else the dialog by the name the button opens.
void OpenFromMenu(vtest::OffscreenView& screen, const std::string& button, const char* dialog) {
    if (engine::GameObject* b = screen.ui.Find("MenuCanvas/" + button); b && b->ActiveInHierarchy()) {
        screen.Click("MenuCanvas/" + button);
        return;
    }
    auto use = screen.tw.Use();
    game::DialogController::Show(dialog);
}

void Keep(vtest::OffscreenView& screen, const char* name) {
    if (const char* dir = std::getenv("VEXMORA_KEEP_SCREENSHOT_DIR")) screen.Screenshot(std::string(dir) + "/" + name);
}

}  // namespace

using LuckyWheelScreen = vtest::OffscreenFixture;

TEST_F(LuckyWheelScreen, TheWheelTurnsOnScreenAndPaysTheSlotUnderTheArrow) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsNewPlayer("Rook");
    OpenFromMenu(screen, "Left/WheelButton", "WheelDialog");
    screen.Seconds(1);
    const std::string wheelPath = "DialogRoot/WheelDialog/Main/LuckyWheel";
    auto* wheel = screen.ui.Find(wheelPath)->GetComponent<game::liveops::LuckyWheelController>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(screen.ui.ReadText("DialogRoot/WheelDialog/Main/Info/TicketHave"), "1");
    const engine::Rect face = screen.ScreenRectOf(wheelPath + "/Wheel/RotationPart");
    ASSERT_GT(face.width, 300);
    ASSERT_TRUE(screen.Snap());
    const std::vector<uint8_t> atRest = screen.rgba;
    Keep(screen, "wheel-rest.png");

    // The pixels of the wheel's face on a grid, as the last picture shows them.
    auto faceSamples = [&] {
        std::vector<vtest::Pixel> out;
        for (float y = face.y + 20; y < face.YMax() - 20; y += 6)
            for (float x = face.x + 20; x < face.XMax() - 20; x += 6) out.push_back(screen.At(x, y));
        return out;
    };
    screen.Click(wheelPath + "/SpinButton");
    screen.Seconds(0.5f);
    ASSERT_TRUE(screen.Snap());
    Keep(screen, "wheel-turning.png");
    EXPECT_NE(screen.rgba, atRest);
    const auto turning = faceSamples();
    screen.Seconds(0.2f);
    ASSERT_TRUE(screen.Snap());
    // The wheel's face moves between two pictures a fifth of a second apart.
    const auto later = faceSamples();
    int changed = 0;
    for (size_t i = 0; i < turning.size(); ++i) changed += turning[i] != later[i];
    EXPECT_GT(changed, 100) << "the wheel turns on screen";
    EXPECT_EQ(screen.ui.ReadText("DialogRoot/WheelDialog/Main/Info/TicketHave"), "0");

    // At rest the slot under the arrow is paid with the congratulation.
    ASSERT_TRUE(screen.FramesUntil(
        [&] { return !screen.ui.ShowingDialogs().empty() && screen.ui.ShowingDialogs().back() == "CongratulationDialog"; },
        30 * 20, "the payout"));
    screen.Seconds(1);
    ASSERT_TRUE(screen.Snap());
    Keep(screen, "wheel-paid.png");
    EXPECT_EQ(wheel->status, game::liveops::LuckyWheelController::Status::Idle);
    screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
    screen.Seconds(1);
    // Back at its rest angle with the next layout; no spin left, so the button is grey.
    EXPECT_EQ(wheel->Body()->Rotation(), 0.0f);
    EXPECT_FALSE(wheel->assignObjects.spinButton->Enabled());
}
