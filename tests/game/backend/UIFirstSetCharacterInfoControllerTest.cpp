/*
 * Drives the first choice of name and look through the real scene, and the name dialog, with the
 * backend calls replaced by functions that answer at once. A typed name is cleaned and checked,
 * sent through updateDisplayName, and only then is the look saved and the next scene loaded. The
 * fixture records what was sent and saved, and its flags make the save fail or mark the training
 * as done. The replacements live in Setup::S(), which the dialog uses too, and are set while the
 * test world is in use.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "game/backend/EnterCharacterNameDialog.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/DialogController.h"
#include "game/Game.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

using namespace game;
using Setup = UIFirstSetCharacterInfoController;

TEST(UIFirstSetCharacterInfoController, NameChecks) {
    // Each name is paired with the message expected for it, an empty message meaning accepted. 15
    // characters pass and 16 do not; \xff\xfe is not valid UTF-8. The control character's literal
    // is split because \x01b would be read as the single hex escape 0x1b.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Enter your nick name"},
        {"   \t", "Enter your nick name"},
        {"abcdefghijklmno", ""},                    // 15
        {"abcdefghijklmnop", "Too long nick name"},  // 16
        {" Bob ", ""},
        {"<color=red>X", "Can not set this nick name"},
        {"Bo\x01" "b", "Can not set this nick name"},
        {"\xff\xfe", "Can not set this nick name"},
        {"Trần Văn", ""},
    };
    for (const auto& [name, term] : cases) EXPECT_EQ(Setup::CheckName(name), term) << name;
    EXPECT_EQ(Setup::CleanName("  Bob "), "Bob");
}

namespace {

struct SetupFixture {
    vtest::TestWorld tw;
    std::set<std::string> taken{"alice"};
    std::string heldName;
    std::vector<std::string> sentNames;
    std::string savedLook;
    bool saveFails = false;
    bool tutorialDone = false;

    SetupFixture() {
        auto use = tw.Use();
        auto& s = Setup::S();
        // The name is recorded before it is judged, so sentNames holds refused names too. Taken
        // names are kept in lower case: "Alice" folds to "alice", which is there from the start.
        s.updateDisplayName = [this](const std::string& name, std::function<void()> ok, Setup::OnFail fail) {
            sentNames.push_back(name);
            std::string folded;
            // The cast is needed because tolower is undefined for a negative char, which bytes of
            // non-ASCII names can be.
            for (char c : name) folded += char(std::tolower(static_cast<unsigned char>(c)));
            if (taken.count(folded)) return fail("TAKEN");
            taken.insert(folded);
            heldName = name;
            ok();
        };
        // Returns the name accepted last, which is how a retry can tell that the player already
        // owns it.
        s.displayName = [this] { return heldName; };
        s.saveFirstCharacter = [this](const std::string& look, std::function<void()> ok, Setup::OnFail fail) {
            if (saveFails) return fail("Save failed");
            savedLook = look;
            ok();
        };
        s.publish = [](const std::string&, std::function<void()> ok, Setup::OnFail) { ok(); };
        s.isTutorialDone = [this](const std::string&) { return tutorialDone; };
        Game::Install(tw.W());
        tw->Scenes().Load("FirstSetCharacterInfo");
        tw.Step(2);
    }
    // Valid only while the setup scene is open: front() on an empty result is undefined once
    // another scene has been loaded.
    Setup* C() { return tw->FindObjectsOfType<Setup>().front(); }
    // Types the name into the field, as the player would, and presses Go.
    void Press(const std::string& name) {
        auto use = tw.Use();
        vtest::Ui ui(tw);
        // Cleared first so that text from an earlier attempt cannot mix with the new name.
        C()->nickNameField->SetText("");
        // A failed ASSERT leaves only Press, not the calling test, which then goes on to its own
        // checks.
        ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", name));
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
        tw.StepSeconds(0.5f);  // the alerts close
    }
};

}  // namespace

TEST(UIFirstSetCharacterInfoController, ATakenNameIsRefusedThenAFreeOneGoesOnToTraining) {
    SetupFixture f;
    {
        auto use = f.tw.Use();
        EXPECT_EQ(f.C()->firstCharacterID, "CharacterSkin_01");
        EXPECT_FALSE(f.C()->leftTinted) << "the chosen look is bright";
        EXPECT_TRUE(f.C()->rightTinted);
        vtest::Ui ui(f.tw);
        ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/BtnRightCharacter"));
        // No look belongs to 7, so the choice made with the button must stay.
        f.C()->ChangeCharacterFirstID(7);
        EXPECT_EQ(f.C()->firstCharacterID, "CharacterSkin_02");
        EXPECT_EQ(f.C()->btnRightCharacter->GetColor().r, 1.0f) << "the chosen look is bright";
        EXPECT_EQ(f.C()->btnLeftCharacter->GetColor().r, f.C()->unselectedColor.r);
    }
    f.Press("Alice");
    {
        auto use = f.tw.Use();
        // The player reads a sentence, while the raw code TAKEN goes to the log.
        EXPECT_EQ(f.C()->txt_alert, "That nick name is already taken.");
        EXPECT_EQ(vtest::Ui(f.tw).ReadText("FirstSetCharacterInfoCanvas/AlertText"), "That nick name is already taken.");
        EXPECT_TRUE(f.tw.Log().Has("ERROR TAKING NICKNAME: TAKEN"));
    }
    f.Press(" Bob ");
    EXPECT_EQ(f.sentNames.back(), "Bob");
    // The look chosen before the refusal is still the one saved.
    EXPECT_EQ(f.savedLook, "CharacterSkin_02");
    EXPECT_EQ(f.tw->Scenes().ActiveName(), "Map_Training");
}

TEST(UIFirstSetCharacterInfoController, ARetryAfterAFailedSaveKeepsThePlayersOwnName) {
    SetupFixture f;
    // The name is accepted and the look is not saved, which leaves the setup half done.
    f.saveFails = true;
    f.tutorialDone = true;
    f.Press("Carol");
    {
        auto use = f.tw.Use();
        EXPECT_EQ(f.C()->txt_alert, "Could not save your character. Try again.");
    }
    f.saveFails = false;
    f.Press("Carol");
    // One entry after two presses: the name was already held, so only the save was repeated.
    // Sending it again would have been refused, since "carol" was taken by the first press.
    EXPECT_EQ(f.sentNames, std::vector<std::string>{"Carol"});
    EXPECT_EQ(f.tw->Scenes().ActiveName(), "Menu");
}

TEST(UIFirstSetCharacterInfoController, RefusedNamesSendNothing) {
    SetupFixture f;
    // One name for each kind of refusal: blank, 16 characters long, and holding a tag.
    for (const char* name : {"  ", "abcdefghijklmnop", "<b>x</b>"}) {
        f.Press(name);
        auto use = f.tw.Use();
        EXPECT_FALSE(f.C()->txt_alert.empty()) << name;
    }
    EXPECT_TRUE(f.sentNames.empty());
}

TEST(EnterCharacterNameDialog, TakesItsParameterAndSendsOnlyAUsableName) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    std::vector<std::string> sent;
    Setup::S().updateDisplayName = [&](const std::string& name, std::function<void()> ok, Setup::OnFail) {
        sent.push_back(name);
        ok();
    };
    Game::Install(tw.W());
    ASSERT_TRUE(DialogController::Show("EnterCharacterNameDialog", {"Old name"}));
    tw.StepSeconds(0.5f);
    vtest::Ui ui(tw);
    EXPECT_EQ(ui.ReadText("EnterCharacterNameDialog/Main/NameInput"), "Old name");
    auto* field = ui.Find("EnterCharacterNameDialog/Main/NameInput")->GetComponent<engine::InputField>();
    // The first two are refused without a call; the third is sent without its spaces.
    for (const char* typed : {"<b>Boss</b>", "   ", "  Ann "}) {
        field->SetText("");
        ASSERT_TRUE(ui.TypeInto("EnterCharacterNameDialog/Main/NameInput", typed));
        ASSERT_TRUE(ui.PressButton("EnterCharacterNameDialog/Main/OKButton"));
    }
    EXPECT_EQ(sent, std::vector<std::string>{"Ann"});
    // No other dialog was opened by the refusals.
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"EnterCharacterNameDialog"});
}
