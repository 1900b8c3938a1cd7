// The end of a battle match: the bonus card pick, the match-over screen with its grants and the
// doubled rewards, and the character that celebrates or sulks. Played on the embedded backend,
// with what was granted read back from it.
#include <gtest/gtest.h>

#include <regex>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/backend/FacebookController.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerAfterMatch.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/RandomBonusRewardItem.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/economy/ItemDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/GunDataController.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSdk.h"
#include "support/GameFixture.h"

using namespace game;
using GameMode = MatchController::GameMode;

namespace {

const char* kPath = "UIMatch/PickRandomBonusRewardDialog/Main/ListRandomBonusRewardItems/Card";

// One weighted table: every row equally likely, `counts` the numbers of rewards a draw may make.
std::string Draws(const std::string& counts, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string out = R"({"NumberOfRewards":)" + counts + R"(,"ListRewardDetail":[)";
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? "," : "") + std::string(R"({"RewardID":")") + rows[i].first + R"(","RatePick":)" +
               std::to_string(100 / rows.size()) + R"(,"Quantity":)" + rows[i].second + "}";
    return out + "]}";
}

std::string Bonus(int cards, int picks, const std::string& picked, const std::string& shown) {
    return R"({"TotalRewards":)" + std::to_string(cards) + R"(,"MaxRewardCanPick":)" + std::to_string(picks) +
           R"(,"RandomPickRewards":)" + picked + R"(,"RandomRemainingRewards":)" + shown + "}";
}

// The first JSON object anywhere in `j` whose "ID" is `id`.
const nlohmann::json* EntryWithID(const nlohmann::json& j, const std::string& id) {
    if (j.is_object()) {
        if (auto it = j.find("ID"); it != j.end() && it->is_string() && *it == id) return &j;
        for (const auto& [k, v] : j.items())
            if (const nlohmann::json* found = EntryWithID(v, id)) return found;
    } else if (j.is_array()) {
        for (const auto& v : j)
            if (const nlohmann::json* found = EntryWithID(v, id)) return found;
    }
    return nullptr;
}

const std::string kGoldPickGemShown = Bonus(5, 1, Draws("[1]", {{"Gold", "[10]"}}), Draws("[5]", {{"Gem", "[3]"}}));
// A pick that leaves the balances alone.
const std::string kFragsPick = Bonus(5, 1, Draws("[1]", {{"GunFrags_Gun_02", "[1]"}}), Draws("[5]", {{"Gem", "[3]"}}));

// One player's game on a backend of its own, with the match-end helpers; a table of cases makes
// one per case.
struct MatchEndGame {
    vtest::SignedInGame s;

