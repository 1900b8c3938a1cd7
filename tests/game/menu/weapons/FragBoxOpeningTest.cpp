// The frag boxes as the player opens them from the weapon panel: paid, free and after a
// rewarded video; what a draw credits; the countdown and the frag widgets.
#include "game/menu/weapons/FragsIcon.h"
#include "game/menu/weapons/FragsRequire.h"
#include "game/menu/weapons/GunFragsBoxController.h"
#include "game/menu/weapons/GetGunFragsPanel.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/OpenBoxPanel.h"
#include "game/shop/AdsController.h"
#include "platform/ads/MobileAds.h"
#include "WeaponMenuFixture.h"

namespace weaponmenutest {
namespace {

using game::weaponmenus::FragsIcon;
using game::weaponmenus::GetGunFragsPanel;
using game::weaponmenus::GunFragsBoxController;
using game::weaponmenus::GunMenu;
using game::weaponmenus::WeaponFragsBox;

// The path ends in a slash so that a child's name can be added straight to it; Tile() cuts the
// slash off again to find the tile itself.
const std::string kFrags = kGunPanel + "/GetGunFragsPanel/Main/ListFragsBoxGrid/GunFragsBox(Clone)/";

class FragBoxOpeningTest : public WeaponMenuFixture {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before guns or the menu is touched.
    void SetUp() override {
        WeaponMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        // One box for 100 gold, free every hour, whose draw gives two rewards: Gun_03's frags first.
        auto& box = guns->baseData.fragsData.ListFragsBox;
        // With a single box in the list, the path in kFrags can mean only one tile.
        box.resize(1);
        box[0].ID = "GunFragsBox_01";
        box[0].Name = "Gun Frags Box Normal";
        box[0].Price = 100;
        box[0].PriceCurrencyCode = "GO";
        box[0].TimeToFree = 3600;
        auto& table = box[0].RandomFragsData;
        table.NumberOfRewards = {2};
        table.ListRewardDetail.clear();
        // The 101 against 0 settles which frags come first, so the tests can expect exactly 4 of
        // Gun_03. The second entry, with its different quantity of 9, would show up if a later
        // reward were credited too.
        table.ListRewardDetail.push_back({"GunFrags_Gun_03", 101, {4}});
        table.ListRewardDetail.push_back({"GunFrags_Gun_04", 0, {9}});
        // With no stored opening time the free opening is due at once. This and the box data must
        // be in place before SetData and before the panel opens, because the tiles are built from
        // them.
        guns->dataOnServer.ListDateTimeToOpenFragsBoxFree.clear();
        guns->SetData();
        OpenGunPanel();
        Gun()->OpenFragsPanel();
        s.W().StepSeconds(0.5f);
    }
    // Looks the tile up on each call, since an opening fills the tiles again and a kept pointer
    // could go stale. Gives null when the tile or its controller is not there.
    GunFragsBoxController* Tile() {
        auto* go = s.ui.Find(kFrags.substr(0, kFrags.size() - 1));
        return go ? go->GetComponent<GunFragsBoxController>() : nullptr;
    }
    // Fetched anew on each call, so a check after SetData or an opening reads the current timer.
    // The ID must exist, as the result is dereferenced unchecked; SetUp puts it there.
    const GunDataController::FragsBoxData& Box() { return *guns->GetFragsBoxDataByID("GunFragsBox_01"); }
    void SetGold(int gold) {
        s.SetBalance("GO", gold);
        s.LoadBalances();
    }
    // The box panel's box is tapped open; then its congratulation shows.
    void OpenTheBox() {
        s.W().StepSeconds(0.5f);
        ASSERT_TRUE(s.Press("DialogRoot/OpenBoxPanel(Clone)/OpenButton"));
        s.W().StepSeconds(1.2f);
    }
};

TEST_F(FragBoxOpeningTest, APaidOpeningPaysThenCreditsOnlyTheFirstFragsDrawnAndRestartsADueFreeTimer) {
    ASSERT_NE(Tile(), nullptr);
    EXPECT_TRUE(s.ui.Find(kFrags + "OpenFreeButton")->ActiveSelf()) << "free now";
    EXPECT_EQ(Tile()->listGunFragsID, (std::vector<std::string>{"GunFrags_Gun_03", "GunFrags_Gun_04"}));

    // One gold short of the price of 100: the opening is refused before anything is credited.
    SetGold(99);
    Tile()->OpenByCurrency();
    s.Settle();
    EXPECT_TRUE(s.Showing({"NotEnoughCurrencyDialog", {"GO"}}));
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 0);
    game::DialogController::CloseAllDialogs();
    s.W().StepSeconds(0.6f);

