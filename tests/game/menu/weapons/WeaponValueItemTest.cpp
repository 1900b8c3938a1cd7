// The stat rows of the weapon panels: their texts, the upgrade button's states, the ability
// text's mark-up, and an upgrade paid with exactly enough gold or one short.
#include "game/economy/CurrencyController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/menu/weapons/GunValueItem.h"
#include "game/menu/weapons/SecondWeaponValueItem.h"
#include "platform/i18n/Localization.h"
#include "WeaponMenuFixture.h"

namespace weaponmenutest {
namespace {

using game::weaponmenus::GunMenu;
using game::weaponmenus::GunValueItem;
using game::weaponmenus::SecondWeaponMenu;
using game::weaponmenus::WeaponValueItem;

// The tests follow one path: change the server rows or the cap, rebuild the records, select the
// gun so that the panel fills its rows, then read them through Rows().
class WeaponValueItemTest : public WeaponMenuFixture {
protected:
    // The panel's rows in order: the four stats, then the ability.
    std::vector<GunValueItem*> Rows() {
        // Inactive children and children without a row component are left out, because they would
        // shift the indexes: 0 to 3 are the stats and 4 is the ability. The pointers lead into the
        // live panel, so the tests call this again after a change.
        std::vector<GunValueItem*> out;
        for (auto* child : Gun()->detailInfoObjects.goValuesRoot->GetTransform().Children())
            if (child->GetGameObject().ActiveSelf())
                if (auto* row = child->GetGameObject().GetComponent<GunValueItem>()) out.push_back(row);
        return out;
    }
    // Writes one count for each of the four stats through the UpgradedTimes pointer. SetData must
    // follow to rebuild the records, and then the selection to fill the rows from them.
    void SetUpgrades(const std::string& id, int count) {
        for (auto& row : guns->dataOnServer.ListGun)
            if (row.GunID == id) *row.UpgradedTimes = {count, count, count, count};
        guns->SetData();
        Gun()->SetSelectedGun(id);
    }
    // Two steps, because the gold exists twice: SetBalance changes the backend's amount and
    // LoadBalances brings it into the game. Without the second the panel would still judge by the
    // old amount.
    void SetGold(int gold) {
        s.SetBalance("GO", gold);
        s.LoadBalances();
    }
};

TEST_F(WeaponValueItemTest, StatRowsShowTheirValuesAndTheUpgradeButtonFollowsOwnershipAndTheCap) {
    OpenGunPanel();
    Gun()->SetSelectedGun("Gun_01");
    auto rows = Rows();
    // Stops the test here if a row is missing, since the lines below index up to row 4.
    ASSERT_EQ(rows.size(), 5u);
    const char* titles[] = {"Damage", "Fire Rate", "Accuracy", "Critical", "Ability"};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->assignObjects.txtTitle->GetText(), titles[i]);
    EXPECT_EQ(rows[0]->assignObjects.txtBaseValue->GetText(), "30");
    EXPECT_EQ(rows[0]->assignObjects.txtUpgradeValue->GetText(), "+0");
    EXPECT_EQ(rows[0]->assignObjects.upgradePrice->GetText(), "100");
    EXPECT_EQ(rows[0]->assignObjects.txtTitle->GetColor(), WeaponValueItem<GunMenu>::DefaultTitleColors()[0]);
    EXPECT_FALSE(rows[4]->assignObjects.ratingBar->ActiveSelf()) << "the ability row is text only";
    EXPECT_FALSE(rows[4]->assignObjects.bgValue->GetGameObject().ActiveSelf());
    EXPECT_EQ(rows[4]->assignObjects.valueContent->GetText(), "None");

