// The character panel, its skin tiles and the menu character, played from the main menu as the
// player does: the character button, the rows' upgrade buttons, the skin arrows, buy and use,
// and the records the backend stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/UiSystem.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/character/CharacterControllerInMenu.h"
#include "game/menu/character/CharacterPanelController.h"
#include "game/menu/character/CharacterValueItem.h"
#include "game/menu/character/ListCharacterSkinItem.h"
#include "game/menu/character/ScreenBits.h"
#include "platform/i18n/Localization.h"
#include "CharacterScreensFixture.h"

namespace {

using game::menu::CharacterControllerInMenu;
using game::menu::CharacterPanelController;
using game::menu::CharacterValueItem;
using CDC = game::character::CharacterDataController;
using Skins = game::character::CharacterSkinDataController;

// Tests put records into the backend, load them into the controllers, then drive the panel through
// its own buttons. Results are read in three places: the widgets, the controllers and the stored
// records.
class CharacterPanel : public vtest::CharacterScreensTest {
protected:
    // Stores the player's character and skins, then reads them as the login does.
    void LoadCharacter(const std::string& character, const std::string& skins = "") {
        // An empty argument leaves that record unwritten, so a test names only the part it is
        // about.
        if (!character.empty()) g.StoreRecord("Character", character);
        if (!skins.empty()) g.StoreRecord("CharacterSkins", skins);
        // Pulls the stored records to the client first. The two loads below take their data from
        // what was read here.
        ASSERT_TRUE(g.ReadAll());
        auto use = g.Use();
        // The skins go in before the character, whose stats depend on the skin worn.
        g.Load([](auto ok, auto fail) { Skins::Instance()->GetAndSetData(ok, fail); });
        g.Load([](auto ok, auto fail) { CDC::Instance()->GetAndSetData(ok, fail); });
    }
    CharacterPanelController* Panel() { return CharacterPanelController::Current(); }
    std::vector<CharacterValueItem*> Rows() {
        auto use = g.Use();
        std::vector<CharacterValueItem*> out;
        // Inactive children are skipped, so the result holds only the rows the player sees, in the
        // order of the hierarchy.
        for (auto* c : Panel()->assignObjects.goValuesRoot->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf()) out.push_back(c->GetGameObject().GetComponent<CharacterValueItem>());
        return out;
    }
    // Taps by screen position instead of by path, for objects a test already holds. A disabled
    // button can be tapped too, which the case without points relies on.
    void Tap(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        auto use = g.Use();
        // The layout must be up to date before the rectangle is read, or the tap could land where
        // the object used to be.
        g.W()->Service<engine::UiSystem>().UpdateLayout();
        engine::Rect r = engine::RectOf(*go).ScreenRect();
        // The centre of the rectangle: with x 100 and width 40 the tap goes to 120.
        g.ui.Tap({r.x + r.width / 2, r.y + r.height / 2});
    }
    std::string Skin(const std::string& rest) { return Path(kPanel, "Main/Skins/" + rest); }
    // A missing object counts as not shown, the same as a hidden one.
    bool Shown(const std::string& path) {
        auto* go = g.ui.Find(path);
        return go && go->ActiveInHierarchy();
    }
    int Count(const std::string& sound) {
        // Kept in a local so that begin and end belong to the same list.
        auto s = g.GameSounds();
        return int(std::count(s.begin(), s.end(), sound));
    }
};

// The case without a point and the case with one run the same steps, so the expected upgrade count
// serves for the controller, the stored record and the sound alike.
TEST_F(CharacterPanel, EveryRowsUpgradeButtonFollowsThePointsAndAClickSpendsOne) {
    struct Case {
        int points;
        int upgradedAfter;
    };
    // The case without points runs first and must add no upgrade sound, so exactly one is expected
    // after the second case.
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.points);
        LoadCharacter(R"({"Level":5,"EXP":0,"Points":)" + std::to_string(c.points) + "}");
        OpenMenu();
        OpenCharacterPanel();
        auto rows = Rows();
        // Checked before the rows are indexed: the first and the last are read below.
        ASSERT_EQ(rows.size(), 4u);
        // Declared outside the block so the value from before the tap can be compared with the one
        // after it.
        float health = 0;
        {
            auto use = g.Use();
            EXPECT_EQ(g.ui.ReadText(Path(kPanel, "Main/Info/Points")), std::to_string(c.points));
            for (auto* row : rows) {
                EXPECT_EQ(row->assignObjects.upgradeButton->Enabled(), c.points > 0);
                const auto colour = row->assignObjects.upgradeButton->GetGameObject().GetComponent<engine::Image>()->GetColor();
                // An equality of two conditions tests both directions: red below 1 at zero points,
                // and not below 1 with a point.
                EXPECT_EQ(colour.r < 1, c.points == 0) << "grey without a point, white with one";
            }
            EXPECT_EQ(rows[0]->assignObjects.txtTitle->GetText(), "Health");
            EXPECT_EQ(rows[3]->assignObjects.txtTitle->GetText(), "Dodge");
            health = CDC::Instance()->currentCharacterData.MaxHealth;
            EXPECT_EQ(rows[0]->assignObjects.txtValue->GetText(), game::menu::screens::NumberText(health));
        }
        // At zero points this lands on a disabled button and must change nothing.
        Tap(&rows[0]->assignObjects.upgradeButton->GetGameObject());
        g.Settle();
        auto use = g.Use();
        auto* character = CDC::Instance();
        EXPECT_EQ(character->dataOnServer.UpgradedHealth, c.upgradedAfter);
        // Zero in both cases: 0 stays 0 because nothing was spent, and 1 less 1 is 0.
        EXPECT_EQ(character->dataOnServer.Points, 0);
        // A missing field reads as 0. The record stored at the start has no such field, and
        // without an upgrade it need not get one.
        EXPECT_EQ(g.StoredJson("Character").value("UpgradedHealth", 0), c.upgradedAfter);
        EXPECT_EQ(Count("snd_upgraded"), c.upgradedAfter);
        // Fetched again instead of reusing the old pointers, so the check also holds if the panel
        // replaced its rows.
        auto after = Rows();
        ASSERT_EQ(after.size(), 4u);
        for (auto* row : after) EXPECT_FALSE(row->assignObjects.upgradeButton->Enabled()) << "no point left";
        if (c.upgradedAfter) {
            EXPECT_GT(character->currentCharacterData.MaxHealth, health);
            EXPECT_EQ(after[0]->assignObjects.txtValue->GetText(),
                      game::menu::screens::NumberText(character->currentCharacterData.MaxHealth));
            auto* effects = game::menu::UIMenuController::Current()->assignObjects.showRoot.Character.EffectRoot.Get();
            // One upgrade leaves one effect under the root.
            ASSERT_EQ(effects->GetTransform().Children().size(), 1u);
            // A little longer than the lifetime, so the removal falls inside the stepped time.
            g.W().StepSeconds(CharacterPanelController::kEffectLifetime + 0.2f);
            EXPECT_TRUE(effects->GetTransform().Children().empty()) << "the effect goes by itself";
        }
    }
}

