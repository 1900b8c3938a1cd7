// The in-match settings, opened from the match screen's settings button as a player would.
#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "engine/GameObject.h"
#include "game/battle/SettingsInMatchDialog.h"
#include "game/battle/UIMatchController.h"
#include "engine/ui/Graphic.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "platform/rooms/RoomsClient.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

// Drives the settings dialog through the interface harness: press a button by its path, run the
// world until the expected dialogs show, then read the texts or the state behind them. The fixture
// first creates an offline room, and the tests look for its name and player limit on screen. Paths
// inside the dialog start from this prefix. The last test leaves the dialog closed and reads the
// match ID and the buff list on the match screen.
constexpr const char* kDialog = "DialogRoot/SettingsInMatchDialog/Main/";

class MatchSettings : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        if (HasFatalFailure()) return;
        // The offline match's local room.
        auto& rooms = platform::rooms::RoomsClient::Of(tw.W());
        ASSERT_TRUE(rooms.SetOfflineMode(true));
        platform::rooms::RoomOptions options;
        // The tests expect "4321" and "/10" on screen, so these room values and those expectations
        // must change together.
        options.maxPlayers = 10;
        options.customProperties.Set("RoomName", std::string("4321"));
        options.customProperties.Set("MaxPlayers", 10);
        options.customProperties.Set("GameMode", std::string("FreeKilling"));
        ASSERT_TRUE(rooms.CreateRoom("4321", options));
        tw.Step(2);
    }
    std::string Text(const std::string& path) { return ui.ReadText(kDialog + path); }
    bool Open() {
        // A successful press is not enough: the settings must also become the only dialog showing
        // within the limit, so another dialog left open makes this false.
        return ui.PressButton("UIMatch/UIMatchController/SettingButton") &&
               tw.RunUntil([&] { return ui.ShowingDialogs() == std::vector<std::string>{"SettingsInMatchDialog"}; }, 60);
    }
    vtest::Ui ui{tw};
};

}  // namespace

TEST_F(MatchSettings, TheButtonOpensTheMatchFactsAndThePlayersLineFollowsJoins) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text("MatchInfo/MatchID"), "4321");
    // Read before the join, so that the second opening can be checked as one more, whatever number
    // the match starts with.
    const size_t fighters = Match()->ListPlayer.size();
    EXPECT_EQ(Text("MatchInfo/Players"), std::to_string(fighters) + "/10");
    ASSERT_TRUE(ui.PressButton(std::string(kDialog) + "ResumeButton"));
    // Waits until no dialog is left, so that the next Open sees a newly opened one and not the
    // tail of this one.
    ASSERT_TRUE(tw.RunUntil([&] { return ui.ShowingDialogs().empty(); }, 120));

    Bot(7, "Joiner");
    Match()->GetListPlayer();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text("MatchInfo/Players"), std::to_string(fighters + 1) + "/10");
}

TEST_F(MatchSettings, MusicAndSoundSwitchAtOnceAndAreKept) {
    auto* audio = AudioController::Instance();
    ASSERT_TRUE(audio->isBackgroundMusicOn);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ui.PressButton(std::string(kDialog) + "MusicButton"));
    EXPECT_FALSE(audio->isBackgroundMusicOn);
    EXPECT_TRUE(ui.Find(std::string(kDialog) + "MusicButton/Off")->ActiveSelf());
    EXPECT_FALSE(ui.Find(std::string(kDialog) + "MusicButton/On")->ActiveSelf());
    // The default of 1 differs from the expected 0, so a key that was never written fails here
    // too.
    EXPECT_EQ(tw->Prefs().GetInt(AudioController::kMusicKey, 1), 0);
    ASSERT_TRUE(ui.PressButton(std::string(kDialog) + "SoundButton"));
    EXPECT_FALSE(audio->isSoundOn);
    EXPECT_TRUE(ui.Find(std::string(kDialog) + "SoundButton/Off")->ActiveSelf());
}

TEST_F(MatchSettings, QuittingAsksFirstThenLeavesTheRoomAndGoesBackToTheMenu) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ui.PressButton(std::string(kDialog) + "QuitButton"));
    ASSERT_TRUE(tw.RunUntil(
        [&] {
            // Only the last entry is compared, so the settings dialog may still be listed before
            // the question.
            const auto shown = ui.ShowingDialogs();
            return !shown.empty() && shown.back() == "ConfirmAlertDialog";
        },
        120));
    // An exit that did not wait for the answer gets a full second to show itself.
    tw.StepSeconds(1);
    auto& rooms = platform::rooms::RoomsClient::Of(tw.W());
    EXPECT_NE(rooms.CurrentRoom(), nullptr) << "nothing happens before the answer";
    ASSERT_TRUE(ui.PressButton("ConfirmAlertDialog/Main/YesButton"));
    ASSERT_TRUE(tw.RunUntil([&] { return tw->Scenes().ActiveName() == "Menu"; }, 600));
    EXPECT_EQ(rooms.CurrentRoom(), nullptr);
}

TEST_F(MatchSettings, TheHudShowsTheMatchIDAndTheBuffItemsInUse) {
    auto* hud = UIMatchController::Instance();
    // The fixture makes its room after the base SetUp has built the match, so Start is called here
    // with the room in place.
    hud->Start();  // as a match started in this room
    EXPECT_EQ(hud->assignObjects.matchID->GetText(), "4321");

    auto& record = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    auto buffs = std::make_shared<economy::ItemDataController::BuffItemList>();
    for (const char* id : {"BuffItem_Health", "BuffItem_Armor"}) {
        auto b = std::make_shared<economy::ItemDataController::BuffItemData>();
        b->ID = id;
        buffs->push_back(b);
    }
    record.BuffItemsUsing = buffs;
    hud->SetListItems();
    hud->SetListItems();  // a refresh replaces, never adds
    std::vector<std::string> shown;
    // Children are read in order, so the comparison covers the order of the items as well as their
    // number; calls that added up would give four.
    for (auto* t : hud->assignObjects.listItemRoot->GetTransform().Children()) shown.push_back(t->GetGameObject().Name());
    EXPECT_EQ(shown, (std::vector<std::string>{"BuffItem_Health", "BuffItem_Armor"}));
}