    // The player loaded, a map without bots (MaxTime long enough that only the test ends the
    // match), and the own fighter standing on it.
    void Enter(const std::string& bonus, GameMode mode = GameMode::FreeKilling,
               const std::function<void()>& beforeTheMap = nullptr) {
        {
            auto use = s.Use();
            vtest::GameWorld::SetTitleData("MatchBaseData_2.0",
                                           R"({"listMap":[{"ID":"Map_City","Name":"City"}],"MaxTime":600,"MaxPlayers":10,
                "InitAIAmount":[0,1],"AllowInitAIDruringMatch":false,"ItemSpawnTime":[500,501],"EnergyRequire":0,
                "bonusRewardsInMatchOver":)" + bonus + "}");
            StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 10:00:00");
            s.LoadRewardOwners();
            s.Load([](auto ok, auto fail) { economy::EnergyDataController::Instance()->GetAndSetData(ok, fail); });
            s.Load([](auto ok, auto fail) { liveops::AchievementDataController::Instance()->GetAndSetData(ok, fail); });
            s.Load([](auto ok, auto fail) { liveops::DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
            s.Load([](auto ok, auto fail) { MatchDataController::Instance()->GetAndSetData(ok, fail); });
            s.Settle();
            if (beforeTheMap) beforeTheMap();
            MatchController::S().useAI = false;
            MatchController::S().currentGameMode = mode;
            s.tw->Scenes().Load("Map_City");
        }
        ASSERT_TRUE(s.tw.RunUntil([&] { return Match() && Match()->characterController; }, 300)) << "no own fighter";
        auto use = s.Use();
        Own()->data->Stats->Kills = 0;
    }
    MatchController* Match() { return MatchController::Instance(); }
    CharacterControllerInMatch* Own() { return Match()->characterController.Get(); }
    PickRandomBonusRewardDialog& Pick() { return *PickRandomBonusRewardDialog::Instance(); }
    MatchOverDialog& Results() { return *MatchOverDialog::Instance(); }
    std::vector<RandomBonusRewardItem*> Cards() { return Pick().Cards(); }

    CharacterControllerInMatch* Bot(int team, int kills) {
        engine::GameObject* go = s.tw->GetResources().Instantiate(MatchController::kBotOffline);
        auto* bot = go->GetComponent<CharacterControllerInMatch>();
        CharacterControllerInMatch::CharacterDataInMatch record;
        record.ID = "Bot_" + std::to_string(Match()->Players().size());
        record.Name = record.ID;
        record.Team = team;
        bot->SetOwnedData(record);
        bot->SetInfoByData();
        bot->data->Stats->Kills = kills;
        return bot;
    }
    // The clock's end, then the 1.7 s alert: the pick dialog is open.
    void EndMatch() {
        Match()->MatchOver();
        ASSERT_TRUE(s.tw.RunUntil([&] { return Pick().IsShown(); }, 120)) << "the bonus card pick never opened";
    }
    int Balance(const char* code) {
        auto b = s.Balances();
        return b.count(code) ? b.at(code) : 0;
    }
    // Every point of experience the stored character holds, levels included.
    int StoredTotalEXP() {
        const auto j = s.StoredJson("Character");
        auto* characters = character::CharacterDataController::Instance();
        int total = j.value("EXP", 0);
        for (int level = 1; level < j.value("Level", 1); ++level) total += characters->GetMaxEXPAtLevel(level);
        return total;
    }
    int StoredGunFrags(const std::string& gun) {
        for (const auto& row : s.StoredJson("Guns_2.0").value("ListGun", nlohmann::json::array()))
            if (row.value("GunID", "") == gun) return row.value("Frags", 0);
        return 0;
    }
    // The stored progress of a quest or achievement; -1 when the record has no entry for it.
    int StoredProgress(const std::string& key, const std::string& id) {
        const nlohmann::json stored = s.StoredJson(key);
        const nlohmann::json* e = EntryWithID(stored, id);
        return e && e->contains("ProgressValue") ? (*e)["ProgressValue"].get<int>() : -1;
    }
    std::string Text(const engine::Ref<engine::Text>& t) { return t.Get() ? t.Get()->GetText() : "<none>"; }
    bool TapCard(int i) { return s.ui.PressButton(kPath + std::to_string(i)); }
};

}  // namespace


// Picks are made by tapping the cards in turn: up to the allowed number, and not one more. The
// cards left are filled from the shown table and disabled, and nothing of them is granted.
TEST(MatchEnd, PicksUpToTheAllowedNumberAndNotOneMore) {
    struct Case {
        int cards, picks, granted;
    };
    // 4 cards and 3 picks allow the third pick; more picks than cards allow every card.
    const Case cases[] = {{5, 1, 1}, {4, 3, 3}, {3, 5, 3}, {5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cards) + " cards, " + std::to_string(c.picks) + " picks");
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(Bonus(c.cards, c.picks, Draws("[1]", {{"Gold", "[10]"}}),
                                              Draws("[" + std::to_string(c.cards) + "]", {{"Gem", "[3]"}}))));
        auto use = g.s.Use();
        const int gold = g.Balance("GO"), gems = g.Balance("GE");
        ASSERT_NO_FATAL_FAILURE(g.EndMatch());
        ASSERT_EQ(int(g.Cards().size()), c.cards);
        for (int i = 0; i < c.cards; ++i) ASSERT_TRUE(g.TapCard(i));
        g.s.Settle();
        ASSERT_FALSE(g.Pick().CountdownEnded()) << "the taps came within the count";
        EXPECT_EQ(int(g.Pick().listRewardOpenedByPlayer.size()), c.granted);
        EXPECT_EQ(g.Balance("GO"), gold + 10 * c.granted);
        EXPECT_EQ(g.Balance("GE"), gems) << "shown cards grant nothing";
        int open = 0, shown = 0;
        for (auto* card : g.Cards()) {
            open += card->isOpened;
            if (!card->isOpened && c.granted > 0) {
                EXPECT_FALSE(card->ButtonEnabled()) << "a card left after the last pick is disabled";
                shown += card->hasReward && card->rewardData.RewardID == "Gem";
            }
        }
        EXPECT_EQ(open, c.granted);
        if (c.granted > 0) {
            EXPECT_EQ(shown, c.cards - c.granted) << "every card left shows a reward";
        }
    }
}