// Tries the level before the last, the last itself and one beyond it, so a comparison for equality
// alone would fail at 31.
TEST_F(CharacterPanel, TheMaxLevelMarkShowsFromTheLastLevelOn) {
    for (auto [level, shown] : {std::pair{29, false}, std::pair{30, true}, std::pair{31, true}}) {
        LoadCharacter(R"({"Level":)" + std::to_string(level) + "}");
        OpenMenu();
        auto use = g.Use();
        // The panel is filled without being opened. That is why the mark is asked for its own
        // active state, which does not depend on its parents.
        Panel()->SetCharacterInfo();
        EXPECT_EQ(Panel()->assignObjects.maxLevelAlert->ActiveSelf(), shown) << level;
        EXPECT_EQ(g.ui.ReadText(Path(kPanel, "Main/Info/Level")), std::to_string(level));
    }
}

// The record lists the owned skins as 05, 01, 03, so an order taken from storage would be noticed.
// Owned and locked tiles are each expected in order of their ID.
TEST_F(CharacterPanel, OwnedSkinsComeFirstAndTheGridEasesToTheSelectedTile) {
    LoadCharacter("", R"({"UsedCharacterSkinID":"CharacterSkin_01","FirstCharacterID":"CharacterSkin_01",
        "ListCharacterSkin":[{"CharacterSkinID":"CharacterSkin_05"},{"CharacterSkinID":"CharacterSkin_01"},
        {"CharacterSkinID":"CharacterSkin_03"}]})");
    OpenMenu();
    OpenCharacterPanel();
    auto* p = Panel();
    {
        auto use = g.Use();
        std::vector<std::string> order;
        for (auto& [index, tile] : p->listCharacterSkinItemsByIndex) order.push_back(tile->characterSkinID);
        EXPECT_EQ(order, (std::vector<std::string>{"CharacterSkin_01", "CharacterSkin_03", "CharacterSkin_05",
                                                   "CharacterSkin_02", "CharacterSkin_04", "CharacterSkin_06",
                                                   "CharacterSkin_07"}));
        EXPECT_FALSE(p->listCharacterSkinItems.at("CharacterSkin_05")->lockIcon->GetGameObject().ActiveSelf());
        EXPECT_TRUE(p->listCharacterSkinItems.at("CharacterSkin_02")->lockIcon->GetGameObject().ActiveSelf());
        EXPECT_EQ(p->currentSelectedCharacterSkinItemIndex, 0) << "the skin in use is selected";
        EXPECT_TRUE(Shown(Skin("UsedMarker")));
    }
    // Read before the first arrow press. Later positions are measured from here, so the test does
    // not depend on where the layout puts the grid.
    const float first = p->firstListCharacterSkinGridPositionX;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(g.Press(Skin("NextButton")));
    {
        auto use = g.Use();
        EXPECT_EQ(p->currentSelectedCharacterSkinItemIndex, 4);
        // The target is set by the presses themselves, while the grid is still on its way to it.
        EXPECT_FLOAT_EQ(p->newListCharacterSkinGridPositionX, first - 530);
        // Three owned tiles take indexes 0 to 2, then 02 is at 3 and 04 at 4.
        EXPECT_EQ(p->currentSelectedCharacterSkinItem->characterSkinID, "CharacterSkin_04");
        EXPECT_TRUE(Shown(Skin("BuyButton")));
        EXPECT_EQ(g.ui.ReadText(Skin("Price/Value")), "150");
    }
    // 1000 units a second, ending exactly on the target.
    g.W().StepSeconds(1.0f);
    {
        auto use = g.Use();
        // The flag falls once the grid arrives. The 530 units take about 0.53 s at that speed,
        // well within the second that was stepped.
        EXPECT_FALSE(p->selectChanged);
        EXPECT_FLOAT_EQ(p->GridPositionX(), first - 530);
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.Press(Skin("PrevButton")));
    g.W().StepSeconds(1.0f);
    auto use = g.Use();
    // Three steps back from 4. At index 1 the grid rests at its starting position, so it does not
    // move for every change of tile.
    EXPECT_EQ(p->currentSelectedCharacterSkinItemIndex, 1);
    EXPECT_FLOAT_EQ(p->GridPositionX(), first) << "back where the first two tiles show";
    // The arrows stop at the ends.
    p->PrevCharacterSkin();
    // The first call goes from 1 to 0. This one would go below the first tile and has to leave the
    // index at 0.
    p->PrevCharacterSkin();
    EXPECT_EQ(p->currentSelectedCharacterSkinItemIndex, 0);
}