    struct Case {
        const char* gun;
        int cap, count;
        bool enabled, max;
    };
    // The enabled state and the maximum mark are separate: a locked gun is disabled but still
    // shows its price, while a gun at its cap is disabled and shows the mark. Gun_05 has 0 of 30
    // upgrades, so only the lock can disable it. With a cap of 5, a count of 4 is still open and 5
    // is not.
    const Case cases[] = {
        {"Gun_05", 30, 0, false, false},  // locked: the next price, greyed out
        {"Gun_01", -1, 40, true, false},  // no cap
        {"Gun_01", 5, 5, false, true},    // at the cap
        {"Gun_01", 5, 4, true, false},
    };
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1}, white{1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gun << " cap " << c.cap << " count " << c.count);
        // Set before SetUpgrades, whose SetData call then rebuilds the records with both the cap
        // and the counts.
        guns->baseData.MaxUpgradeTimes = c.cap;
        SetUpgrades(c.gun, c.count);
        // Stops before row 4, the ability, which is text only.
        for (size_t i = 0; i < 4; ++i) {
            const auto& a = Rows()[i]->assignObjects;
            EXPECT_EQ(a.upgradeButton->Interactable(), c.enabled);
            EXPECT_EQ(a.upgradeIcon->GetColor(), c.enabled ? white : grey);
            EXPECT_EQ(a.priceRoot->ActiveSelf(), !c.max);
            EXPECT_EQ(a.maxRoot->ActiveSelf(), c.max);
            EXPECT_EQ(a.upgradedTimes->GetText(), "+" + std::to_string(c.count));
        }
    }
    // At the cap a press changes nothing.
    const int before = (*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0];
    Rows()[0]->Upgrade();
    s.Settle();
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], before);
}

TEST_F(WeaponValueItemTest, GoldEqualToThePriceUpgradesAndOneShortOpensTheGoldShortage) {
    OpenGunPanel();
    Gun()->SetSelectedGun("Gun_01");
    // Fixes the price first, so that 99 and 100 gold below lie exactly on either side of it.
    ASSERT_EQ(Rows()[0]->upgradePrice, 100);

    SetGold(99);
    // The press must succeed even with too little gold: the button follows ownership and the cap,
    // and the shortage is found only when the upgrade is attempted.
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/ValuesRoot/GunValueItem(Clone)/UpgradeButton"));
    s.Settle();
    EXPECT_TRUE(s.Showing({"NotEnoughCurrencyDialog", {"GO"}}));
    EXPECT_EQ(s.Gold(), 99);
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], 0);
    game::DialogController::CloseAllDialogs();
    s.W().StepSeconds(0.6f);

    SetGold(100);
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/ValuesRoot/GunValueItem(Clone)/UpgradeButton"));
    s.Settle();
    // The price is taken in full from both amounts, 100 - 100 = 0: this is the game's own, and the
    // next line reads the backend's.
    EXPECT_EQ(s.Gold(), 0);
    EXPECT_EQ(s.Balances()["GO"], 0) << "the backend took it";
    EXPECT_EQ((*guns->GetGunDataByID("Gun_01")->UpgradedTimes)[0], 1);
    // Fetched again so that the checks read the rows as they stand after the purchase. The next
    // upgrade of this stat then costs 130 where the first cost 100.
    auto rows = Rows();
    EXPECT_EQ(rows[0]->assignObjects.upgradedTimes->GetText(), "+1") << "the pressed row is filled again";
    EXPECT_EQ(rows[0]->assignObjects.txtUpgradeValue->GetText(), "+0.9");
    EXPECT_EQ(rows[0]->assignObjects.upgradePrice->GetText(), "130");
    // Compares pointers, not contents: a row that kept the record from before the upgrade would go
    // on showing and pricing the old state.
    EXPECT_EQ(rows[0]->data, guns->GetGunDataByID("Gun_01")) << "from the rebuilt record";
    EXPECT_EQ(Count(s.Sounds(), "Audio/Sounds/snd_upgraded"), 1);
    EXPECT_EQ(s.StoredJson("Guns_2.0")["ListGun"][0]["UpgradedTimes"][0], 1);
}

