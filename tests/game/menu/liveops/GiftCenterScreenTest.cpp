// The gift center from the menu, on the embedded backend: each panel's gift paid once per
// server day (the like gift once ever), with what was paid read back from the balances and the
// stored record; rows that follow the online minutes; the badges, the tabs and the server clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "game/backend/FacebookController.h"
#include "game/foundation/Master.h"
#include "game/menu/liveops/DailyLoginGiftPanel.h"
#include "game/menu/liveops/DailyOnlineGiftContainerItem.h"
#include "game/menu/liveops/DailyOnlineGiftPanel.h"
#include "game/menu/liveops/FacebookGiftPanel.h"
#include "game/menu/liveops/GiftCenterDialog.h"
#include "game/menu/liveops/SocialGiftPanel.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/rewards/RewardItemInDailyLogin.h"
#include "MenuScreensFixture.h"
#include "platform/social/SocialSdk.h"

using game::StatsDataController;
using game::liveops::GiftCenterDataController;
using game::menu::DailyOnlineGiftContainerItem;
using game::rewards::OpenGiftPackDialog;
using platform::sandbox::Outcome;

namespace {

// Online gifts are due at 15 and 30 minutes. The login list covers three days, so a fourth
// check-in can show it starting over. The three packs have different IDs, which lets a test tell
// from an open pack which gift paid it.
constexpr const char* kGifts = R"({
  "dailyOnline":{"listGift":[
    {"GiftID":"DailyGift_01","Time":15,"listReward":[{"RewardID":"Gold","Quantity":500}]},
    {"GiftID":"DailyGift_02","Time":30,"listReward":[{"RewardID":"Gem","Quantity":5}]}]},
  "dailyLogin":{"listReward":[{"RewardID":"Gold","Quantity":100},{"RewardID":"Gold","Quantity":200},
                              {"RewardID":"Gem","Quantity":3}]},
  "dailyShare":{"GiftPackID":"GiftPack_01"},"dailyInviteFriends":{"GiftPackID":"GiftPack_02"},
  "likeUseOnFacebook":{"GiftPackID":"GiftPack_03"}})";

constexpr const char* kMain = "DialogRoot/GiftCenterDialog/Main/";

struct GiftCenterScreen : vtest::MenuScreens {
    void SetUp() override { Enter({.gifts = kGifts}); }
    static GiftCenterDataController* G() { return GiftCenterDataController::Instance(); }
    void OpenGiftCenter() { Open("Left/GiftCenterButton"); }
    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded. Two frames run before the caller reads the new panel.
    void Tab(const std::string& name) {
        ASSERT_TRUE(s.Press(std::string(kMain) + name + "Tab")) << name;
        s.tw.Step(2);
    }
    // Reads the badge's own active flag, whatever its parents do, so it can be asked while the
    // dialog is closed.
    bool Badge(const std::string& tab) { return s.ui.Find(std::string(kMain) + tab + "Tab/Alert")->ActiveSelf(); }
    // Unlike Badge, this needs the whole chain of parents active; a path that finds nothing counts
    // as not showing.
    bool Shows(const std::string& path) {
        engine::GameObject* go = s.ui.Find(std::string(kMain) + path);
        return go && go->ActiveInHierarchy();
    }
    // Rows come in child order, which the tests take as the order of the gift list, so rows[0] is
    // the 15-minute gift.
    std::vector<DailyOnlineGiftContainerItem*> OnlineRows() {
        std::vector<DailyOnlineGiftContainerItem*> rows;
        for (engine::Transform* c : s.ui.Find(std::string(kMain) + "DailyOnlinePanel/ListOnlineTimeItem/Content")
                                        ->GetTransform()
                                        .Children())
            if (c->GetGameObject().ActiveSelf()) rows.push_back(c->GetGameObject().GetComponent<DailyOnlineGiftContainerItem>());
        return rows;
    }
    static std::string State(DailyOnlineGiftContainerItem* row) {
        for (const char* b : {"ClaimButton", "ClaimedButton", "NotReachButton"})
            if (row->GetTransform().Find(b)->GetGameObject().ActiveSelf()) return b;
        return "none";
    }
    std::vector<game::rewards::RewardItemInDailyLogin*> LoginRows() {
        std::vector<game::rewards::RewardItemInDailyLogin*> rows;
        for (engine::Transform* c : s.ui.Find(std::string(kMain) + "DailyLoginPanel/ListReward")->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf()) rows.push_back(c->GetGameObject().GetComponent<game::rewards::RewardItemInDailyLogin>());
        return rows;
    }
    // One flag per active login row, in day order, so a single comparison checks the number of
    // rows as well as the marks.
    std::vector<bool> Ticks() {
        std::vector<bool> out;
        for (auto* r : LoginRows()) out.push_back(r->tickIcon.Get()->ActiveSelf());
        return out;
    }
    // Gift packs opened so far: each pack dialog plays its sound as it opens.
    size_t Packs() {
        // Counting sounds gives a running total that does not fall when a dialog closes, unlike
        // counting the dialogs alive.
        auto sounds = s.GameSounds();
        return size_t(std::count(sounds.begin(), sounds.end(), "snd_openGift"));
    }
    bool PackShowing(const std::string& id) {
        for (auto* d : s.tw->FindObjectsOfType<OpenGiftPackDialog>())
            if (d->giftPackID == id) return true;
        return false;
    }
    platform::social::SocialSdk& Social() { return s.tw->Service<platform::social::SocialSdk>(); }
};

}  // namespace