// Both attempts run in one session on the same selected skin, so the second also shows that a
// refused purchase leaves the panel usable.
TEST_F(CharacterPanel, ASkinIsBoughtWithAsManyGemsAsItsPriceAndNotWithOneLess) {
    OpenMenu();
    OpenCharacterPanel();
    // Owned first: 01, then 02 and 03, the third tile, two presses of the arrow away.
    ASSERT_TRUE(g.Press(Skin("NextButton")));
    ASSERT_TRUE(g.Press(Skin("NextButton")));
    // The price is 100, so 99 is the largest balance that must fail and 100 the smallest that must
    // pass.
    for (int gems : {99, 100}) {
        SCOPED_TRACE(gems);
        // The balance is set on the backend, and the client knows it only after the load that
        // follows.
        g.SetBalance("GE", gems);
        g.LoadBalances();
        {
            auto use = g.Use();
            EXPECT_EQ(Panel()->currentSelectedCharacterSkinItem->characterSkinID, "CharacterSkin_03");
            EXPECT_EQ(g.ui.ReadText(Skin("SkinBonus")), "<color=#00FF2CFF>+5%</color> Health");
        }
        ASSERT_TRUE(g.Press(Skin("BuyButton")));
        g.Settle();
        if (gems == 99) {
            // The dialog is told which currency is short, here the gems.
            EXPECT_TRUE(g.Showing({"NotEnoughCurrencyDialog", {"GE"}})) << "99 gems are not enough";
            auto use = g.Use();
            EXPECT_FALSE(Skins::Instance()->GetDataByID("CharacterSkin_03")->IsBought);
            // Closed and given time to go, so that the next round presses the panel's button with
            // no dialog over it.
            ASSERT_TRUE(g.Press("DialogRoot/NotEnoughCurrencyDialog/Main/CloseButton"));
            g.W().StepSeconds(0.6f);
        }
    }
    // 100 gems less the price of 100. The attempt with 99 took nothing, because the balance was
    // set anew before the second.
    EXPECT_EQ(g.Balances()["GE"], 0);
    auto use = g.Use();
    EXPECT_TRUE(Skins::Instance()->GetDataByID("CharacterSkin_03")->IsBought);
    EXPECT_NE(g.Stored("CharacterSkins").find("CharacterSkin_03"), std::string::npos);
    // Two presses but one sound: it belongs to a completed purchase, not to the button.
    EXPECT_EQ(Count("snd_buy"), 1);
    EXPECT_FALSE(Panel()->listCharacterSkinItems.at("CharacterSkin_03")->lockIcon->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Shown(Skin("UseButton")));
    EXPECT_FALSE(Shown(Skin("BuyButton")));
}