    SetGold(150);
    Tile()->OpenByCurrency();
    s.Settle();
    EXPECT_EQ(s.Balances()["GO"], 50);
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 4) << "the first reward only";
    EXPECT_EQ(guns->GetGunFrags("Gun_04"), 0);
    // The timer restarts from 3600 seconds; the looser bound leaves room for the time that passes
    // while the opening settles.
    EXPECT_GT(Box().TimeRemainingToFreeOpen, 3000) << "the free opening was due, so its timer restarts";
    EXPECT_EQ(Gun()->currentID, "Gun_01") << "the panel rebuilt with the equipped gun";
    auto* box = game::rewards::OpenBoxPanel::Instance();
    EXPECT_TRUE(box->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(box->box->Name(), "GunFragsBoxModel(Clone)");

    OpenTheBox();
    ASSERT_EQ(TopDialog(), "CongratulationDialog");
    auto* congratulation = s.Congratulations().back();
    EXPECT_EQ(congratulation->listReward.size(), 1u) << "later rewards are not shown";
    const std::string icon = "DialogRoot/CongratulationDialog/Main/FragsPanel/FragsIcon/FragsIcon(Clone)/";
    EXPECT_EQ(s.Read(icon + "FragsName"), "Viper SMG Frags");
    EXPECT_EQ(s.Read(icon + "Quantity"), "x4");
    EXPECT_EQ(s.Read(icon + "Total"), "Total: 4/20");

    ASSERT_TRUE(s.Press("DialogRoot/CongratulationDialog/Main/CloseButton"));
    s.W().StepSeconds(1);
    const auto boxCalls = s.ui.AnimationCalls("DialogRoot/OpenBoxPanel(Clone)");
    // Counting the calls, not just looking at the final state, shows that closing the
    // congratulation closes the box panel once and not twice.
    EXPECT_EQ(Count(boxCalls, "Play CloseOpenBoxPanel"), 1);
    EXPECT_FALSE(box->GetGameObject().ActiveSelf());
    // The tiles are filled again: the box now waits.
    EXPECT_TRUE(s.ui.Find(kFrags + "OpenButton")->ActiveSelf());
    EXPECT_FALSE(s.ui.Find(kFrags + "OpenFreeButton")->ActiveSelf());
    EXPECT_TRUE(s.ui.Find(kFrags + "TimeToFreeOpen")->ActiveSelf());
    s.Settle();
    const auto record = s.StoredJson("Guns_2.0");
    bool stored = false;
    // Searches the whole stored list, so the check does not depend on where the box's entry
    // stands.
    for (const auto& e : record["ListDateTimeToOpenFragsBoxFree"]) stored |= e["FragsBoxID"] == "GunFragsBox_01";
    EXPECT_TRUE(stored) << record.dump();

    // A free opening while the timer runs does nothing.
    Tile()->OpenFree();
    // Called on the controller because the free button is hidden by now; the refusal has to come
    // from OpenFree itself, not from the missing button.
    s.Settle();
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 4);
}