TEST_F(WeaponValueItemTest, AnUpgradeMovesItsWeaponKindsAchievementOnceItIsPaid) {
    auto* achievements = game::liveops::AchievementDataController::Instance();
    // The progress is read from this controller, so its records have to be loaded before the first
    // count is taken.
    s.Load([&](auto ok, auto fail) { achievements->GetAndSetData(ok, fail); });
    // Reads what was really saved, after letting pending work finish. An achievement without a
    // stored entry counts as 0, whereas progress below returns -1 for one the catalogue does not
    // hold.
    const auto stored = [&](const std::string& id) {
        s.Settle();
        const nlohmann::json record = s.StoredJson("AchievementData");
        for (const auto& e : record["ListAchievementItem"])
            if (e["ID"] == id) return e["ProgressValue"].get<int>();
        return 0;
    };
    const auto progress = [&](const std::string& id) {
        const auto* a = achievements->GetAchievementItemData(id);
        return a ? a->ProgressValue : -1;
    };
    OpenGunPanel();
    Gun()->SetSelectedGun("Gun_01");
    // Both counts are kept, so that each upgrade can be shown to move its own achievement by one
    // and leave the other alone.
    const int gunBefore = progress("Achievement_UpgradeGun"), meleeBefore = progress("Achievement_UpgradeSecondWeapon");
    ASSERT_GE(gunBefore, 0) << "the shipped catalogue holds the gun upgrade achievement";
    ASSERT_GE(meleeBefore, 0) << "the shipped catalogue holds the melee upgrade achievement";

    // Short of gold: no upgrade, no progress.
    SetGold(99);
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/ValuesRoot/GunValueItem(Clone)/UpgradeButton"));
    s.Settle();
    EXPECT_EQ(progress("Achievement_UpgradeGun"), gunBefore);
    game::DialogController::CloseAllDialogs();
    s.W().StepSeconds(0.6f);

    // Has to cover the gun upgrade here and the melee upgrade further down, as the gold is not set
    // again.
    SetGold(40000);  // one grant within the shipped grant policy
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/ValuesRoot/GunValueItem(Clone)/UpgradeButton"));
    s.Settle();
    EXPECT_EQ(progress("Achievement_UpgradeGun"), gunBefore + 1);
    EXPECT_EQ(stored("Achievement_UpgradeGun"), gunBefore + 1);
    EXPECT_EQ(progress("Achievement_UpgradeSecondWeapon"), meleeBefore);

    // Clears whatever dialog the upgrade may have opened, then goes back and waits for the camera,
    // because the melee panel is reached from the menu's bottom buttons.
    game::DialogController::CloseAllDialogs();
    s.W().StepSeconds(0.6f);
    ASSERT_TRUE(s.Press(kGunPanel + "/Main/BackButton"));
    s.W().StepSeconds(1.7f);
    OpenMeleePanel();
    // The equipped weapon is one the player owns, so its upgrade button takes the press.
    Melee()->SetSelectedSecondWeapon(melee->dataOnServer.EquippedSecondWeaponID);
    ASSERT_TRUE(s.Press(kMeleePanel + "/Main/ValuesRoot/SecondWeaponValueItem(Clone)/UpgradeButton"));
    s.Settle();
    EXPECT_EQ(progress("Achievement_UpgradeSecondWeapon"), meleeBefore + 1);
    EXPECT_EQ(stored("Achievement_UpgradeSecondWeapon"), meleeBefore + 1);
    EXPECT_EQ(progress("Achievement_UpgradeGun"), gunBefore + 1);
}

TEST_F(WeaponValueItemTest, TheAbilityTextReplacesItsMarkUpAndFillsItsParameters) {
    auto& loc = W().Service<platform::Localization>();
    loc.SetCurrentLanguage("French");
    struct Case {
        const char* title;
        const char* content;
        std::vector<float> parameters;
        const char* shown;
    };
    // In the first row the bracketed tag vanishes, <$parameter0> becomes 5 and only the stat words
    // are translated, so "and" stays. "None" has a term of its own and ignores its parameter. The
    // third row ends as the key of a term that was not found. The last is not titled Ability, so
    // its text stays, with 1.5 and 2 written without extra zeros and the colour tag replaced by
    // its value.
    const Case cases[] = {
        {"Ability", "+[BonusValue]<$parameter0>% Health, Armor and Move Speed", {5}, "+5% Santé, Armure and Vitesse de déplacement"},
        {"Ability", "None", {0.2f}, "Aucun"},
        {"Ability", "Burns <$parameter0>", {1.5f}, "GunAbility/Gun_03_Ability"},
        {"Info", "Deals <$parameter0> x<$parameter1> <greenValueColor>", {1.5f, 2}, "Deals 1.5 x2 #00FF2CFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeaponValueItem<GunMenu>::ContentText(c.title, c.content, c.parameters, "Gun_03"), c.shown) << c.content;
    // The melee menu builds its key in the same way but under its own prefix, followed by the
    // weapon's ID.
    EXPECT_EQ(WeaponValueItem<SecondWeaponMenu>::ContentText("Ability", "Cleaves", {}, "Axe_02"),
              "SecondWeaponAbility/Axe_02_Ability");
    loc.SetCurrentLanguage("English");
}

}  // namespace
}  // namespace weaponmenutest