// The panel's own check passes here and the refusal comes from the backend. Nothing may be
// unlocked, saved or sounded ahead of the answer.
TEST_F(CharacterPanel, ASkinWhoseGemsTheBackendRefusedStaysLockedAndUnsaved) {
    // Well above the price of 100, so the dialog for too few gems cannot be what stops the
    // purchase.
    g.SetBalance("GE", 500);
    g.LoadBalances();
    OpenMenu();
    OpenCharacterPanel();
    ASSERT_TRUE(g.Press(Skin("NextButton")));
    ASSERT_TRUE(g.Press(Skin("NextButton")));
    // The skin record and the gem charge travel in this one request, so failing it has to leave
    // both as they were. The fault must be in place before the press.
    g.Client().AddFault("UpdateUserDataAndCurrency",
                        platform::backend::Fault::Failing(platform::backend::ErrorCode::InsufficientFunds, "refused"));
    ASSERT_TRUE(g.Press(Skin("BuyButton")));
    g.Settle();
    // The only dialog left, so anything shown during the request has been closed again.
    EXPECT_EQ(g.DialogNames(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(g.Read("DialogRoot/ConfirmAlertDialog/Main/Content"), "Something went wrong. Please try again.");
    EXPECT_EQ(g.Balances()["GE"], 500);
    auto use = g.Use();
    EXPECT_FALSE(Skins::Instance()->GetDataByID("CharacterSkin_03")->IsBought);
    // The stored record is searched as text, because the ID must not appear in it at all.
    EXPECT_EQ(g.Stored("CharacterSkins").find("CharacterSkin_03"), std::string::npos);
    EXPECT_TRUE(Panel()->listCharacterSkinItems.at("CharacterSkin_03")->lockIcon->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Shown(Skin("BuyButton")));
    EXPECT_EQ(Count("snd_buy"), 0);
}

// Both skins are owned from the start, so the change in stats comes from wearing one and not from
// buying it.
TEST_F(CharacterPanel, WearingASkinChangesTheStatRowsAtOnceAndIsStored) {
    LoadCharacter("", R"({"UsedCharacterSkinID":"CharacterSkin_01","FirstCharacterID":"CharacterSkin_01",
        "ListCharacterSkin":[{"CharacterSkinID":"CharacterSkin_01"},{"CharacterSkinID":"CharacterSkin_07"}]})");
    OpenMenu();
    OpenCharacterPanel();
    float health = 0, armor = 0;
    {
        auto use = g.Use();
        // Copied as numbers, because the controller's data is recalculated when the skin changes.
        health = CDC::Instance()->currentCharacterData.MaxHealth;
        armor = CDC::Instance()->currentCharacterData.Armor;
    }
    // Presses the tile itself, whose object name ends in the skin's ID, so the selection is also
    // tested without the arrows.
    ASSERT_TRUE(g.Press(Skin("ListCharacterSkinsView/ListCharacterSkinsGrid/ListCharacterSkinItem_CharacterSkin_07")));
    g.W().Step();
    EXPECT_TRUE(Shown(Skin("UseButton")));
    ASSERT_TRUE(g.Press(Skin("UseButton")));
    g.Settle();
    auto use = g.Use();
    // Bound after the change has settled, so it reads the new values, while `health` and `armor`
    // still hold the old ones.
    const auto& c = CDC::Instance()->currentCharacterData;
    EXPECT_GT(c.MaxHealth, health);
    EXPECT_GT(c.Armor, armor);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    // The rows must show the new numbers without the panel being closed and opened again.
    EXPECT_EQ(rows[0]->assignObjects.txtValue->GetText(), game::menu::screens::NumberText(c.MaxHealth));
    EXPECT_EQ(rows[1]->assignObjects.txtValue->GetText(), game::menu::screens::NumberText(c.Armor));
    EXPECT_EQ(g.StoredJson("CharacterSkins")["UsedCharacterSkinID"], "CharacterSkin_07");
    EXPECT_TRUE(Shown(Skin("UsedMarker")));
    EXPECT_FALSE(Shown(Skin("UseButton")));
    // The icon lies outside the panel, in the upper bar of the menu, and has to follow the worn
    // skin as well.
    EXPECT_EQ(g.ui.Find("MenuCanvas/Upper/CharacterBaseInfo/CharacterIcon")->GetComponent<engine::Image>()->SpriteName(),
              "CharacterSkin_07_Icon");
}

// Calls the text function directly with made-up skins, so no panel is opened and no record is
// stored.
TEST_F(CharacterPanel, TheBonusTextListsEachBonusOnceInThePlayersLanguage) {
    auto use = g.Use();
    Skins::CharacterSkinBaseData skin;
    skin.BonusHeatlh = 10;
    skin.BonusDodge = 5;
    EXPECT_EQ(CharacterPanelController::BonusText(skin),
              "<color=#00FF2CFF>+10%</color> Health, <color=#00FF2CFF>+5%</color> Dodge");
    // Set last but listed between health and dodge: the order of the text is fixed and does not
    // follow the order of assignment. The half is kept, while whole numbers show no decimals.
    skin.BonusMoveSpeed = 2.5f;
    EXPECT_EQ(CharacterPanelController::BonusText(skin),
              "<color=#00FF2CFF>+10%</color> Health, <color=#00FF2CFF>+2.5%</color> Move Speed, "
              "<color=#00FF2CFF>+5%</color> Dodge");
    // A skin with every bonus at zero gives a word of its own instead of an empty text.
    EXPECT_EQ(CharacterPanelController::BonusText({}), "None");
    // Only the words change with the language. The order, the colour and the decimal point in 2.5
    // stay the same.
    g.W()->Service<platform::Localization>().SetCurrentLanguage("German");
    EXPECT_EQ(CharacterPanelController::BonusText(skin),
              "<color=#00FF2CFF>+10%</color> Gesundheit, <color=#00FF2CFF>+2.5%</color> Laufgeschwindigkeit, "
              "<color=#00FF2CFF>+5%</color> Ausweichen");
    EXPECT_EQ(CharacterPanelController::BonusText({}), "Keiner");
}

// The player owns and wears 01 but has 02 as the first character. Pictures and name then come from
// 02, while the ID used for lookup and storage stays 01.
TEST_F(CharacterPanel, TheFirstCharacterSwapShowsTheOtherLookOnTheTileButKeepsTheStoredID) {
    LoadCharacter("", R"({"UsedCharacterSkinID":"CharacterSkin_01","FirstCharacterID":"CharacterSkin_02",
        "ListCharacterSkin":[{"CharacterSkinID":"CharacterSkin_01"}]})");
    OpenMenu();
    auto use = g.Use();
    auto* tile = Panel()->listCharacterSkinItems.at("CharacterSkin_01").Get();
    EXPECT_EQ(tile->characterSkinID, "CharacterSkin_01");
    EXPECT_EQ(tile->imgIcon->SpriteName(), "CharacterSkin_02_Icon");
    EXPECT_EQ(tile->imgBG->SpriteName(), "CharacterSkin_02_BG_On") << "selected: the skin in use";
    // A skin outside the swap keeps its own picture.
    EXPECT_EQ(Panel()->listCharacterSkinItems.at("CharacterSkin_03")->imgIcon->SpriteName(), "CharacterSkin_03_Icon");
    EXPECT_EQ(g.ui.ReadText(Skin("SkinName")), "Scout") << "the name of the look shown";
}