TEST_F(GiftCenterScreen, AnOnlineGiftIsPaidOnceAndRowsFollowTheMinutes) {
    StatsDataController::Instance()->onlineTime.DailyOnlineTime = 899;  // 14 whole minutes
    OpenGiftCenter();
    EXPECT_TRUE(Shows("DailyOnlinePanel")) << "the online panel comes first";
    EXPECT_FALSE(Shows("DailyLoginPanel"));
    EXPECT_EQ(s.Read(std::string(kMain) + "ServerTime"), "03/10/2026 09:00");
    // 899 seconds are 14 minutes and 59 seconds, one second short of the first gift.
    EXPECT_EQ(s.Read(std::string(kMain) + "DailyOnlinePanel/OnlineTime"),
              "You have been online for <color=#00FF2CFF>14:59</color>  minutes");
    auto rows = OnlineRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(State(rows[0]), "NotReachButton");
    EXPECT_FALSE(Badge("DailyOnline"));

    // The online-time counter's save brings the minutes to the rows.
    StatsDataController::Instance()->onlineTime.DailyOnlineTime = 900;
    GiftCenterDataController::RaiseOnlineTimeChanged();
    // A little over a second, to cover the pace at which the badges refresh while the dialog
    // shows. 900 seconds are 15 minutes, which meets the first gift exactly and is still short of
    // the second gift's 30.
    s.tw.StepSeconds(1.1f);
    EXPECT_EQ(State(rows[0]), "ClaimButton");
    EXPECT_EQ(State(rows[1]), "NotReachButton");
    EXPECT_TRUE(Badge("DailyOnline"));
    const int gold = s.Gold();
    ASSERT_TRUE(s.Press(std::string(kMain) + "DailyOnlinePanel/ListOnlineTimeItem/Content/" +
                        rows[0]->GetGameObject().Name() + "/ClaimButton"));
    s.tw.StepSeconds(1.1f);
    rows[0]->ClaimGift();  // again, as a stale row would
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Gold(), gold + 500);
    EXPECT_EQ(s.Balances()["GO"], gold + 500) << "as the backend holds it";
    EXPECT_EQ(State(rows[0]), "ClaimedButton");
    EXPECT_EQ(s.StoredJson("GiftCenterData")["listDailyOnlineGiftClaimedID"], nlohmann::json::parse(R"(["DailyGift_01"])"));
    EXPECT_FALSE(Badge("DailyOnline")) << "no other gift is claimable";

    // An hour and more never wraps the minutes.
    StatsDataController::Instance()->onlineTime.DailyOnlineTime = 65 * 60 + 7;
    // 3907 seconds: the minutes run on to 65 instead of turning into an hour and 5, and one frame
    // is enough for the text to follow.
    s.tw.Step();
    EXPECT_EQ(s.Read(std::string(kMain) + "DailyOnlinePanel/OnlineTime"),
              "You have been online for <color=#00FF2CFF>65:07</color>  minutes");
}