// A pick grants what it shows: frags count 1 and a gemstone range becomes a gemstone in the bag,
// for every reward of the pick, not only the first; the shown cards get the same treatment.
TEST(MatchEnd, EveryRewardOfAPickIsAdjustedBeforeItIsGranted) {
    {
        SCOPED_TRACE("two frag rewards of 7");
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(Bonus(3, 1, Draws("[2]", {{"GunFrags_Gun_02", "[7]"}}),
                                              Draws("[3]", {{"GunFrags_Gun_03", "[9]"}}))));
        auto use = g.s.Use();
        const int before = g.StoredGunFrags("Gun_02"), other = g.StoredGunFrags("Gun_03");
        ASSERT_NO_FATAL_FAILURE(g.EndMatch());
        ASSERT_TRUE(g.TapCard(1));
        g.s.Settle();
        EXPECT_EQ(g.StoredGunFrags("Gun_02"), before + 2);
        EXPECT_EQ(g.StoredGunFrags("Gun_03"), other);
        auto cards = g.Cards();
        EXPECT_EQ(cards[1]->rewardData.RewardID, "GunFrags_Gun_02");
        EXPECT_EQ(cards[1]->rewardData.Quantity, 1);
        EXPECT_EQ(cards[0]->rewardData.Quantity, 1) << "a shown frag reward reads 1 too";
        EXPECT_EQ(g.s.Read(std::string(kPath) + "1/Title"), "Gun Frags");
    }
    {
        SCOPED_TRACE("a gemstone of level 2 to 4");
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(Bonus(2, 1, Draws("[1]", {{"Gemstone_Main_2_4", "[3]"}}),
                                              Draws("[2]", {{"Gold", "[5]"}}))));
        auto use = g.s.Use();
        ASSERT_NO_FATAL_FAILURE(g.EndMatch());
        ASSERT_TRUE(g.TapCard(0));
        g.s.Settle();
        const std::string id = g.Cards()[0]->rewardData.RewardID;
        EXPECT_TRUE(std::regex_match(id, std::regex("Gemstone_Main_[A-Za-z]+_[234]_-1"))) << id;
        EXPECT_EQ(g.Cards()[0]->rewardData.Quantity, 1);
        const auto bag = g.s.StoredJson("GemstoneData").value("ListGemstone", nlohmann::json::array());
        ASSERT_EQ(bag.size(), 1u) << bag.dump();
        EXPECT_EQ(bag[0].value("ID", ""), id);
        EXPECT_EQ(bag[0].value("Quantity", 0), 1);
    }
    // The same rule on its own: what matches nothing is left as drawn, a broken range is dropped.
    vtest::TestWorld tw;
    vtest::StartGame(tw.W());
    struct Case {
        std::string id;
        int quantity;
        std::string wantID;
        int wantQuantity;
    };
    const Case cases[] = {{"SecondWeaponFrags_Sword_01", 4, "SecondWeaponFrags_Sword_01", 1},
                          {"Gold", 40, "Gold", 40},
                          {"GemstoneChest_01", 1, "GemstoneChest_01", 1},
                          {"Gemstone_Main_Damage_3_-1", 2, "Gemstone_Main_Damage_3_-1", 2}};
    for (const Case& c : cases) {
        auto r = RandomBonusRewardItem::Adjust({c.id, c.quantity});
        ASSERT_TRUE(r) << c.id;
        EXPECT_EQ(r->RewardID, c.wantID);
        EXPECT_EQ(r->Quantity, c.wantQuantity) << c.id;
    }
    EXPECT_FALSE(RandomBonusRewardItem::Adjust({"Gemstone_Nothing_1_2", 1}));
    EXPECT_TRUE(tw.Log().HasPart("no gemstone for the bonus reward \"Gemstone_Nothing_1_2\""));
    EXPECT_EQ(RandomBonusRewardItem::TitleTerm("BuffItem_Exp"), "Buff Item");
    EXPECT_EQ(RandomBonusRewardItem::TitleTerm("Item_Bomb"), "Item");
    EXPECT_EQ(RandomBonusRewardItem::TitleTerm("GE"), "GE");
}

