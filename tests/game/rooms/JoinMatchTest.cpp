/*
 * Plays several clients against one backend and checks how a join by match number and password
 * ends. One player creates a room, its number is read from roomProperties.RoomName once the map
 * has loaded, and others type that number into the join form. A join ends in the room's map, in an
 * alert with a reason, or in a tinted field without any connection. The password is judged before
 * the number of players, so a full room does not hide a wrong password.
 */
#include "RoomsGameFixture.h"

using namespace game;
using namespace roomsgame;

namespace {

// Types into the join form and presses Join, as the player does.
void JoinThroughForm(RoomsGame* t, Player& p, const std::string& number, const std::string& password,
                     const std::function<void(int)>& step) {
    // Returns right after the press without stepping, so a caller can read what the press itself
    // brings up and then wait for the outcome in its own way. Stepping is a member of the fixture,
    // which is why it is handed in as a function.
    auto use = p.Use();
    DialogController::Show("JoinMatchDialog");
    step(15);
    // A form shown again keeps what was typed last time: the player clears it first.
    for (const char* field : {"JoinMatchDialog/Main/MatchID", "JoinMatchDialog/Main/Password"})
        p.UI().Find(field)->GetComponent<engine::InputField>()->SetText("");
    if (!number.empty()) {
        // A failed assert leaves this helper and not the test that called it, so Join is then
        // never pressed and the test fails again at its next wait.
        ASSERT_TRUE(p.UI().TypeInto("JoinMatchDialog/Main/MatchID", number));
    }
    if (!password.empty()) {
        ASSERT_TRUE(p.UI().TypeInto("JoinMatchDialog/Main/Password", password));
    }
    ASSERT_TRUE(p.Press("JoinMatchDialog/Main/JoinButton"));
    (void)t;
}

// The last entry is the dialog opened most recently. back() on an empty list is undefined, so no
// dialogs gives an empty name.
std::string LastDialog(Player& p) {
    auto d = p.Dialogs();
    return d.empty() ? std::string() : d.back();
}

}  // namespace

class JoinMatch : public RoomsGame {
protected:
    void Join(Player& p, const std::string& number, const std::string& password) {
        JoinThroughForm(this, p, number, password, [this](int n) { Step(n); });
    }
};

TEST_F(JoinMatch, RightNumberAndPasswordJoinsTheRoomWithItsMapAndMode) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    CreateThroughForm(a, "secret");
    // The room's number is read below, so the creator has to be in the match first.
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    // Bo starts on Random for both, so the map and mode checked after the join can only have come
    // from the room.
    b.Match().currentGameMode = MatchController::GameMode::Random;
    b.Match().currentMapID = "Random";
    // Blanks around a typed number are not part of it.
    Join(b, "  " + number + " ", "secret");
    // Read without a step in between, so the alert has to be up as soon as Join is pressed.
    EXPECT_EQ(b.Read("LoadingAlertDialog/Main/Text"), "Joining Match...");
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City"; }));
    // The room's name equals the number without the typed blanks, which shows that they were cut
    // before the lookup.
    EXPECT_EQ(b.Client().CurrentRoom()->name, number);
    EXPECT_EQ(b.Match().currentMapID, "Map_City");
    EXPECT_EQ(b.Match().currentGameMode, a.Match().currentGameMode);
    EXPECT_FALSE(b.Match().useAI);
    EXPECT_FALSE(b.Match().isCreateAIFromStartMatch);
    EXPECT_EQ(b.Rooms().roomProperties.Password, "secret");
    // The roster on Anna's side follows over the network, so it is waited for and not read at
    // once.
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 2; }));
}