TEST_F(FragBoxOpeningTest, AFreeOpeningCostsNothingAndWithTheAdsSettingWaitsForTheVideo) {
    // With no gold at all, an opening that charged anything could not succeed.
    SetGold(0);
    ASSERT_TRUE(s.Press(kFrags + "OpenFreeButton"));
    s.Settle();
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 4) << "the ads setting is off: at once";
    EXPECT_EQ(s.Balances()["GO"], 0);
    EXPECT_GT(Box().TimeRemainingToFreeOpen, 0);
    OpenTheBox();
    ASSERT_TRUE(s.Press("DialogRoot/CongratulationDialog/Main/CloseButton"));
    s.W().StepSeconds(1);

    // With the setting on: a video first. One that is closed early leaves the box shut.
    auto* ads = game::shop::AdsController::Instance();
    // The ads settings are loaded first and the flag is set by hand afterwards, so that the load
    // cannot replace it.
    ASSERT_TRUE(s.Await([ads](auto ok, auto fail) { ads->GetBaseDataOnServer(ok, fail); }));
    s.W().Step(3);
    ads->baseData.ShowAdsWhenOpenBox = true;
    auto& sdk = W().Service<platform::ads::MobileAds>();
    // The free opening above stored a time for this box. Clearing it, applying the data and
    // setting the tile again makes the box free once more.
    guns->dataOnServer.ListDateTimeToOpenFragsBoxFree.clear();
    guns->SetData();
    Tile()->Set("GunFragsBox_01");
    ASSERT_LE(Box().TimeRemainingToFreeOpen, 0);

    sdk.viewer = platform::ads::Viewer::CloseEarly;
    Tile()->OpenFree();
    // Steps past the full length of the video, so a payout that merely came late would be seen as
    // well.
    s.W().StepSeconds(float(sdk.showSeconds) + 1);
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 4);
    EXPECT_LE(Box().TimeRemainingToFreeOpen, 0) << "the timer is untouched";
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Title"), "VIDEO NOT FINISHED");
    game::DialogController::CloseAllDialogs();
    s.W().StepSeconds(0.6f);

    sdk.viewer = platform::ads::Viewer::WatchToEnd;
    s.W().Step(3);  // the next video loads
    Tile()->OpenFree();
    s.W().StepSeconds(0.5f);
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 4) << "not before the video was watched";
    s.W().StepSeconds(float(sdk.showSeconds) + 1);
    // The 4 from the first opening plus 4 from this one; the video closed early added nothing.
    EXPECT_EQ(guns->GetGunFrags("Gun_03"), 8);
    EXPECT_GT(Box().TimeRemainingToFreeOpen, 0);
}

TEST_F(FragBoxOpeningTest, ADrawWithoutFragsOfAKnownWeaponChargesNothing) {
    auto& table = guns->baseData.fragsData.ListFragsBox[0].RandomFragsData;
    // Gold is the only entry left, so whatever the number of draws, none can give frags. The
    // balance staying at 150 shows that the price is not taken for such a draw.
    table.ListRewardDetail = {{"Gold", 101, {50}}};
    guns->SetData();
    SetGold(150);
    Tile()->OpenByCurrency();
    s.Settle();
    EXPECT_EQ(s.Balances()["GO"], 150);
    EXPECT_TRUE(W().GetLog().HasPart("gave no frags of a known weapon"));
    EXPECT_EQ(TopDialog(), "ConfirmAlertDialog");
}

TEST_F(FragBoxOpeningTest, TheTileShowsTheButtonsOfItsBoxStateAndTheCountdownKeepsWholeDays) {
    struct Case {
        int timeToFree;
        bool stamped;
        bool paid, free, countdown;
    };
    // A time of -1 means never free, so only the paid button shows. With 3600 and no stored
    // opening the free button replaces it; once stamped, the paid button returns beside the
    // countdown. The stamped case must stay last, as nothing clears its stamp between cases.
    for (Case c : {Case{-1, false, true, false, false}, Case{3600, false, false, true, false},
                   Case{3600, true, true, false, true}}) {
        SCOPED_TRACE(c.timeToFree);
        guns->baseData.fragsData.ListFragsBox[0].TimeToFree = c.timeToFree;
        guns->SetData();
        if (c.stamped) {
            guns->SetDateTimeToOpenGunFragsBoxFree("GunFragsBox_01");
            s.Settle();
        }
        Tile()->Set("GunFragsBox_01");
        EXPECT_EQ(s.ui.Find(kFrags + "OpenButton")->ActiveSelf(), c.paid);
        EXPECT_EQ(s.ui.Find(kFrags + "OpenFreeButton")->ActiveSelf(), c.free);
        EXPECT_EQ(s.ui.Find(kFrags + "TimeToFreeOpen")->ActiveSelf(), c.countdown);
    }
    using Tile = WeaponFragsBox<GunMenu>;
    // 3661 seconds are 1 hour, 1 minute and 1 second. A day on top gives 24 + 1 = 25 hours instead
    // of wrapping to 01, and a negative time shows as zero.
    EXPECT_EQ(Tile::CountdownText(3661), "<color=#FF0000FF>Free in 01:01:01</color>");
    EXPECT_EQ(Tile::CountdownText(86400 + 3661), "<color=#FF0000FF>Free in 25:01:01</color>") << "a day is 24 hours more";
    EXPECT_EQ(Tile::CountdownText(-1), "<color=#FF0000FF>Free in 00:00:00</color>");
}