// Five seconds of real time from one second after the dialog opens; the missing pick is made at
// random at 0, every card turns 2 s later and Continue comes at 2.7 s. The results are granted at
// 0 whether or not Continue is pressed.
TEST(MatchEnd, TheCountdownCompletesThePicksAndBringsInTheResults) {
    MatchEndGame g;
    ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown));
    auto use = g.s.Use();
    const int gold = g.Balance("GO");
    ASSERT_NO_FATAL_FAILURE(g.EndMatch());
    auto& pick = g.Pick();
    EXPECT_EQ(g.Text(pick.txtTimeRemaining), "5");
    g.s.tw.StepSeconds(1.05f);
    EXPECT_EQ(g.Text(pick.txtTimeRemaining), "4");
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return pick.CountdownEnded(); }, 200));
    EXPECT_EQ(pick.listRewardOpenedByPlayer.size(), 1u);
    EXPECT_TRUE(g.Results().isSet) << "granted at the countdown's end";
    EXPECT_TRUE(g.Results().IsShown());
    int open = 0;
    for (auto* card : g.Cards()) open += card->isOpened;
    EXPECT_EQ(open, 1) << "the others turn 2 s later";
    g.s.tw.StepSeconds(2.1f);
    for (auto* card : g.Cards()) EXPECT_TRUE(card->isOpened);
    EXPECT_FALSE(pick.continueButton.Get()->ActiveSelf());
    g.s.tw.StepSeconds(0.7f);
    EXPECT_TRUE(pick.continueButton.Get()->ActiveSelf());
    g.s.Settle();
    // The random pick's 10 gold; a defeat without gold earned adds none of its own.
    EXPECT_EQ(g.Balance("GO"), gold + 10);

    ASSERT_TRUE(g.s.ui.PressButton("UIMatch/PickRandomBonusRewardDialog/Main/ContinueButton"));
    g.s.tw.StepSeconds(0.7f);
    EXPECT_FALSE(pick.IsShown());
    EXPECT_TRUE(g.Results().IsShown());
}

TEST(MatchEnd, AnOwnPickLeavesTheOthersFaceDownUntilZeroThenContinueComesSoon) {
    MatchEndGame g;
    ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown));
    auto use = g.s.Use();
    ASSERT_NO_FATAL_FAILURE(g.EndMatch());
    auto& pick = g.Pick();
    g.s.tw.StepSeconds(2.05f);  // 3 s left
    ASSERT_EQ(g.Text(pick.txtTimeRemaining), "3");
    ASSERT_TRUE(g.TapCard(2));
    EXPECT_TRUE(g.Cards()[2]->isOpened);
    EXPECT_FALSE(g.TapCard(9));
    ASSERT_TRUE(g.TapCard(3));
    EXPECT_FALSE(g.Cards()[3]->isOpened) << "a second tap after the last pick does nothing";
    EXPECT_EQ(pick.listRewardOpenedByPlayer.size(), 1u);
    EXPECT_FALSE(g.Results().isSet);
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return pick.CountdownEnded(); }, 200));
    for (auto* card : g.Cards()) EXPECT_TRUE(card->isOpened) << "turned at once";
    EXPECT_TRUE(g.Results().isSet);
    g.s.tw.StepSeconds(0.6f);
    EXPECT_FALSE(pick.continueButton.Get()->ActiveSelf());
    g.s.tw.StepSeconds(0.15f);
    EXPECT_TRUE(pick.continueButton.Get()->ActiveSelf());
}