// The rewards arrive while the panel is open, so the lock, the order of the tiles and the
// experience bar must all refresh without reopening it.
TEST_F(CharacterPanel, GrantedExperienceAndSkinsShowInTheOpenPanelAtOnce) {
    OpenMenu();
    OpenCharacterPanel();
    g.GrantRewards({{"EXP", 30}, {"CharacterSkin_06", 1}}, false);
    g.W().Step();
    auto use = g.Use();
    // Looked up after the grant, so it is the tile the panel now holds under this ID.
    auto* tile = Panel()->listCharacterSkinItems.at("CharacterSkin_06").Get();
    EXPECT_FALSE(tile->lockIcon->GetGameObject().ActiveSelf());
    // With only 01 owned, 06 stands at index 5. Once granted it moves up to 1, directly behind 01.
    EXPECT_EQ(Panel()->listCharacterSkinItemsByIndex.at(1).Get(), tile) << "owned skins come first";
    // 30 of the 100 points the level needs give 0.3, which matches the text in the upper bar.
    EXPECT_FLOAT_EQ(Panel()->assignObjects.imgEXP->FillAmount(), 0.3f);
    EXPECT_EQ(g.ui.ReadText("MenuCanvas/Upper/CharacterBaseInfo/EXPBar/EXPValues"), "30/100");
}

