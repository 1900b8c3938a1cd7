// Daily quests on the embedded backend: the day's reset at load and across midnight, progress
// by quest name, the claims and the point gift packs, read back from what the backend stored.
#include <gtest/gtest.h>

#include "game/backend/StatsDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "support/GameFixture.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;

namespace {

// The two quests give 15 and 25 points. One claim of the first opens no gift slot, while both
// together reach exactly 40 and open the slots at 20 and 40.
constexpr const char* kQuests = R"({"MaxPoint":80,"GiftAtPoint":[20,40,60,80],"ListQuest":[
  {"ID":"DailyQuest_KillEnemy","Point":15,"RequirementValue":5,"ListReward":[{"RewardID":"Gold","Quantity":300}]},
  {"ID":"DailyQuest_CompleteMatch","Point":25,"RequirementValue":1,"ListReward":[{"RewardID":"Gem","Quantity":2}]}]})";
constexpr const char* kToday = "03/14/2026 10:00:00";

struct DailyQuests : ::testing::Test {
    vtest::SignedInGame s;

    // Loads the quests (and the achievements a claim counts toward) in `w` on the server day.
    static void Load(vtest::GameWorld& w, const char* now = kToday) {
        vtest::GameWorld::SetTitleData("DailyQuestBaseData", kQuests);
        vtest::GameWorld::SetTitleData("AchievementBaseData", R"({"ListAchievementItem":[{"ID":"Achievement_CompleteDailyQuest"}]})");
        // Set before the quests load, because the load compares the stored day with this clock to
        // decide on a reset.
        game::StatsDataController::Instance()->serverTime = vtest::At(now);
        w.LoadRewardOwners();
        // Loaded so that a claimed quest has an achievement entry whose progress can be read back.
        w.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });
        w.Load([](auto ok, auto fail) { DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
    }
    static DailyQuestDataController* Q() { return DailyQuestDataController::Instance(); }
};

}  // namespace

TEST_F(DailyQuests, ANewPlayerGetsTheDayWrittenBeforeTheLoaderCompletes) {
    auto use = s.Use();
    Load(s);
    // No settling: the write came before the completion.
    auto stored = s.StoredJson("DailyQuestData");
    ASSERT_EQ(stored["ListQuest"].size(), 2u);
    // Compared as a whole object: an entry stores the ID, the progress and the claim mark, while
    // points, requirement and rewards stay in the published table.
    EXPECT_EQ(stored["ListQuest"][0], (nlohmann::json{{"ID", "DailyQuest_KillEnemy"}, {"ProgressValue", 0}, {"IsClaimedReward", false}}));
    EXPECT_EQ(stored["GiftPackRewardClaimed"], nlohmann::json::parse("[false,false,false,false]"));
    EXPECT_EQ(stored["CurrentPoint"], 0);
    // The stamp keeps the full server time, not just the date.
    EXPECT_EQ(stored["LastSavedDay"], kToday);
    ASSERT_EQ(Q()->listDailyQuestData.size(), 2u);
    EXPECT_EQ(Q()->listDailyQuestData[1].ID, "DailyQuest_CompleteMatch");
    EXPECT_FALSE(Q()->HaveQuestCompleted());
}

TEST_F(DailyQuests, AStoredDayIsKeptOnlyOnTheSameServerDay) {
    struct Case {
        const char* day;
        const char* list;
        bool reset;
        bool restamped = false;  // the quests are kept under today's stamp
    };
    const char* progress = R"([{"ID":"DailyQuest_KillEnemy","ProgressValue":3,"IsClaimedReward":true}])";
    // The calendar day decides, not the hours passed: ten hours earlier on the same date is kept,
    // while one second before midnight is reset. A later day resets as well, so a stamp ahead of
    // the server clock cannot hold old progress in place.
    const Case cases[] = {
        {"03/14/2026 00:00:01", progress, false},  // earlier the same day
        {"03/13/2026 23:59:59", progress, true},   // yesterday
        {"03/15/2026 08:00:00", progress, true},   // a day the server has not reached
        {"", progress, true},                      // no day
        {"14.03.2026", progress, false, true},     // not the stored form: the progress is kept
        {kToday, "[]", true},                      // no quests
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        {
            // The first run's scope closes with this block, before the next run enters its own.
            auto use = s.Use();
            s.StoreRecord("DailyQuestData", std::string(R"({"ListQuest":)") + c.list +
                                                R"(,"GiftPackRewardClaimed":[true,false,false,false],"CurrentPoint":40,"LastSavedDay":")" +
                                                c.day + "\"}");
        }
        // A new run of the same player has only the stored record to start from, so the checks
        // below cover what was loaded, not what was left in memory.
        auto later = s.NextRun("player");
        auto use = later->Use();
        Load(*later);
        // Waits for a reset or a new stamp to be written before the record is read back.
        later->Settle();
        auto stored = later->StoredJson("DailyQuestData");
        EXPECT_EQ(Q()->dataOnServer.CurrentPoint, c.reset ? 0 : 40);
        EXPECT_EQ(stored["CurrentPoint"], c.reset ? 0 : 40);
        // The stored flag was true, so it survives exactly when the day is kept.
        EXPECT_EQ(stored["GiftPackRewardClaimed"][0], !c.reset);
        const auto* kill = Q()->GetDailyQuestData("DailyQuest_KillEnemy");
        // The row exists after a reset too, since the list is rebuilt from the published quests.
        ASSERT_NE(kill, nullptr);
        EXPECT_EQ(kill->ProgressValue, c.reset ? 0 : 3);
        EXPECT_EQ(kill->IsClaimedReward, !c.reset);
        // A kept day also keeps its original stamp; only a reset or an unreadable stamp writes the
        // current server time.
        EXPECT_EQ(stored["LastSavedDay"], c.reset || c.restamped ? kToday : c.day);
        if (c.restamped) {
            EXPECT_TRUE(later->W().Log().HasPart("unreadable LastSavedDay \"14.03.2026\"; the quests are kept"));
        }
    }
}