// Victory needs a kill; free-for-all wins on a rewarded place (second only among 6 or more),
// a team match on more team kills (a tie loses). Gems follow, read back from the backend, and a
// victory is reported once to the quests and achievements.
TEST(MatchEnd, VictoryOrDefeatDecidesTheGemsAndTheReports) {
    struct Case {
        const char* what;
        GameMode mode;
        int ownKills;
        std::vector<std::pair<int, int>> bots;  // {same team as the player, kills}
        bool victory;
        int rank;
    };
    const Case cases[] = {
        {"no kill", GameMode::FreeKilling, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false, 0},
        {"first of 5", GameMode::FreeKilling, 3, {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, true, 1},
        {"second of 5", GameMode::FreeKilling, 2, {{0, 3}, {0, 0}, {0, 0}, {0, 0}}, false, 0},
        {"second of 6", GameMode::FreeKilling, 2, {{0, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, true, 2},
        // Second of three in the kill order: no rewarded place, whatever the teams do.
        {"team tie", GameMode::TeamDeathmatch, 2, {{1, 1}, {0, 3}}, false, 0},
        {"team ahead", GameMode::TeamDeathmatch, 2, {{1, 2}, {0, 3}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown, c.mode));
        auto use = g.s.Use();
        const int ownTeam = g.Own()->data->Team;
        int other = 100;
        for (const auto& [same, kills] : c.bots) {
            const int team = c.mode == GameMode::TeamDeathmatch ? (same ? ownTeam : 3 - ownTeam) : other++;
            g.Bot(team, kills);
        }
        g.Own()->data->Stats->Kills = c.ownKills;
        const int gems = g.Balance("GE");
        g.Match()->MatchOver();
        g.Results().Set();
        g.s.Settle();
        g.s.Settle();
        EXPECT_EQ(g.Results().isVictory, c.victory);
        EXPECT_EQ(g.Results().myRank, c.rank);
        EXPECT_EQ(g.Results().assignObjects.victoryTitleRoot.Get()->ActiveSelf(), c.victory);
        EXPECT_EQ(g.Results().assignObjects.loseTitleRoot.Get()->ActiveSelf(), !c.victory);
        EXPECT_EQ(g.Balance("GE"), gems + (c.victory ? 10 : 5));
        EXPECT_EQ(g.Text(g.Results().assignObjects.gemEarn), c.victory ? "10" : "5");
        EXPECT_EQ(g.StoredProgress("DailyQuestData", "DailyQuest_VictoryInMatch") > 0, c.victory);
        // The countdown's end does not grant a second time.
        ASSERT_TRUE(g.s.tw.RunUntil([&] { return g.Pick().CountdownEnded(); }, 300));
        g.s.Settle();
        EXPECT_EQ(g.Balance("GE"), gems + (c.victory ? 10 : 5));
        // Rows: every fighter once, then empty places up to half the room a column.
        size_t rows = 0;
        for (auto* root : {g.Results().assignObjects.listPlayerLeftRoot.Get(), g.Results().assignObjects.listPlayerRightRoot.Get()})
            rows += root->GetTransform().Children().size();
        EXPECT_EQ(rows, 10u);
    }
}

// EXP 55 and gold 43 with a first place of 20 % and VIP of 20 %: 66 then 79, 51 then 61. The
// screen shows what the backend then holds, and the next match starts from nothing earned.
TEST(MatchEnd, BonusesCompoundAndTheGrantIsWhatTheScreenShows) {
    {
        SCOPED_TRACE("first place and VIP");
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown));
        auto use = g.s.Use();
        for (int i = 0; i < 4; ++i) g.Bot(100 + i, 0);
        g.Own()->data->Stats->Kills = 1;
        MatchOverDialog::S().vipBonus = [] { return MatchOverDialog::VipBonus{true, 3, 20, 20}; };
        auto& earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
        earned.EXPEarned = 55;
        earned.GoldEarned = 43;
        const int gold = g.Balance("GO"), gems = g.Balance("GE"), exp = g.StoredTotalEXP();
        g.Match()->MatchOver();
        g.Results().Set();
        g.s.Settle();
        const auto& a = g.Results().assignObjects;
        EXPECT_EQ(g.Text(a.expEarn), "79");
        EXPECT_EQ(g.Text(a.goldEarn), "61");
        EXPECT_EQ(g.Text(a.expRankValueBonus), "+20%");
        EXPECT_EQ(g.Text(a.vipValueGoldBonus), "20%");
        EXPECT_EQ(g.Text(a.vipIndexGoldBonus), "VIP 3");
        EXPECT_FALSE(a.expItemBonus.Get()->ActiveSelf());
        EXPECT_TRUE(a.rankRoot.Get()->ActiveSelf());
        EXPECT_EQ(g.Balance("GO"), gold + 61);
        EXPECT_EQ(g.Balance("GE"), gems + 10);
        EXPECT_EQ(g.StoredTotalEXP(), exp + 79);
        EXPECT_EQ(earned.EXPEarned, 0);
        EXPECT_EQ(earned.GoldEarned, 0);
    }
    {
        // A battle match shows the buff's 20 % (also when the start spent its last unit) and pays
        // the unbuffed amount: only a zombie level adds it.
        SCOPED_TRACE("the last unit of an experience buff, no place");
        MatchEndGame g;
        ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown, GameMode::FreeKilling, [] {
            auto* items = economy::ItemDataController::Instance();
            economy::ItemDataController::BuffItemDataOnServer buff;
            buff.ID = "BuffItem_Exp";
            buff.Quantity = 1;
            buff.IsUsing = true;
            items->dataOnServer.listBuffItem.push_back(buff);
            items->SetData();
        }));
        auto use = g.s.Use();
        g.s.Settle();
        ASSERT_TRUE(economy::ItemDataController::Instance()->listBuffItemUsing->empty()) << "spent at the start";
        MatchOverDialog::S().vipBonus = nullptr;
        rewards::RewardDataController::Instance()->currentRewardInMatch.EXPEarned = 100;
        const int exp = g.StoredTotalEXP(), gold = g.Balance("GO");
        g.Results().Set();
        g.s.Settle();
        EXPECT_EQ(g.Text(g.Results().assignObjects.expItemValueBonus), "+20%");
        EXPECT_TRUE(g.Results().assignObjects.expItemBonus.Get()->ActiveSelf()) << "shown";
        EXPECT_EQ(g.Text(g.Results().assignObjects.expEarn), "100");
        EXPECT_FALSE(g.Results().assignObjects.goldBonusRoot.Get()->ActiveSelf()) << "no gold earned";
        EXPECT_EQ(g.StoredTotalEXP(), exp + 100);
        EXPECT_EQ(g.Balance("GO"), gold);
    }
    EXPECT_EQ(MatchOverDialog::AddPercent(55, 20), 66);
    EXPECT_EQ(MatchOverDialog::AddPercent(43, 20), 51);
    EXPECT_EQ(MatchOverDialog::AddPercent(9, 10), 9) << "a bonus under 1 adds nothing";
}

