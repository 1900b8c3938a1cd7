// The frag boxes' free openings: the stored moment on the backend's clock, the countdown every
// rebuild recomputes from it, the one-second tick that runs in every scene, the badge refresh it
// triggers once, and the countdown a later run reads back.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "support/GameFixture.h"
#include "game/backend/ServerTime.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace {

using game::StatsDataController;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;
using game::weapons::WeaponSeams;

class FragBoxTimerTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};
    GunDataController* guns = GunDataController::Instance();
    int badges = 0;

    void SetUp() override {
        ReadServerTime();
        s.Load([&](auto ok, auto fail) { guns->GetAndSetData(ok, fail); });
        s.Settle();
        WeaponSeams::S().gun.checkMenuBadge = [this] { ++badges; };
    }
    void ReadServerTime() {
        bool done = false;
        StatsDataController::Instance()->GetDateTimeOnServer([&](game::ServerDateTime) { done = true; });
        ASSERT_TRUE(s.W().RunUntil([&] { return done; }, 60));
    }
    const GunDataController::FragsBoxData& Box(const std::string& id) {
        const auto* box = guns->GetFragsBoxDataByID(id);
        EXPECT_TRUE(box) << id;
        static const GunDataController::FragsBoxData none;
        return box ? *box : none;
    }
    // Stores a moment for the box, `seconds` after the backend's time now (the last read plus the
    // real time since; rounded away from it, so the whole seconds left are `seconds`), and rebuilds.
    void StoreMoment(const std::string& id, int seconds) {
        GunDataController::DateTimeToOpenFragsBoxFree e;
        e.FragsBoxID = id;
        const auto now = *game::ServerClock::Now();
        const auto from = seconds >= 0 ? std::chrono::ceil<std::chrono::seconds>(now) : std::chrono::floor<std::chrono::seconds>(now);
        e.DateTimeToOpenFree = game::FormatServerTime(from + std::chrono::seconds(seconds));
        guns->dataOnServer.ListDateTimeToOpenFragsBoxFree = {e};
        guns->SetData();
    }
};

TEST_F(FragBoxTimerTest, CountdownsFollowTheStoredMomentAndRefreshTheBadgeOnce) {
    guns->baseData.fragsData.ListFragsBox.resize(1);
    guns->SetData();
    // No stored moment: free now; one tick later -1, with one badge refresh.
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 0);
    EXPECT_TRUE(guns->IsCanOpenAnyFragsBox());
    s.W().StepSeconds(1.05f);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, -1);
    EXPECT_EQ(badges, 1);
    s.W().StepSeconds(2);
    EXPECT_EQ(badges, 1) << "once";
    EXPECT_TRUE(guns->IsCanOpenAnyFragsBox());

    // A moment 90 s ahead: 90, then 89 a second after the rebuild.
    StoreMoment("GunFragsBox_01", 90);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 90);
    EXPECT_FALSE(guns->IsCanOpenAnyFragsBox());
    s.W().StepSeconds(1.05f);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 89);

    // The tick goes on in another scene.
    s.W()->Scenes().Load("Empty");
    s.W().StepSeconds(3);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 86);

    // A moment in the past: negative, left alone, no badge.
    badges = 0;
    StoreMoment("GunFragsBox_01", -30);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, -30);
    s.W().StepSeconds(2);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, -30);
    EXPECT_EQ(badges, 0);

    // A moment that does not read counts as none.
    guns->dataOnServer.ListDateTimeToOpenFragsBoxFree[0].DateTimeToOpenFree = "12:00:00 03/12/2018";
    guns->SetData();
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 0);
    EXPECT_TRUE(s.W().Log().HasPart("unreadable free-open moment"));
}