// A gift's mark and its payout go as one request: refused, the gift stays the player's to claim
// (in memory too, so a later save cannot store the mark alone); with every plain record write
// refused it still lands whole, as it sends none.
TEST_F(GiftCenterScreen, AGiftsMarkAndPayoutLandTogetherOrNotAtAll) {
    using platform::backend::ErrorCode;
    using platform::backend::Fault;
    StatsDataController::Instance()->onlineTime.DailyOnlineTime = 1800;
    OpenGiftCenter();
    auto rows = OnlineRows();
    ASSERT_EQ(rows.size(), 2u);
    const int gold = s.Gold();
    // Refuses the combined request that carries mark and payout. The later claim uses the same
    // operation and has to succeed, so the test relies on this fault being spent by the first one.
    s.Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::AccessDenied, "refused"));
    ASSERT_TRUE(s.Press(std::string(kMain) + "DailyOnlinePanel/ListOnlineTimeItem/Content/" +
                        rows[0]->GetGameObject().Name() + "/ClaimButton"));
    s.tw.StepSeconds(1.1f);
    EXPECT_EQ(s.Gold(), gold);
    EXPECT_EQ(s.Balances()["GO"], gold);
    // Memory and store are checked apart: a mark kept in memory would block the retry even though
    // nothing was stored.
    EXPECT_FALSE(G()->IsDailyOnlineGiftClaimed("DailyGift_01"));
    EXPECT_EQ(s.Stored("GiftCenterData").find("DailyGift_01"), std::string::npos);

    // Now the plain record write is the one refused, with a count large enough to cover what is
    // sent during the claim. If the claim stored its mark that way, the ID would be absent from
    // the stored list below.
    s.Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"), 1000);
    rows[0]->ClaimGift();
    s.tw.StepSeconds(1.1f);
    s.Client().ClearFaults();
    EXPECT_EQ(s.Balances()["GO"], gold + 500);
    EXPECT_EQ(s.StoredJson("GiftCenterData")["listDailyOnlineGiftClaimedID"], nlohmann::json::parse(R"(["DailyGift_01"])"));
}

TEST_F(GiftCenterScreen, CheckInsOnConsecutiveDaysPayTheStreakOncePerDay) {
    OpenGiftCenter();
    Tab("DailyLogin");
    EXPECT_TRUE(Badge("DailyLogin"));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Shows("DailyLoginPanel/CheckInButton"));
    const int gold = s.Gold(), gem = s.Gem();

    ASSERT_TRUE(s.Press(std::string(kMain) + "DailyLoginPanel/CheckInButton"));
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Gold(), gold + 100);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Shows("DailyLoginPanel/CheckedInButton"));
    EXPECT_FALSE(Shows("DailyLoginPanel/CheckInButton"));
    auto stored = s.StoredJson("GiftCenterData");
    // On the first day of a streak both stamps are equal. Just the first ten characters, the date,
    // are compared with the day, as a time follows them.
    EXPECT_EQ(stored["firstDayCheckIn"], stored["lastDayCheckIn"]);
    EXPECT_EQ(stored["lastDayCheckIn"].get<std::string>().substr(0, 10), "03/10/2026");
    // A second check-in the same day, from a panel still offering it, pays nothing.
    s.ui.Find(std::string(kMain) + "DailyLoginPanel")->GetComponent<game::menu::DailyLoginGiftPanel>()->CheckIn();
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Gold(), gold + 100);
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(1);

    // The hours are uneven: 08:00 comes about 23 hours after the first check-in and 23:59 almost
    // 40 hours after the second, yet both count as the next day. The streak goes by calendar date
    // and not by elapsed time.
    for (const char* day : {"03/11/2026 08:00:00", "03/12/2026 23:59:00"}) {
        Today(day);
        OpenGiftCenter();
        Tab("DailyLogin");
        ASSERT_TRUE(s.Press(std::string(kMain) + "DailyLoginPanel/CheckInButton")) << day;
        s.tw.StepSeconds(1);
        game::DialogController::CloseAllDialogs();
        s.tw.StepSeconds(1);
    }
    // Days 1 and 2 pay 100 and 200 gold, day 3 pays 3 gems. The sums are read from the game and
    // from the backend, which names the two currencies GO and GE.
    EXPECT_EQ(s.Gold(), gold + 300);
    EXPECT_EQ(s.Gem(), gem + 3);
    EXPECT_EQ(s.Balances()["GO"], gold + 300);
    EXPECT_EQ(s.Balances()["GE"], gem + 3);
    EXPECT_EQ(G()->GetDaysClaimed(), 3);

    // Past the end of the list the streak goes round it again, from its first reward.
    Today("03/13/2026 10:00:00");
    OpenGiftCenter();
    Tab("DailyLogin");
    // Three days are claimed out of a list of three, so the ticks clear before the fourth
    // check-in. That one pays the first reward's 100 again, which makes 400 in total.
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    ASSERT_TRUE(s.Press(std::string(kMain) + "DailyLoginPanel/CheckInButton"));
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Balances()["GO"], gold + 400);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, false}));
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(1);

    // A whole day missed: the streak starts again at day 1.
    Today("03/15/2026 10:00:00");
    // The 14th went by without a check-in. Nothing is pressed this time, so the reset does not
    // wait for the next check-in.
    OpenGiftCenter();
    Tab("DailyLogin");
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(s.StoredJson("GiftCenterData")["lastDayCheckIn"], "");
}