TEST_F(FragBoxOpeningTest, FragWidgetsShowTiersTotalsAndTheRequirementInItsColour) {
    struct Tier {
        int number;
        bool melee;
        int tier;
    };
    // The cases sit on the tier edges: guns change tier between 4 and 5 and between 8 and 9, while
    // melee weapons already change between 2 and 3.
    for (Tier t : {Tier{1, false, 1}, Tier{4, false, 1}, Tier{5, false, 2}, Tier{8, false, 2}, Tier{9, false, 3},
                   Tier{1, true, 1}, Tier{2, true, 1}, Tier{3, true, 2}, Tier{5, true, 3}})
        EXPECT_EQ(FragsIcon::Tier(t.number, t.melee), t.tier) << t.number << (t.melee ? " melee" : " gun");

    auto* go = W().GetResources().Instantiate(FragsIcon::kTemplate);
    auto* icon = go->GetComponent<FragsIcon>();
    icon->Set("GunFrags_Gun_01", true, 3, 1);  // owned: no price
    EXPECT_EQ(icon->assignObjects.total->GetText(), "Total: 0");
    EXPECT_EQ(icon->assignObjects.bg->SpriteName(), "bg_square_icon_1");
    // Melee number 3 is tier 2, hence the second background. This weapon is not owned, so the
    // total also shows the 60 frags it needs.
    icon->Set("SecondWeaponFrags_Axe_03", true, 2, 1);
    EXPECT_EQ(icon->assignObjects.fragsName->GetText(), "Doom Cleaver Frags");
    EXPECT_EQ(icon->assignObjects.total->GetText(), "Total: 0/60");
    EXPECT_EQ(icon->assignObjects.bg->SpriteName(), "bg_square_icon_2");
    // The false hides the quantity label, and the last argument becomes the icon's scale.
    icon->Set("GunFrags_Gun_05", false, 1, 0.75f);
    EXPECT_FALSE(icon->assignObjects.quantity->GetGameObject().ActiveSelf());
    EXPECT_EQ(go->GetTransform().LocalScale().x, 0.75f);
    icon->Set("GunFrags", true, 1, 1);  // not a frag item: nothing, no crash
    EXPECT_TRUE(W().GetLog().HasPart("not a frag item: GunFrags"));

    // Current against required: green from the requirement on.
    auto* require = Gun()->detailInfoObjects.fragsRequireToUnlock.Get();
    const engine::Color red{1, 0, 0, 1}, green{0, 0.8667f, 0.2196f, 1};
    // The colour follows the two numbers passed in, not the player's frags: 10 of 10 is already
    // green, 9 of 10 is still red.
    require->Set("GunFrags_Gun_03", 10, 10);
    EXPECT_EQ(require->txtCurrentValue->GetColor(), green);
    require->Set("GunFrags_Gun_03", 9, 10);
    EXPECT_EQ(require->txtCurrentValue->GetColor(), red);
    EXPECT_EQ(require->txtRequireValue->GetText(), "10");
}

}  // namespace
}  // namespace weaponmenutest
