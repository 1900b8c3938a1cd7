// The flights from the menu to the gun, melee and character panels and back: what moves when,
// which presses count, and which models a return rebuilds.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"

using namespace game;
using game::menu::UIMenuController;

namespace {

// The tests tell a kept model from a rebuilt one by instance id, and a panel that is current from
// one that is showing: the first changes with the press, the second waits for the camera.
class MenuNavigationTest : public vtest::MenuFixture {
protected:
    int ModelId(UIMenuController::AssignObjects::Show& show) {
        engine::GameObject* go = show.ObjectShowing.Get();
        // 0 marks an empty stand, so ids from before and after a return can be compared without a
        // null check.
        return go ? go->InstanceId() : 0;
    }
    UIMenuController::AssignObjects::ShowRoot& Stands() { return Menu()->assignObjects.showRoot; }
    int ModelsUnder(const char* stand) {
        // Expects the stand and its ShowingObjectRoot to exist. The count reveals an old model
        // left beside the new one, which an id cannot.
        return g.W()->Find(stand)->GetTransform().Find("ShowingObjectRoot")->ChildCount();
    }
};

TEST_F(MenuNavigationTest, TheMenuBuildsTheThreeModelsOnTheirStands) {
    OpenMenu();
    auto use = g.Use();
    const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
    auto& s = Stands();
    // Fatal, because the lines below go through all three references.
    ASSERT_TRUE(s.Character.ObjectShowing && s.Gun.ObjectShowing && s.SecondWeapon.ObjectShowing);
    EXPECT_EQ(s.Character.ObjectShowing->Name(), "CharacterInMenu(Clone)");
    EXPECT_EQ(s.Gun.ObjectShowing->Name(), c.EquippedGunID + "(Clone)");
    EXPECT_EQ(s.SecondWeapon.ObjectShowing->Name(), c.EquippedSecondWeaponID + "(Clone)");
    EXPECT_EQ(s.Gun.EffectRoot->Name(), "Effect");
    EXPECT_TRUE(s.Gun.ShowingObjectRoot->GetTransform().IsChildOf(s.Gun.ParentRoot->GetTransform()));
    // No current panel is how the menu records that the player is at home.
    EXPECT_EQ(Menu()->assignObjects.panels.current.Get(), nullptr);
}

TEST_F(MenuNavigationTest, TheGunPanelOpensAfterTheFlightAndOtherPressesMeanwhileDoNothing) {
    OpenMenu();
    auto use = g.Use();
    auto& a = Menu()->assignObjects;
    ASSERT_TRUE(g.Press("MenuCanvas/Bottom/GunButton"));
    g.W().Step(1);
    // The gun panel is already current one step after the press, although it shows only after the
    // flight.
    EXPECT_EQ(a.panels.current.Get(), a.panels.gun.Get());
    EXPECT_EQ(Plays("MenuCamera"), (std::vector<std::string>{"Play HomeToPrimaryGun"}));
    EXPECT_TRUE(a.lightAnimator->GetBool("GunLight"));
    EXPECT_FALSE(Active("MenuCanvas/TitlePanel"));

    // During the flight the other stands' buttons are ignored.
    Menu()->HomeToCharacterPanel();
    Menu()->HomeToSecondWeaponPanel();
    EXPECT_EQ(a.panels.current.Get(), a.panels.gun.Get());
    // Still the one flight: an ignored press must not start the camera either.
    EXPECT_EQ(Plays("MenuCamera"), (std::vector<std::string>{"Play HomeToPrimaryGun"}));

    g.W().StepSeconds(1.0f);
    EXPECT_TRUE(ActiveSelf("MenuCanvas/Upper/CharacterBaseInfo")) << "the title waits for the camera";
    // Brings the wait to 1.5 s, past the end of the flight; at 1.0 s the base info was still out.
    g.W().StepSeconds(0.5f);
    EXPECT_EQ(g.ui.ReadText("MenuCanvas/TitlePanel"), "Guns");
    EXPECT_FALSE(ActiveSelf("MenuCanvas/Upper/CharacterBaseInfo"));
    auto panelLog = Animated("MenuCanvas/GunPanel(Clone)");
    // Searched for and not compared whole, as the panel's animator may be asked for other things
    // too.
    EXPECT_NE(std::find(panelLog.begin(), panelLog.end(), "Play Show"), panelLog.end());

    // With the panel open the character button still does nothing.
    Menu()->HomeToCharacterPanel();
    g.W().StepSeconds(1);
    EXPECT_EQ(a.panels.current.Get(), a.panels.gun.Get());
    EXPECT_EQ(g.ui.ReadText("MenuCanvas/TitlePanel"), "Guns");
}

TEST_F(MenuNavigationTest, AReturnFromTheGunPanelRebuildsOnlyTheGunOnce) {
    OpenMenu();
    auto use = g.Use();
    auto& a = Menu()->assignObjects;
    Menu()->HomeToGunPanel();
    g.W().StepSeconds(1.5f);
    // Taken with the panel open, so a change seen later comes from the return.
    int character = ModelId(Stands().Character), gun = ModelId(Stands().Gun), melee = ModelId(Stands().SecondWeapon);

    // The player equips another gun in the panel, then goes back (twice, quickly).
    auto* data = character::CharacterDataController::Instance();
    data->currentCharacterData.EquippedGunID = "Gun_02";
    Menu()->GoToHome();
    Menu()->GoToHome();
    g.W().StepSeconds(1.0f);
    // 1.0 s lies before the arrival and 1.5 s after it; until then the panel stays current and the
    // old gun stands.
    EXPECT_EQ(a.panels.current.Get(), a.panels.gun.Get()) << "home comes 1.3 s after the press";
    EXPECT_EQ(ModelId(Stands().Gun), gun);
    g.W().StepSeconds(0.5f);
    EXPECT_EQ(a.panels.current.Get(), nullptr);
    EXPECT_TRUE(ActiveSelf("MenuCanvas/Upper/CharacterBaseInfo"));
    EXPECT_FALSE(a.lightAnimator->GetBool("GunLight"));

    EXPECT_NE(ModelId(Stands().Gun), gun);
    EXPECT_EQ(Stands().Gun.ObjectShowing->Name(), "Gun_02(Clone)");
    EXPECT_EQ(ModelId(Stands().Character), character);
    EXPECT_EQ(ModelId(Stands().SecondWeapon), melee);
    // The count waits one step, since the old object may still hang under the stand in the frame
    // that replaces it.
    g.W().Step(1);
    EXPECT_EQ(ModelsUnder("GunShowRoot"), 1) << "the old gun went";
    EXPECT_EQ(Panel("GunPanel")->calls, (std::vector<std::string>{"SetSelectedGun Gun_02"}));
    auto camera = Animated("MenuCamera");
    // One flight home for two presses: the second GoToHome had no effect.
    EXPECT_EQ(std::count(camera.begin(), camera.end(), "Play PrimaryGunToHome"), 1);

    // At home a back press has nothing to return from.
    Menu()->GoToHome();
    g.W().StepSeconds(1.5f);
    // A return started from home would have added a second call.
    EXPECT_EQ(Panel("GunPanel")->calls.size(), 1u);
}

TEST_F(MenuNavigationTest, AReturnFromTheCharacterOrMeleePanelRebuildsOnlyItsOwnModel) {
    OpenMenu();
    auto use = g.Use();
    struct Case {
        // A pointer to the menu's method lets one loop run both flights.
        void (UIMenuController::*open)();
        const char* panel;
        const char* title;
        float opening;
        bool gun, melee;
    } cases[] = {
        {&UIMenuController::HomeToCharacterPanel, "CharacterPanel", "Character", 0.8f, false, false},
        {&UIMenuController::HomeToSecondWeaponPanel, "SecondWeaponPanel", "Second Weapon", 1.2f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        (Menu()->*c.open)();
        // Looks 0.15 s before and 0.15 s after the expected opening: 0.65 s and 0.95 s for the
        // character, 1.05 s and 1.35 s for the melee weapon.
        g.W().StepSeconds(c.opening - 0.15f);
        EXPECT_NE(g.ui.ReadText("MenuCanvas/TitlePanel"), c.title);
        g.W().StepSeconds(0.3f);
        EXPECT_EQ(g.ui.ReadText("MenuCanvas/TitlePanel"), c.title);
        int character = ModelId(Stands().Character), gun = ModelId(Stands().Gun), melee = ModelId(Stands().SecondWeapon);
        Menu()->GoToHome();
        // Past the 1.3 s of the return, so the next case starts from home.
        g.W().StepSeconds(1.4f);
        EXPECT_EQ(Menu()->assignObjects.panels.current.Get(), nullptr);
        EXPECT_EQ(ModelId(Stands().Character), character) << "re-dressed, not rebuilt";
        EXPECT_EQ(ModelId(Stands().Gun) != gun, c.gun);
        EXPECT_EQ(ModelId(Stands().SecondWeapon) != melee, c.melee);
    }
    // Only the weapon panel is given a selection on the way home; the character panel's list stays
    // empty.
    EXPECT_TRUE(Panel("CharacterPanel")->calls.empty());
    const auto& id = character::CharacterDataController::Instance()->currentCharacterData.EquippedSecondWeaponID;
    EXPECT_EQ(Panel("SecondWeaponPanel")->calls, (std::vector<std::string>{"SetSelectedSecondWeapon " + id}));
}

TEST_F(MenuNavigationTest, SwitchingTheDefaultWeaponRebuildsTheCharacter) {
    OpenMenu();
    auto use = g.Use();
    auto* data = character::CharacterDataController::Instance();
    auto before = data->dataOnServer.DefaultWeapon;
    int character = ModelId(Stands().Character);
    ASSERT_TRUE(g.Press("MenuCanvas/Bottom/ChangeWeaponButton"));
    g.W().Step(2);
    EXPECT_NE(data->dataOnServer.DefaultWeapon, before);
    EXPECT_NE(ModelId(Stands().Character), character);
    // The switch is also saved, and the stored text is read only once the game has settled.
    g.Settle();
    EXPECT_NE(g.Stored("Character").find("\"DefaultWeapon\":1"), std::string::npos) << g.Stored("Character");
}

TEST_F(MenuNavigationTest, AModelNamedOutsideTheModelTemplatesBuildsNothing) {
    auto use = g.Use();
    auto* data = character::CharacterDataController::Instance();
    // Set before opening, since the models are built as the menu starts. The name carries a
    // relative path to CharacterInMenu, a template that exists, and still the gun stand has to
    // stay empty.
    data->currentCharacterData.EquippedGunID = "../CharacterInMenu";
    OpenMenu();
    EXPECT_EQ(Stands().Gun.ObjectShowing.Get(), nullptr);
    EXPECT_EQ(ModelsUnder("GunShowRoot"), 0);
    EXPECT_TRUE(g.W().Log().Has("UIMenuController: no model \"../CharacterInMenu\" to show"));
}

}  // namespace