TEST_F(GiftCenterScreen, ShareAndInviteGiftsOpenTheirPackOnceADayAndOnlyWhenTheNetworkSaysSo) {
    OpenGiftCenter();
    Tab("Facebook");
    EXPECT_TRUE(Badge("Facebook"));
    // Both gifts run through the same steps; a case holds what differs: the box, the scripted
    // network operation, the stored date and the pack.
    struct Case {
        const char* button;
        const char* operation;
        const char* stamp;
        const char* pack;
    } cases[] = {{"ShareFacebook", "FeedShare", "lastDayShareFacebook", "GiftPack_01"},
                 {"InviteFriends", "AppRequest", "lastDayInviteFriend", "GiftPack_02"}};
    auto* panel = s.ui.Find(std::string(kMain) + "FacebookPanel")->GetComponent<game::menu::FacebookGiftPanel>();
    // App requests go out from a signed-in social account.
    ASSERT_TRUE(s.AwaitUntil([] { return game::FacebookController::Instance()->IsInitialized(); }, 20, "the SDK"));
    ASSERT_TRUE(s.Await([](auto ok, auto fail) {
        game::FacebookController::Instance()->Login([ok](const auto&) { ok(); }, fail);
    }));
    size_t packs = Packs();
    for (const Case& c : cases) {
        const std::string box = std::string("FacebookPanel/") + c.button;
        // Cancelled on the network: nothing changes.
        Social().Script().Next(c.operation, Outcome::Cancelled());
        ASSERT_TRUE(s.Press(std::string(kMain) + box + "/Button")) << c.button;
        s.tw.StepSeconds(1);
        EXPECT_EQ(Packs(), packs) << c.button;
        EXPECT_EQ(s.StoredJson("GiftCenterData")[c.stamp], "") << c.button;
        EXPECT_TRUE(Shows(box + "/Button")) << c.button;

        Social().Script().Next(c.operation, Outcome::Ok());
        ASSERT_TRUE(s.Press(std::string(kMain) + box + "/Button")) << c.button;
        s.tw.StepSeconds(1);
        // The expected total is raised here and carried into the next case, because Packs counts
        // from the start of the test.
        EXPECT_EQ(Packs(), ++packs) << c.button;
        EXPECT_TRUE(PackShowing(c.pack)) << c.button;
        EXPECT_EQ(s.StoredJson("GiftCenterData")[c.stamp].get<std::string>().substr(0, 10), "03/10/2026") << c.button;
        EXPECT_FALSE(Shows(box + "/Button")) << c.button;
        EXPECT_TRUE(Shows(box + "/DoneButton")) << c.button;
        EXPECT_TRUE(Shows(box + "/Alert")) << c.button;

        // Shared again the same day (a panel filled before the first): no second pack.
        Social().Script().Next(c.operation, Outcome::Ok());
        // The button is hidden by now, so the panel's method is called directly. The network
        // agrees again, which leaves the gift already taken that day as the reason for no second
        // pack.
        if (std::string(c.operation) == "FeedShare") panel->Share();
        else panel->InviteFriends();
        s.tw.StepSeconds(1);
        EXPECT_EQ(Packs(), packs) << c.button;
        // The pack dialog opens the pack and shows what it paid.
        s.tw.StepSeconds(2);
        ASSERT_TRUE(s.Showing({"CongratulationDialog", {}})) << c.button;
        ASSERT_TRUE(s.Press("DialogRoot/CongratulationDialog/Main/CloseButton"));
        s.tw.StepSeconds(1);
    }
    EXPECT_FALSE(Badge("Facebook"));
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(2);

    // The next server day offers both again.
    Today("03/11/2026 00:00:10");
    // Ten seconds past midnight is less than a day after the gifts were taken, so it is the change
    // of date that offers them again.
    OpenGiftCenter();
    Tab("Facebook");
    EXPECT_TRUE(Shows("FacebookPanel/ShareFacebook/Button"));
    EXPECT_TRUE(Shows("FacebookPanel/InviteFriends/Button"));
}

