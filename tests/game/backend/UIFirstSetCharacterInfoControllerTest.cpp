#include <gtest/gtest.h>

#include <set>

#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/backend/UILoginController.h"
#include "support/Harness.h"

using namespace game;
using Setup = UIFirstSetCharacterInfoController;

TEST(UIFirstSetCharacterInfoController, NameChecks) {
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
        s.updateDisplayName = [this](const std::string& name, std::function<void()> ok, Setup::OnFail fail) {
            sentNames.push_back(name);
            std::string folded;
            for (char c : name) folded += char(std::tolower(static_cast<unsigned char>(c)));
            if (taken.count(folded)) return fail("TAKEN");
            taken.insert(folded);
            heldName = name;
            ok();
        };
        s.displayName = [this] { return heldName; };
        s.saveFirstCharacter = [this](const std::string& look, std::function<void()> ok, Setup::OnFail fail) {
            if (saveFails) return fail("Save failed");
            savedLook = look;
            ok();
        };
        s.publish = [](const std::string&, std::function<void()> ok, Setup::OnFail) { ok(); };
        s.isTutorialDone = [this](const std::string&) { return tutorialDone; };
        UILoginController::RegisterScenes(tw.W());
        tw->Scenes().Load("FirstSetCharacterInfo");
        tw.Step(2);
    }
    Setup* C() { return tw->FindObjectsOfType<Setup>().front(); }
    void Press(const std::string& name) {
        auto use = tw.Use();
        C()->if_nickName = name;
        C()->GoButtonOnClick();
        tw.Step(2);
    }
};

}  // namespace

TEST(UIFirstSetCharacterInfoController, ATakenNameIsRefusedThenAFreeOneGoesOnToTraining) {
    SetupFixture f;
    {
        auto use = f.tw.Use();
        EXPECT_EQ(f.C()->firstCharacterID, "CharacterSkin_01");
        EXPECT_TRUE(f.C()->leftTinted);
        EXPECT_FALSE(f.C()->rightTinted);
        f.C()->ChangeCharacterFirstID(2);
        f.C()->ChangeCharacterFirstID(7);
        EXPECT_EQ(f.C()->firstCharacterID, "CharacterSkin_02");
    }
    f.Press("Alice");
    {
        auto use = f.tw.Use();
        EXPECT_EQ(f.C()->txt_alert, "Nick name already taken");
        EXPECT_TRUE(f.tw.Log().Has("ERROR TAKING NICKNAME: TAKEN"));
    }
    f.Press(" Bob ");
    EXPECT_EQ(f.sentNames.back(), "Bob");
    EXPECT_EQ(f.savedLook, "CharacterSkin_02");
    EXPECT_EQ(f.tw->Scenes().ActiveName(), "Map_Training");
}

TEST(UIFirstSetCharacterInfoController, ARetryAfterAFailedSaveKeepsThePlayersOwnName) {
    SetupFixture f;
    f.saveFails = true;
    f.tutorialDone = true;
    f.Press("Carol");
    {
        auto use = f.tw.Use();
        EXPECT_EQ(f.C()->txt_alert, "Error selecting player");
    }
    f.saveFails = false;
    f.Press("Carol");
    EXPECT_EQ(f.sentNames, std::vector<std::string>{"Carol"});
    EXPECT_EQ(f.tw->Scenes().ActiveName(), "Menu");
}

TEST(UIFirstSetCharacterInfoController, RefusedNamesSendNothing) {
    SetupFixture f;
    for (const char* name : {"  ", "abcdefghijklmnop", "<b>x</b>"}) {
        f.Press(name);
        auto use = f.tw.Use();
        EXPECT_FALSE(f.C()->txt_alert.empty()) << name;
    }
    EXPECT_TRUE(f.sentNames.empty());
}