// --- The character on the menu's stand.

class MenuCharacter : public CharacterPanel {
protected:
    void SetUp() override {
        // The base set-up comes first, because it prepares the world in which the templates are
        // registered.
        CharacterPanel::SetUp();
        auto use = g.Use();
        // Weapon models as the weapon screens register them, with a physics body of their own.
        for (const char* id : {"Gun_01", "Axe_01", "Sword_01"})
            g.W()->GetResources().RegisterTemplate(id, [](engine::GameObject& root) {
                // The body is there so the test can see it removed, and the scale of 2 so a
                // changed scale can be told from an untouched one.
                root.AddComponent<engine::Rigidbody>();
                root.GetTransform().SetLocalScale({2, 2, 2});
            });
    }
    CharacterControllerInMenu* Model() {
        // Looked up at each call, since the object on the stand belongs to the menu and may be
        // replaced. Null when nothing stands there.
        auto* go = game::menu::UIMenuController::Current()->assignObjects.showRoot.Character.ObjectShowing.Get();
        return go ? go->GetComponent<CharacterControllerInMenu>() : nullptr;
    }
};

TEST_F(MenuCharacter, HoldsTheGunWhenThereIsOneElseTheMeleeWeaponAndStandsStill) {
    OpenMenu();
    auto use = g.Use();
    auto* character = CDC::Instance();
    // The melee weapon is the player's choice, so the gun idle expected below cannot come from
    // this setting.
    character->currentCharacterData.DefaultWeapon = game::GameContrants::WeaponTypes::SecondWeapon;
    struct Case {
        const char* gun;
        const char* melee;
        const char* holder;
        const char* model;
    };
    // The first case has both weapons and the gun must win. The other two have no gun, and the
    // kind of melee weapon then picks the holder.
    for (const Case& c : {Case{"Gun_01", "Axe_01", "GunRoot", "Gun_01(Clone)"}, Case{"", "Axe_01", "AxeRoot", "Axe_01(Clone)"},
                          Case{"", "Sword_01", "SwordRoot", "Sword_01(Clone)"}}) {
        SCOPED_TRACE(c.holder);
        character->currentCharacterData.EquippedGunID = c.gun;
        character->currentCharacterData.EquippedSecondWeaponID = c.melee;
        auto* model = Model();
        ASSERT_NE(model, nullptr);
        // Applied again to the same model in each round, so the weapon and the holder of the
        // previous case must give way.
        model->SetCharacter();
        g.W().Step();
        // All three holders are checked, so exactly one may be active and the others must have
        // been switched off.
        for (const char* holder : {"GunRoot", "SwordRoot", "AxeRoot"}) {
            engine::Transform* h = model->GetGameObject().GetTransform().Find(std::string("Model/") + holder);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->GetGameObject().ActiveSelf(), std::string(holder) == c.holder) << holder;
        }
        engine::Transform* held = model->GetGameObject().GetTransform().Find(std::string("Model/") + c.holder + "/" + c.model);
        ASSERT_NE(held, nullptr);
        const std::string holder = c.holder;
        if (holder == "GunRoot") {
            // The template has scale 2, so this value was set when the gun was put into the hand.
            EXPECT_FLOAT_EQ(held->LocalScale().x, 0.95f);
        } else if (holder == "AxeRoot") {
            // Compared with a tolerance, because angles read back from a rotation are not exact.
            EXPECT_NEAR(held->LocalEulerAngles().x, 90, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(held->LocalScale().x, 2) << "the model's own scale";
        }
        // The menu shows the gun's idle whatever was chosen, and leaves the choice alone.
        EXPECT_EQ(model->idleState, "Base-Gun-Idle");
        auto calls = g.ui.AnimationCalls(engine::PathOf(model->GetGameObject()) + "/Model");
        // Searched for among the calls, because others may have been recorded before or after it.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Play Base-Gun-Idle"), calls.end());
        EXPECT_EQ(character->currentCharacterData.DefaultWeapon, game::GameContrants::WeaponTypes::SecondWeapon);
        // Inactive objects are included, so a body left on a hidden part would be found too.
        EXPECT_TRUE(model->GetGameObject().GetComponentsInChildren<engine::Rigidbody>(true).empty());
        const int player = g.W()->Service<engine::Physics>().GetLayers().NameToLayer("Player");
        // A name that is not known gives a negative number, and comparing layers with that would
        // say nothing.
        ASSERT_GE(player, 0);
        // The weapon is created apart from the model, so the layer has to be set on it as well as
        // on the model's root.
        EXPECT_EQ(held->GetGameObject().Layer(), player);
        EXPECT_EQ(model->GetGameObject().Layer(), player);
    }
}

}  // namespace