TEST_F(GiftCenterScreen, TheLikeGiftIsPaidOnTheFirstReturnToTheGameOnly) {
    OpenGiftCenter();
    Tab("Social");
    auto& input = s.tw->Service<engine::Input>();
    auto leaveAndReturn = [&] {
        // Frames run between the two focus changes, so the loss is processed before the return and
        // the two do not merge into one.
        input.ApplicationFocus(false);
        s.tw.Step(2);
        input.ApplicationFocus(true);
        s.tw.Step(2);
    };
    std::vector<std::string> opened;
    // Records the address instead of opening it. The lambda holds the local vector by reference,
    // so it may run only while this test body does.
    game::Master::S().openUrl = [&opened](const std::string& url) { opened.push_back(url); };
    // Coming back without having pressed the button pays nothing.
    leaveAndReturn();
    EXPECT_EQ(Packs(), 0u);

    // The second round shows that the button still opens the page after the gift is taken: two
    // addresses recorded, one pack.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(s.Press(std::string(kMain) + "SocialPanel/LikeButton"));
        s.tw.Step(2);
        EXPECT_EQ(opened.size(), size_t(press + 1));
        leaveAndReturn();
        EXPECT_EQ(Packs(), 1u) << "press " << press;
        if (press > 0) continue;
        EXPECT_TRUE(PackShowing("GiftPack_03"));
        // The pack opens and its congratulation is closed before the second press.
        s.tw.StepSeconds(3);
        ASSERT_TRUE(s.Press("DialogRoot/CongratulationDialog/Main/CloseButton"));
        s.tw.StepSeconds(1);
    }
    EXPECT_EQ(s.StoredJson("GiftCenterData")["likedUseOnFacebook"], true);
    EXPECT_TRUE(Shows("SocialPanel/LikedAlert"));
    EXPECT_TRUE(Shows("SocialPanel/LikeButton"));
}

TEST_F(GiftCenterScreen, BadgesRefreshWhileTheDialogShowsAndStopWhenItCloses) {
    // Repeated showings come first, so a refresh left running by one of them would light the badge
    // during the wait below.
    for (int showing = 0; showing < 3; ++showing) {
        OpenGiftCenter();
        Close("GiftCenterDialog");
    }
    // Closed: a gift that becomes claimable does not light a badge nobody sees.
    StatsDataController::Instance()->onlineTime.DailyOnlineTime = 900;
    // Long enough for two refreshes a second apart, had they gone on.
    s.tw.StepSeconds(2.5f);
    EXPECT_FALSE(Badge("DailyOnline"));
    // Reopening brings the badges up to date without a further wait in the test.
    OpenGiftCenter();
    EXPECT_TRUE(Badge("DailyOnline"));
    EXPECT_TRUE(Badge("Social"));
    // Set straight in memory, with no event raised, so the periodic refresh has to notice it.
    G()->dataOnServer.likedUseOnFacebook = true;
    s.tw.StepSeconds(1.1f);
    EXPECT_FALSE(Badge("Social")) << "within a second while it shows";
}