// The doubling pays once: a failed video shows the alert and grants nothing, a video that
// reports twice, or a press after it, adds nothing more. The bar keeps the first grant's target.
TEST(MatchEnd, TheDoubledRewardsAreGrantedOnceWhateverTheVideoDoes) {
    MatchEndGame g;
    ASSERT_NO_FATAL_FAILURE(g.Enter(kFragsPick));
    auto use = g.s.Use();
    for (int i = 0; i < 4; ++i) g.Bot(100 + i, 0);
    g.Own()->data->Stats->Kills = 2;
    MatchOverDialog::S().vipBonus = nullptr;
    int videos = 0;
    bool pays = false;
    liveops::MiniGamePanel::S().showRewardedVideo = [&](std::function<void()> watched, std::function<void()> notWatched) {
        ++videos;
        if (!pays) return notWatched();
        watched();
        watched();  // an ads service that reports twice
    };
    auto& earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
    earned.EXPEarned = 30;
    earned.GoldEarned = 50;
    const int gold = g.Balance("GO"), gems = g.Balance("GE"), exp = g.StoredTotalEXP();
    g.Match()->MatchOver();
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return g.Results().isSet; }, 300));
    g.Pick().Continue();
    auto& results = g.Results();
    const auto& a = results.assignObjects;
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return a.x2RewardsButton.Get()->ActiveSelf(); }, 200)) << "x2 after 3.5 s";
    g.s.Settle();
    const int goldOnce = g.Balance("GO") - gold, gemsOnce = g.Balance("GE") - gems, expOnce = g.StoredTotalEXP() - exp;
    ASSERT_EQ(goldOnce, 60);  // first of 5: +20 %
    ASSERT_EQ(gemsOnce, 10);
    ASSERT_EQ(expOnce, 36);
    const int targetLevel = results.newLevel, targetEXP = results.remainingEXP;

    const std::string x2 = "UIMatch/MatchOverDialog/Main/Results/X2RewardsButton";
    ASSERT_TRUE(g.s.ui.PressButton(x2));
    g.s.Settle();
    EXPECT_EQ(videos, 1);
    EXPECT_TRUE(g.s.tw.Log().HasPart("Watch video failed!") || !g.s.DialogNames().empty());
    EXPECT_EQ(g.Balance("GO") - gold, goldOnce) << "a failed video grants nothing";
    EXPECT_TRUE(a.x2RewardsButton.Get()->ActiveSelf()) << "the button stays for another try";
    DialogController::CloseConfirmAlertDialog();
    g.s.Settle();

    pays = true;
    ASSERT_TRUE(g.s.ui.PressButton(x2));
    results.x2RewardsButtonOnClick();  // a press after the doubling
    g.s.Settle();
    EXPECT_EQ(videos, 2);
    EXPECT_EQ(g.Balance("GO") - gold, 2 * goldOnce);
    EXPECT_EQ(g.Balance("GE") - gems, 2 * gemsOnce);
    EXPECT_EQ(g.StoredTotalEXP() - exp, 2 * expOnce);
    // Each amount's burst plays from its start as the amounts double.
    for (const auto* effect : {&a.rewardEffects.gold, &a.rewardEffects.gem, &a.rewardEffects.exp}) {
        ASSERT_TRUE(effect->Get());
        EXPECT_TRUE(effect->Get()->GetGameObject().ActiveSelf());
        EXPECT_TRUE(effect->Get()->IsPlaying(MatchOverDialog::kRewardEffectClip));
    }
    EXPECT_EQ(g.Text(a.goldEarn), "120");
    EXPECT_EQ(g.Text(a.gemEarn), "20");
    EXPECT_EQ(g.Text(a.expEarn), "72");
    EXPECT_FALSE(a.x2RewardsButton.Get()->ActiveSelf());
    EXPECT_EQ(results.newLevel, targetLevel);
    EXPECT_EQ(results.remainingEXP, targetEXP);
    // The bar starts 0.8 s later and leads to the way on.
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return results.ButtonsShown() || !g.s.Congratulations().empty(); }, 400));
}