namespace weaponmenutest {
namespace {

// Every shipped ability, in every shipped language: its numbers filled in, its stat words in
// the language, no mark-up left.
TEST_F(WeaponValueItemTest, EveryShippedAbilityReadsWithItsNumbersInEveryLanguage) {
    auto& loc = W().Service<platform::Localization>();
    struct Row {
        std::string id, ability;
        std::vector<float> parameters;
        bool gun;
    };
    std::vector<Row> rows;
    // OtherParameters may be null; such a weapon gets an empty list here, which the check in the
    // loop reports if the weapon has an ability.
    for (const auto& g : guns->baseData.listGun)
        rows.push_back({g.ID, g.Ability, g.OtherParameters ? *g.OtherParameters : std::vector<float>{}, true});
    for (const auto& m : melee->baseData.listSecondWeapon)
        rows.push_back({m.ID, m.Ability, m.OtherParameters ? *m.OtherParameters : std::vector<float>{}, false});
    // Counts each weapon with an ability once per language. Without the total at the end, the test
    // would pass even if no language or no ability had been visited.
    int abilities = 0;
    for (const auto& language : loc.Languages()) {
        // A failed switch must end the test, or the previous language would be checked a second
        // time under this one's name.
        ASSERT_TRUE(loc.SetCurrentLanguage(language.name));
        for (const Row& r : rows) {
            if (r.ability == "None") continue;
            ++abilities;
            const std::string shown = r.gun ? WeaponValueItem<GunMenu>::ContentText("Ability", r.ability, r.parameters, r.id)
                                            : WeaponValueItem<SecondWeaponMenu>::ContentText("Ability", r.ability,
                                                                                              r.parameters, r.id);
            const std::string where = language.name + " " + r.id + ": " + shown;
            EXPECT_EQ(shown.find('['), std::string::npos) << where;
            EXPECT_EQ(shown.find("<$"), std::string::npos) << where;
            // A term that is not found comes back as its key, such as
            // SecondWeaponAbility/Axe_02_Ability, and that key contains this word.
            EXPECT_EQ(shown.find("Ability"), std::string::npos) << where << " (an ability term that does not exist)";
            // Has to be an ASSERT, because the next line reads the first parameter.
            ASSERT_FALSE(r.parameters.empty()) << r.id << " has an ability with no number";
            EXPECT_NE(shown.find(game::weaponmenus::GeneralNumber(r.parameters[0]) + "%"), std::string::npos) << where;
            for (const char* word : {"Health", "Move Speed", "Armor", "Dodge"}) {
                const std::string term = loc.GetTerm(word);
                // A term equal to the English word, as in English itself, may stay in the text;
                // only a word that the language translates must be gone.
                if (term != word) {
                    EXPECT_EQ(shown.find(word), std::string::npos) << where << " keeps " << word;
                }
            }
        }
    }
    EXPECT_GE(abilities, 5 * 7) << "the guns and melee weapons with an ability, in seven languages";
    ASSERT_TRUE(loc.SetCurrentLanguage("English"));
    for (const Row& r : rows) {
        if (r.id != "Gun_05") continue;
        // English is set again before this, so the whole text can be compared: a parameter of 5
        // would read "+5% Health", with no tag left around the number.
        EXPECT_EQ(WeaponValueItem<GunMenu>::ContentText("Ability", r.ability, r.parameters, r.id),
                  "+" + game::weaponmenus::GeneralNumber(r.parameters[0]) + "% Health");
    }
}

}  // namespace
}  // namespace weaponmenutest