// Each refusal ends in the join-fail alert with its own message; the player stays in the menu
// and the connection made for the join is closed again.
TEST_F(JoinMatch, RefusedJoinsShowTheirMessage) {
    Player& a = Add("Anna");
    Player& c = Add("Cy");
    Player& b = Add("Bo");
    {
        auto use = a.Use();
        MatchController::S().currentMapID = "Map_City";
        MatchController::S().currentGameMode = MatchController::GameMode::TeamDeathmatch;
        // A limit of 2 leaves one place beside Anna, so a single further player is enough to fill
        // the room later.
        MatchMatchingManager::CreateMatch("secret", 2);
    }
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    struct Case {
        std::string number, password, message;
    };
    // A missing password counts as a wrong one. An unknown number is reported as such even with
    // the right password, and "x" before a valid number is not ignored.
    std::vector<Case> cases = {
        {number, "wrong", "The password is wrong."},
        {number, "", "The password is wrong."},
        {"9999", "secret", "There is no match with that ID."},
        {"x" + number, "secret", "There is no match with that ID."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.number + "/" + k.password);
        Join(b, k.number, k.password);
        ASSERT_TRUE(RunUntil([&] { return LastDialog(b) == "ConfirmAlertDialog"; }));
        EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/Title"), "CAN NOT JOIN THE MATCH");
        EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/Content"), k.message);
        EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/YesButton/Text"), "OK");
        // The alert can appear before the connection has finished closing, so a few steps come
        // before that check.
        Step(5);
        EXPECT_FALSE(b.Client().IsConnected());
        EXPECT_EQ(b.Scene(), "Empty");
        ASSERT_TRUE(b.Press("ConfirmAlertDialog/Main/YesButton"));
        // Lets the alert close. If it were still open, the next round's wait for
        // "ConfirmAlertDialog" would end at once on the old one.
        Step(20);
    }

    // Full: a second player fills the two places, and a wrong password still reads as wrong.
    Join(c, number, "secret");
    ASSERT_TRUE(RunUntil([&] { return c.Scene() == "Map_City"; }));
    // The same full room gives two answers: with the right password the player learns that it is
    // full, and with a wrong one only that the password is wrong.
    for (const Case& k : std::vector<Case>{{number, "secret", "The match is full."}, {number, "nope", "The password is wrong."}}) {
        SCOPED_TRACE(k.password);
        Join(b, k.number, k.password);
        ASSERT_TRUE(RunUntil([&] { return LastDialog(b) == "ConfirmAlertDialog"; }));
        EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/Content"), k.message);
        ASSERT_TRUE(b.Press("ConfirmAlertDialog/Main/YesButton"));
        Step(20);
    }
    EXPECT_EQ(b.Scene(), "Empty");
}

// A public room has no password: one typed for it is wrong, not ignored, and a full public room
// still reads as a wrong password when one was typed.
TEST_F(JoinMatch, APasswordTypedForAPublicRoomIsWrong) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    Player& c = Add("Cy");
    {
        auto use = a.Use();
        MatchController::S().currentMapID = "Map_City";
        MatchController::S().currentGameMode = MatchController::GameMode::FreeKilling;
        MatchMatchingManager::CreateMatch("", 2);
    }
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    // One of the two places is still free here, so the refusal can only be due to the typed
    // password.
    Join(b, number, "guess");
    ASSERT_TRUE(RunUntil([&] { return LastDialog(b) == "ConfirmAlertDialog"; }));
    EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/Content"), "The password is wrong.");
    EXPECT_FALSE(b.Client().InRoom());
    ASSERT_TRUE(b.Press("ConfirmAlertDialog/Main/YesButton"));
    Step(20);
    // Cy joins without a password and takes the last place, so from here on Bo meets a full room.
    Join(c, number, "");
    ASSERT_TRUE(RunUntil([&] { return c.Scene() == "Map_City"; }));
    for (const auto& [password, message] : std::vector<std::pair<std::string, std::string>>{
             {"guess", "The password is wrong."}, {"", "The match is full."}}) {
        SCOPED_TRACE(password);
        Join(b, number, password);
        ASSERT_TRUE(RunUntil([&] { return LastDialog(b) == "ConfirmAlertDialog"; }));
        EXPECT_EQ(b.Read("ConfirmAlertDialog/Main/Content"), message);
        ASSERT_TRUE(b.Press("ConfirmAlertDialog/Main/YesButton"));
        Step(20);
    }
}

TEST_F(JoinMatch, BlankNumberOnlyTintsTheField) {
    Player& b = Add("Bo");
    // The blanks are really typed, since the text is not empty. The form has to trim them itself
    // and find that no number is left.
    Join(b, "   ", "");
    Step(5);
    auto use = b.Use();
    auto* field = b.UI().Find("JoinMatchDialog/Main/MatchID")->GetComponent<engine::InputField>();
    EXPECT_EQ(field->targetGraphic->GetColor(), JoinMatchDialog::kInvalidColor);
    // The join form is the only dialog, so neither the loading alert nor the failure alert was
    // opened.
    EXPECT_EQ(b.Dialogs(), (std::vector<std::string>{"JoinMatchDialog"}));
    EXPECT_EQ(b.Client().State(), platform::rooms::ClientState::Disconnected);
    // Typing again clears the tint.
    ASSERT_TRUE(b.UI().TypeInto("JoinMatchDialog/Main/MatchID", "1"));
    EXPECT_EQ(field->targetGraphic->GetColor(), engine::Color(1, 1, 1, 1));
}
