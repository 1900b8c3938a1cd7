// The menu's help labels: showing when the menu first shows, hidden through their animators by
// the first opening of a stand's panel, and still hidden once the player is back home.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/HelpTextScript.h"

namespace {

// The tests read a label in two ways: the triggers its animator was sent, from the recorder, and
// whether its Bubble is active in the scene.
class MenuHelpLabelsTest : public vtest::MenuFixture {
protected:
    static constexpr const char* kLabels[] = {"CharacterHelp", "ZombieHelp", "ShopHelp"};
    static std::string Path(const char* label) { return std::string("MenuCanvas/HelpLabels/") + label; }
    int Triggers(const char* label, const std::string& trigger) {
        auto log = Animated(Path(label));
        // Counts over the whole recording, so the result grows with each trigger sent and never
        // starts again at zero within a test.
        return int(std::count(log.begin(), log.end(), "SetTrigger " + trigger));
    }
};

TEST_F(MenuHelpLabelsTest, TheLabelsShowTheirTextsWhenTheMenuFirstShows) {
    OpenMenu();
    auto use = g.Use();
    const auto& helps = Menu()->assignObjects.helpButtons;
    // Fatal, since the loop below uses one index for the menu's list, kLabels and texts.
    ASSERT_EQ(helps.size(), std::size(kLabels));
    const std::vector<std::string> texts{"Pick and upgrade your fighter", "Survive the zombie waves",
                                         "Buy gold, gems and items"};
    for (size_t i = 0; i < helps.size(); ++i) {
        const char* label = kLabels[i];
        ASSERT_NE(helps[i].Get(), nullptr) << label;
        // Compares addresses, so the menu's reference has to be this very scene object, and in the
        // order of kLabels.
        EXPECT_EQ(&helps[i]->GetGameObject(), g.ui.Find(Path(label))) << label;
        EXPECT_EQ(helps[i]->animatedText.Get(), g.ui.Find(Path(label) + "/Bubble")) << label;
        EXPECT_NE(helps[i]->animator.Get(), nullptr) << label;
        EXPECT_TRUE(Active(Path(label) + "/Bubble")) << label;
        EXPECT_EQ(g.ui.ReadText(Path(label) + "/Bubble/Text"), texts[i]) << label;
    }
}

// Each stand's button: the opening hides every label through its animator, once.
class MenuHelpLabelsOpening : public MenuHelpLabelsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuHelpLabelsOpening, HidesEveryLabelThroughItsAnimator) {
    const char* button = GetParam();
    {
        OpenMenu();
        auto use = g.Use();
        ASSERT_TRUE(g.Press(std::string("MenuCanvas/Bottom/") + button));
        // At 0.6 s the camera is still in flight for each of the three stands; at 1.6 s in all the
        // panel is open and the fade has ended.
        g.W().StepSeconds(0.6f);
        for (const char* label : kLabels) {
            EXPECT_TRUE(Active(Path(label) + "/Bubble")) << label << ": still out during the camera's flight";
            EXPECT_EQ(Triggers(label, "HideHelp"), 0) << label;
        }
        g.W().StepSeconds(1.0f);
        for (const char* label : kLabels) {
            EXPECT_EQ(Triggers(label, "HideHelp"), 1) << label;
            EXPECT_EQ(Triggers(label, "ShowHelp"), 0) << label;
            EXPECT_FALSE(Active(Path(label) + "/Bubble")) << label << ": faded out";
        }
        // Home again: nothing shows them again, and a second opening leaves the hidden ones alone.
        Menu()->GoToHome();
        g.W().StepSeconds(2.0f);
        // The current panel has to be empty again, or the second press would be ignored and prove
        // nothing.
        ASSERT_EQ(Menu()->assignObjects.panels.current.Get(), nullptr);
        ASSERT_TRUE(g.Press(std::string("MenuCanvas/Bottom/") + button));
        g.W().StepSeconds(2.0f);
        for (const char* label : kLabels) {
            EXPECT_FALSE(Active(Path(label) + "/Bubble")) << label;
            // Still the 1 from the first opening: a repeated trigger would make it 2.
            EXPECT_EQ(Triggers(label, "HideHelp"), 1) << label;
        }
    }
}

// Runs the whole sequence once for each button, with a fresh fixture each time.
INSTANTIATE_TEST_SUITE_P(StandButtons, MenuHelpLabelsOpening,
                         ::testing::Values("GunButton", "SecondWeaponButton", "CharacterButton"));

}  // namespace