TEST_F(DailyQuests, ReportsAddByNameUncappedAndEveryOneIsWritten) {
    auto use = s.Use();
    Load(s);
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 4);
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 3);
    // The table has no such quest. The report is still stored under its name, but no row is built
    // for it.
    Q()->IncreaseProgressDailyQuest("DailyQuest_Unknown", 2);
    s.Settle();
    // 4 + 3 = 7, although the requirement is 5.
    EXPECT_EQ(Q()->GetDailyQuestData("DailyQuest_KillEnemy")->ProgressValue, 7) << "not capped at the requirement";
    EXPECT_TRUE(Q()->HaveQuestCompleted());
    EXPECT_EQ(Q()->GetDailyQuestData("DailyQuest_Unknown"), nullptr) << "kept, not shown";
    auto stored = s.StoredJson("DailyQuestData");
    // The two published quests come first and the unknown one is appended after them.
    ASSERT_EQ(stored["ListQuest"].size(), 3u);
    EXPECT_EQ(stored["ListQuest"][2]["ID"], "DailyQuest_Unknown");

    // A report of 0 still writes the whole record (here carrying a change made in memory).
    Q()->dataOnServer.CurrentPoint = 9;
    Q()->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 0);
    s.Settle();
    EXPECT_EQ(s.StoredJson("DailyQuestData")["CurrentPoint"], 9);

    // The view's rewards are copies: changing them leaves the table alone.
    Q()->listDailyQuestData[0].ListReward[0].Quantity = 1;
    // A view that shared its rewards with the table would make this 1 and change what later claims
    // pay.
    EXPECT_EQ(Q()->GetDailyQuestBaseData("DailyQuest_KillEnemy")->ListReward[0].Quantity, 300);
}

TEST_F(DailyQuests, AClaimPaysOnceCountsTowardTheAchievementAndOpensTheGiftPackSlots) {
    auto use = s.Use();
    Load(s);
    const int gold = s.Gold();
    EXPECT_FALSE(Q()->ClaimQuest("DailyQuest_KillEnemy")) << "not complete";
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 5);
    EXPECT_TRUE(Q()->ClaimQuest("DailyQuest_KillEnemy"));
    // The claim mark is set at once, without waiting for the backend, so a second press in the
    // same moment is refused.
    EXPECT_FALSE(Q()->ClaimQuest("DailyQuest_KillEnemy")) << "a row shown before the claim cannot pay again";
    s.Settle();
    EXPECT_EQ(s.Gold(), gold + 300);
    // Two presses, but one reward shown.
    EXPECT_EQ(s.Congratulations().size(), 1u);
    EXPECT_EQ(AchievementDataController::Instance()->GetAchievementItemDataOnServer("Achievement_CompleteDailyQuest")->ProgressValue, 1);
    auto stored = s.StoredJson("DailyQuestData");
    EXPECT_EQ(stored["CurrentPoint"], 15);
    EXPECT_EQ(stored["ListQuest"][0]["IsClaimedReward"], true);
    EXPECT_EQ(stored["ListQuest"][0]["ProgressValue"], 5);
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 2);
    // 5 + 2, added to the same entry whose reward has already been paid.
    EXPECT_EQ(Q()->GetDailyQuestData("DailyQuest_KillEnemy")->ProgressValue, 7) << "progress goes on after the claim";

    // Slot thresholds 20/40/60/80: 15 points open none, 40 open two, each claimed once.
    EXPECT_FALSE(Q()->CanClaimGiftPack(0));
    Q()->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 1);
    ASSERT_TRUE(Q()->ClaimQuest("DailyQuest_CompleteMatch"));
    // 15 + 25. Reaching a threshold exactly is enough, so the slot at 40 opens as well.
    EXPECT_EQ(Q()->dataOnServer.CurrentPoint, 40);
    EXPECT_TRUE(Q()->CanClaimGiftPack(0));
    EXPECT_TRUE(Q()->CanClaimGiftPack(1));
    EXPECT_FALSE(Q()->CanClaimGiftPack(2));
    // Slots can be claimed in any order: the second is taken while the first is still waiting.
    EXPECT_TRUE(Q()->ClaimGiftPack(1));
    EXPECT_FALSE(Q()->ClaimGiftPack(1));
    // There are four slots, 0 to 3, so 4 and -1 are refused without touching the list.
    EXPECT_FALSE(Q()->ClaimGiftPack(4));
    EXPECT_FALSE(Q()->ClaimGiftPack(-1));
    s.Settle();
    EXPECT_EQ(s.StoredJson("DailyQuestData")["GiftPackRewardClaimed"], nlohmann::json::parse("[false,true,false,false]"));
}

