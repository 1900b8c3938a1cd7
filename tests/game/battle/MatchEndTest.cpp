// The end of a battle match: the bonus card pick, the match-over screen with its grants and the
// doubled rewards, and the character that celebrates or sulks. Played on the embedded backend,
// with what was granted read back from it.
#include <gtest/gtest.h>

#include <regex>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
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
#include "game/economy/ItemDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/GunDataController.h"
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

const std::string kGoldPickGemShown = Bonus(5, 1, Draws("[1]", {{"Gold", "[10]"}}), Draws("[5]", {{"Gem", "[3]"}}));

// One player's game on a backend of its own, with the match-end helpers; a table of cases makes
// one per case.
struct MatchEndGame {
    vtest::SignedInGame s;

    // The player loaded, a map without bots (MaxTime long enough that only the test ends the
    // match), and the own fighter standing on it.
    void Enter(const std::string& bonus, GameMode mode = GameMode::FreeKilling) {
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
    int StoredQuest(const std::string& key, const std::string& id) {
        const auto j = s.StoredJson(key);
        for (const auto& [k, v] : j.items())
            if (v.is_array())
                for (const auto& e : v)
                    if (e.is_object() && e.value("ID", "") == id) return e.value("CurrentProgress", e.value("Progress", 0));
        return 0;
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