TEST_F(FragBoxTimerTest, NeverFreeBoxesAreNeverReportedFree) {
    const auto& premium = Box("GunFragsBox_02");
    ASSERT_EQ(premium.TimeToFree, -1);
    guns->listFragsBox.erase(guns->listFragsBox.begin());
    EXPECT_EQ(guns->listFragsBox.front().TimeRemainingToFreeOpen, 0);
    EXPECT_FALSE(guns->IsCanOpenAnyFragsBox());

    // Opening one keeps no moment and asks nothing.
    const int writes = s.W()->Service<platform::backend::BackendClient>().CountRequests("UpdateUserData");
    guns->SetDateTimeToOpenGunFragsBoxFree("GunFragsBox_02");
    s.Settle();
    EXPECT_TRUE(guns->dataOnServer.ListDateTimeToOpenFragsBoxFree.empty());
    EXPECT_EQ(s.W()->Service<platform::backend::BackendClient>().CountRequests("UpdateUserData"), writes);
}

TEST_F(FragBoxTimerTest, AnOpeningStampsTheBackendTimePlusThePeriodAndALaterRunCountsOnFromIt) {
    s.clock->Advance(120);
    guns->SetDateTimeToOpenGunFragsBoxFree("GunFragsBox_01");
    EXPECT_FALSE(guns->IsCanOpenAnyFragsBox()) << "not free again while the time is asked";
    s.Settle();
    const auto expected = game::FormatServerTime(s.clock->Now() + std::chrono::seconds(3600));
    ASSERT_EQ(guns->dataOnServer.ListDateTimeToOpenFragsBoxFree.size(), 1u);
    EXPECT_EQ(guns->dataOnServer.ListDateTimeToOpenFragsBoxFree[0].FragsBoxID, "GunFragsBox_01");
    EXPECT_EQ(guns->dataOnServer.ListDateTimeToOpenFragsBoxFree[0].DateTimeToOpenFree, expected);
    EXPECT_EQ(Box("GunFragsBox_01").TimeRemainingToFreeOpen, 3600);
    const auto stored = s.StoredJson("Guns_2.0")["ListDateTimeToOpenFragsBoxFree"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["DateTimeToOpenFree"], expected);

    // A second opening replaces the moment rather than adding an entry.
    s.clock->Advance(60);
    guns->SetDateTimeToOpenGunFragsBoxFree("GunFragsBox_01");
    s.Settle();
    EXPECT_EQ(guns->dataOnServer.ListDateTimeToOpenFragsBoxFree.size(), 1u);

    // Ten minutes later the game starts again: the countdown is read from the stored moment.
    s.clock->Advance(600);
    auto next = s.NextRun();
    auto useNext = next->Use();
    bool done = false;
    StatsDataController::Instance()->GetDateTimeOnServer([&](game::ServerDateTime) { done = true; });
    ASSERT_TRUE(next->W().RunUntil([&] { return done; }, 60));
    next->Load([](auto ok, auto fail) { GunDataController::Instance()->GetAndSetData(ok, fail); });
    const auto* box = GunDataController::Instance()->GetFragsBoxDataByID("GunFragsBox_01");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->TimeRemainingToFreeOpen, 3000);
}

TEST_F(FragBoxTimerTest, BoxContentsListEachRewardOnce) {
    auto& table = guns->listFragsBox.front().RandomFragsData.ListRewardDetail;
    table.push_back(table.front());
    const auto list = guns->GetListFragsInGunFragsBox("GunFragsBox_01");
    ASSERT_EQ(list.size(), table.size() - 1);
    EXPECT_EQ(list.front(), table.front().RewardID);
    EXPECT_TRUE(guns->GetListFragsInGunFragsBox("NoSuchBox").empty());

    auto* melee = SecondWeaponDataController::Instance();
    s.Load([&](auto ok, auto fail) { melee->GetAndSetData(ok, fail); });
    EXPECT_EQ(melee->GetListFragsInSecondWeaponFragsBox("SecondWeaponFragsBox_01").front(), "SecondWeaponFrags_Sword_01");
}

}  // namespace