TEST_F(DailyQuests, AClaimWhoseRecordWriteIsLostPaysOnceOverTwoRuns) {
    using platform::backend::Fault;
    struct Case {
        const char* operation;
        Fault fault;
    };
    // The record write refused, never reaching the service, or run with its answer lost.
    const Case cases[] = {
        {"UpdateUserData", Fault::Failing(platform::backend::ErrorCode::ServiceUnavailable, "down")},
        {"UpdateUserDataAndCurrency", Fault::Failing(platform::backend::ErrorCode::ServiceUnavailable, "down")},
        {"UpdateUserDataAndCurrency", Fault::DroppingReply()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.fault.kind == Fault::Kind::DropReply ? " (answer lost)" : " (refused)"));
        // Each case gets its own game, so no balance, record or fault carries over from the one
        // before.
        vtest::SignedInGame game;
        int before = 0;
        {
            auto use = game.Use();
            Load(game);
            Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 5);
            // Finishes the progress write before the fault is added; otherwise the fault could hit
            // that write instead of the claim's.
            game.Settle();
            before = game.Balances()["GO"];
            game.Client().AddFault(c.operation, c.fault);
            // The return value is not checked, because what counts is the state after both runs.
            Q()->ClaimQuest("DailyQuest_KillEnemy");
            game.Settle();
        }
        // The next run claims whatever the backend says is still to claim.
        auto later = game.NextRun("player");
        auto use = later->Use();
        Load(*later);
        // Tried in every case. If the first claim was stored and just its answer was lost, the
        // stored mark refuses this one; if nothing was stored, this one pays. Either way the
        // balance has risen by 300 once, not 0 or 600.
        Q()->ClaimQuest("DailyQuest_KillEnemy");
        later->Settle();
        EXPECT_EQ(later->Balances()["GO"], before + 300);
        EXPECT_EQ(later->StoredJson("DailyQuestData")["ListQuest"][0]["IsClaimedReward"], true);
    }
}

// The backend refuses the claim's request outright: the mark goes back in memory too, so a later
// save of the record cannot store it without the gold, and the quest can still be claimed.
TEST_F(DailyQuests, AClaimRefusedOutrightLeavesNoMarkForALaterSave) {
    auto use = s.Use();
    Load(s);
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 5);
    s.Settle();
    const int before = s.Balances()["GO"];
    const int points = Q()->dataOnServer.CurrentPoint;
    // Reads the stored record afresh on each call, so the same check works before and after the
    // later saves. A missing entry counts as not claimed.
    auto storedMark = [&] {
        const auto record = s.StoredJson("DailyQuestData");
        for (const auto& e : record["ListQuest"])
            if (e["ID"] == "DailyQuest_KillEnemy") return e["IsClaimedReward"].get<bool>();
        return false;
    };
    // Added after the progress has been stored, so the refusal meets the claim's own request.
    s.Client().AddFault("UpdateUserDataAndCurrency",
                        platform::backend::Fault::Failing(platform::backend::ErrorCode::AccessDenied, "refused"));
    // True means that the claim was accepted and sent. The refusal arrives while the game settles,
    // and the mark is taken back then.
    EXPECT_TRUE(Q()->ClaimQuest("DailyQuest_KillEnemy"));
    s.Settle();
    EXPECT_FALSE(Q()->GetDailyQuestDataOnServer("DailyQuest_KillEnemy")->IsClaimedReward);
    // The quest's 15 points are withdrawn together with the mark.
    EXPECT_EQ(Q()->dataOnServer.CurrentPoint, points);
    EXPECT_EQ(s.Gold(), before);
    // A later save of the record: more progress on another quest.
    Q()->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 1);
    s.Settle();
    // The save above wrote the whole record, so a mark left in memory would now be stored and
    // block the quest without having paid.
    EXPECT_FALSE(storedMark());
    EXPECT_EQ(s.Balances()["GO"], before);

    // The fault was used up by the first request, so this claim goes through.
    EXPECT_TRUE(Q()->ClaimQuest("DailyQuest_KillEnemy"));
    s.Settle();
    EXPECT_TRUE(storedMark());
    EXPECT_EQ(s.Balances()["GO"], before + 300);
}