// A gain of two levels: the bar wraps once per level with its sound, stops within the new
// level, the level-up congratulation shows once, and then the buttons lead back to the menu.
TEST(MatchEnd, TheBarRunsThroughLevelUpsThenTheMenuButtonGoesHome) {
    MatchEndGame g;
    ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown));
    auto use = g.s.Use();
    auto* characters = character::CharacterDataController::Instance();
    const int level = characters->currentCharacterData.Level;
    const int need = characters->GetMaxEXPAtLevel(level) - characters->currentCharacterData.CurrentEXP +
                     characters->GetMaxEXPAtLevel(level + 1) + 3;
    rewards::RewardDataController::Instance()->currentRewardInMatch.EXPEarned = float(need);
    g.Results().Set();
    g.Results().Show();
    EXPECT_EQ(g.Results().newLevel, level + 2);
    EXPECT_EQ(g.Results().remainingEXP, 3);
    EXPECT_EQ(g.s.StoredJson("Character").value("Level", 0), level + 2);
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return g.Results().assignObjects.continueButton.Get()->ActiveSelf(); }, 200));
    auto sounds = [&] {
        const auto all = g.s.GameSounds();
        return std::count(all.begin(), all.end(), "snd_getReward");
    };
    const auto before = sounds();
    ASSERT_TRUE(g.s.ui.PressButton("UIMatch/MatchOverDialog/Main/Results/ContinueButton"));
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return !g.s.Congratulations().empty(); }, 30 * 20)) << "no level-up";
    EXPECT_EQ(sounds() - before, 2);
    EXPECT_EQ(g.Text(g.Results().assignObjects.level), std::to_string(level + 2));
    EXPECT_LT(g.Results().assignObjects.expBar.Get()->FillAmount(), 0.5f);
    EXPECT_FALSE(g.Results().ButtonsShown()) << "the buttons wait for the congratulation";
    g.s.tw.StepSeconds(1);
    ASSERT_EQ(g.s.Congratulations().size(), 1u);
    g.s.Congratulations().front()->Close();
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return g.Results().ButtonsShown(); }, 120));
    EXPECT_EQ(g.s.Congratulations().size(), 0u);
    // Quick Match brings the battle dialog over the results; closed again, Menu goes home.
    ASSERT_TRUE(g.s.ui.PressButton("UIMatch/MatchOverDialog/Main/Results/Buttons/QuickMatchButton"));
    g.s.tw.StepSeconds(0.5f);
    const auto dialogs = g.s.DialogNames();
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "GoToBattleDialog"), dialogs.end());
    DialogController::CloseAllDialogs();
    g.s.tw.StepSeconds(0.5f);
    ASSERT_TRUE(g.s.ui.PressButton("UIMatch/MatchOverDialog/Main/Results/Buttons/MenuButton"));
    ASSERT_TRUE(g.s.tw.RunUntil([&] { return g.s.tw->Scenes().ActiveName() == "Menu"; }, 300)) << "never home";
}