TEST_F(DailyQuests, AQuestPublishedAfterTheResetIsClaimedOnceAndAShortSlotListIsMended) {
    auto use = s.Use();
    Load(s);
    // A quest with no player entry that is complete at once.
    Q()->baseData.ListQuest.push_back({"DailyQuest_PlayMiniGame", "Wheel", "Wheel", 10, 0, {}});
    // Rebuilds the rows from the changed table; the quest added above has no row until then.
    Q()->SetData();
    EXPECT_TRUE(Q()->ClaimQuest("DailyQuest_PlayMiniGame"));
    EXPECT_FALSE(Q()->ClaimQuest("DailyQuest_PlayMiniGame"));
    // The claim had to create the player's entry, since without one there would be nowhere to keep
    // the mark and the quest could pay again.
    EXPECT_TRUE(Q()->GetDailyQuestDataOnServer("DailyQuest_PlayMiniGame")->IsClaimedReward);
    // A stored list of fewer than four flags.
    Q()->dataOnServer.GiftPackRewardClaimed = {true};
    // 80 points reach all four thresholds, so from here on the flags alone decide what can be
    // claimed.
    Q()->dataOnServer.CurrentPoint = 80;
    // The one stored flag belongs to slot 0 and already says claimed.
    EXPECT_FALSE(Q()->CanClaimGiftPack(0));
    EXPECT_TRUE(Q()->ClaimGiftPack(3));
    // The claim filled the list up to four flags: the stored one is kept, the missing ones become
    // false, and slot 3 is then marked.
    EXPECT_EQ(Q()->dataOnServer.GiftPackRewardClaimed, (std::vector<bool>{true, false, false, true}));
}

TEST_F(DailyQuests, ASessionAcrossTheServersMidnightStartsTheNewDayAtTheNextReport) {
    auto use = s.Use();
    // One minute before midnight, so the first reports still belong to 14 March.
    Load(s, "03/14/2026 23:59:00");
    Q()->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 1);
    ASSERT_TRUE(Q()->ClaimQuest("DailyQuest_CompleteMatch"));
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 2);
    EXPECT_EQ(Q()->GetDailyQuestData("DailyQuest_KillEnemy")->ProgressValue, 2) << "same day: kept";

    // The online-time counter reads the server clock again after midnight.
    game::StatsDataController::Instance()->serverTime = vtest::At("03/15/2026 00:00:30");
    // The day is checked before the report is added: the old 2 is cleared first, which leaves 1
    // and not 3.
    Q()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 1);
    s.Settle();
    EXPECT_EQ(Q()->GetDailyQuestData("DailyQuest_KillEnemy")->ProgressValue, 1);
    EXPECT_FALSE(Q()->GetDailyQuestData("DailyQuest_CompleteMatch")->IsClaimedReward);
    auto stored = s.StoredJson("DailyQuestData");
    // The 25 points of yesterday's claim are gone too.
    EXPECT_EQ(stored["CurrentPoint"], 0);
    // The new day is stamped with the server time at which the report came in.
    EXPECT_EQ(stored["LastSavedDay"], "03/15/2026 00:00:30");
}

TEST_F(DailyQuests, ADamagedValueOfTheStoredRecordIsDroppedWithAWarningAndTheRestKept) {
    {
        auto use = s.Use();
        // ListQuest holds text where an array belongs, while the points and the day are well
        // formed, so one value alone is damaged.
        s.StoreRecord("DailyQuestData", R"({"ListQuest":"none","CurrentPoint":40,"LastSavedDay":")" +
                                            std::string(kToday) + "\"}");
    }
    auto later = s.NextRun("player");
    auto use = later->Use();
    // Loads the quests directly instead of through Load, so that the result of the load itself can
    // be checked.
    vtest::GameWorld::SetTitleData("DailyQuestBaseData", kQuests);
    // A damaged value must not fail the load; it completes with the default in its place.
    EXPECT_TRUE(later->Await([](auto ok, auto fail) { DailyQuestDataController::Instance()->GetAndSetData(ok, fail); }));
    EXPECT_TRUE(later->W().Log().HasPart(
        "DailyQuestDataController: DailyQuestData: ListQuest: expected an array, found string; dropped, the default is used"));
    // The list was lost already; a fresh day's list takes its place.
    EXPECT_EQ(Q()->dataOnServer.ListQuest.size(), 2u);
}