// The share button posts the game to the player's social feed, from the results screen as it is.
TEST(MatchEnd, TheShareButtonPostsTheGameToTheFeed) {
    MatchEndGame g;
    auto network = std::make_shared<platform::social::SocialNetwork>();
    {
        auto use = g.s.Use();
        g.s.tw->Service<platform::social::SocialSdk>().UseNetwork(network);
        Master::Instance()->gameInfo.shareAppflyerLink = "https://vexmora.example/install";
    }
    ASSERT_NO_FATAL_FAILURE(g.Enter(kFragsPick));
    auto use = g.s.Use();
    ASSERT_TRUE(g.s.tw.RunUntil([] { return FacebookController::Instance()->IsInitialized(); }, 30));
    g.Results().Set();
    g.Results().Show();
    ASSERT_TRUE(g.s.ui.PressButton("UIMatch/MatchOverDialog/Main/Results/ShareButton"));
    g.s.tw.StepSeconds(1);
    const auto shared = network->Shared();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].kind, "feed");
    EXPECT_EQ(shared[0].fields.value("link", ""), "https://vexmora.example/install");
}

// The rating prompt never divides by a count of 0; with a count of 1 it asks after a match.
TEST(MatchEnd, TheRatingPromptAsksOnlyOnAWholeMultiple) {
    MatchEndGame g;
    ASSERT_NO_FATAL_FAILURE(g.Enter(kGoldPickGemShown));
    auto use = g.s.Use();
    auto& every = Master::Instance()->gameInfo.timesLevelCompleteToShowRatingDialog;
    every = 0;
    g.Results().CheckRating();
    g.s.tw.StepSeconds(1);
    EXPECT_EQ(g.s.ui.Find("DialogRoot/RateGameDialog"), nullptr);
    every = 1;
    g.Results().CheckRating();
    g.s.tw.StepSeconds(1);
    EXPECT_NE(g.s.ui.Find("DialogRoot/RateGameDialog"), nullptr);
}

// The character of the results screen: the model of the displayed skin, in its win or lose pose.
TEST(MatchEnd, TheAfterMatchCharacterStrikesTheWinOrLosePoseOfItsSkin) {
    struct Case {
        const char* stored;
        const char* firstCharacter;
        bool victory;
        const char* model;
        const char* state;
    };
    const Case cases[] = {
        {"CharacterSkin_03", "CharacterSkin_01", true, "WinLose_CharacterSkin_03", "Win_CharacterSkin_03"},
        {"CharacterSkin_03", "CharacterSkin_01", false, "WinLose_CharacterSkin_03", "Lose_CharacterSkin_03"},
        // A player whose first look was the second sees the first two swapped.
        {"CharacterSkin_01", "CharacterSkin_02", true, "WinLose_CharacterSkin_02", "Win_CharacterSkin_02"},
    };
    vtest::SignedInGame s;
    auto use = s.Use();
    s.LoadRewardOwners();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        character::CharacterDataController::Instance()->currentCharacterData.CharacterSkinID = c.stored;
        character::CharacterSkinDataController::Instance()->dataOnServer.FirstCharacterID = c.firstCharacter;
        engine::GameObject* anchor = s.tw->CreateObject("Anchor");
        auto* after = anchor->AddComponent<CharacterControllerAfterMatch>();
        after->Set(c.victory);
        s.tw.Step();
        ASSERT_EQ(anchor->GetTransform().Children().size(), 1u);
        engine::GameObject& model = anchor->GetTransform().Children().front()->GetGameObject();
        EXPECT_EQ(model.Name(), std::string(c.model) + "(Clone)");
        auto* animator = model.GetComponentInChildren<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).name, c.state);
        s.tw->DestroyImmediate(anchor);
    }
    // A skin the catalogue does not know shows no character.
    character::CharacterDataController::Instance()->currentCharacterData.CharacterSkinID = "CharacterSkin_99";
    engine::GameObject* anchor = s.tw->CreateObject("Anchor");
    anchor->AddComponent<CharacterControllerAfterMatch>()->Set(true);
    EXPECT_TRUE(anchor->GetTransform().Children().empty());
}
