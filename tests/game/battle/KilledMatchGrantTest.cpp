// Match-end grants in a game process killed at random moments: what the backend keeps after
// each kill is a whole number of grants, the same number of each part (gold, gems, experience).
#include <random>

#include "game/battle/MatchOverDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include <nlohmann/json.hpp>

#include "game/backend/PlayFabManager.h"
#include "support/GameFixture.h"
#include "support/KilledChild.h"

namespace {

using game::character::CharacterDataController;

// The sizes turn totals into a count: gold divided by kGold is the number of whole grants, and
// gems and experience are checked against that count. 21 gold must come with 3 gems and 9
// experience.
constexpr int kGold = 7, kGems = 1, kExp = 3;

struct Kept {
    int gold = 0, gems = 0, exp = 0;
};

// The backend's balances and the experience its character record holds, all levels counted
// (`need[level]`: the experience of that level).
Kept Read(platform::backend::BackendService& service, const std::string& customId, const std::vector<int>& need) {
    // A refused login records a failure and returns zeros; a missing character record returns with
    // the balances filled in and the experience at 0. The session ticket of the login is what the
    // inventory and data reads are made with.
    Kept k;
    auto who = service.LoginWithCustomID(service.Settings().titleId, customId, false);
    EXPECT_TRUE(who) << who.Err().Report();
    if (!who) return k;
    const std::string& t = who.Value().sessionTicket;
    auto balances = service.GetUserInventory(t).Value().virtualCurrency;
    k.gold = balances["GO"];
    k.gems = balances["GE"];
    auto data = service.GetUserData(t, "", {"Character"});
    EXPECT_TRUE(data) << "no character record";
    if (!data) return k;
    auto record = nlohmann::json::parse(data.Value().at("Character").value);
    const int level = record["Level"].get<int>();
    // EXP is the progress inside the current level, so the levels already passed are added back:
    // at level 3 the total is need[1] + need[2] + EXP. Without this a grant that crosses a level
    // would look like a loss.
    for (int l = 1; l < level && l < int(need.size()); ++l) k.exp += need[size_t(l)];
    k.exp += record["EXP"].get<int>();
    return k;
}

class KilledGrant : public vtest::GameFixture {};

// A grant the backend refuses outright takes the experience back in memory too: a later save of
// the character record then stores none of it.
TEST_F(KilledGrant, AMatchEndGrantRefusedOutrightLeavesNoExperienceForALaterSave) {
    auto g = Start();
    g->LoadRewardOwners();
    g->Settle();
    auto use = g->Use();
    auto* characters = CharacterDataController::Instance();
    // A copy, not a reference, because the grant below may change dataOnServer in place.
    const auto before = characters->dataOnServer;
    const auto balances = g->Balances();
    g->Client().AddFault("UpdateUserDataAndCurrency",
                         platform::backend::Fault::Failing(platform::backend::ErrorCode::AccessDenied, "refused"));
    game::MatchOverDialog::Grant(kGold, kGems, kExp, characters->currentCharacterData.Level);
    g->Settle();
    EXPECT_EQ(characters->dataOnServer.EXP, before.EXP);
    EXPECT_EQ(characters->dataOnServer.Level, before.Level);
    EXPECT_EQ(characters->dataOnServer.Points, before.Points);
    characters->SaveDataOnServer();
    g->Settle();
    const auto stored = g->StoredJson(CharacterDataController::KEYDATAONSERVER);
    EXPECT_EQ(stored["EXP"], before.EXP);
    EXPECT_EQ(stored["Level"], before.Level);
    EXPECT_EQ(g->Balances(), balances);

    // The same grant with no fault waiting must go through. EXP is only asked to differ, since a
    // grant that crosses a level does not leave it at the old value plus 3.
    game::MatchOverDialog::Grant(kGold, kGems, kExp, characters->currentCharacterData.Level);
    g->Settle();
    EXPECT_EQ(g->Balances()["GO"], balances.at("GO") + kGold);
    EXPECT_NE(g->StoredJson(CharacterDataController::KEYDATAONSERVER)["EXP"], before.EXP);
}

TEST_F(KilledGrant, AMatchEndGrantKilledAtAnyMomentLandsWholeOrNotAtAll) {
    std::string customId;
    std::vector<int> need;
    {
        // The game has to be gone before Read and the reset below, so whatever is needed later is
        // copied out of this scope: the player's ID and the experience table.
        auto g = Start();
        g->LoadRewardOwners();
        g->Settle();
        auto use = g->Use();
        customId = "device-1" + game::PlayFabManager::Instance()->customeIDPlus;
        auto* characters = CharacterDataController::Instance();
        // Filled from level 0 so that the index in `need` is the level itself.
        for (int level = 0; level <= characters->baseData.MaxLevel + 1; ++level)
            need.push_back(characters->GetMaxEXPAtLevel(level));
    }
    const Kept start = Read(*service, customId, need);
    service.reset();  // the child process opens the file; one process holds it at a time

    // The fixed seed repeats the same delays in each run, though where a kill lands among the
    // grants still depends on the machine's timing.
    std::mt19937 random(63);
    int grants = 0;
    for (int kill = 0; kill < 20; ++kill) {
        // Microseconds, so a kill comes up to 30 ms in.
        const int delay = std::uniform_int_distribution<int>(0, 30000)(random);
        const bool reached = vtest::RunAndKill(
            [this](const std::function<void()>& ready) {
                Reopen();
                auto g = Start();
                g->LoadRewardOwners();
                auto use = g->Use();
                auto* gateway = game::PlayFabManager::Instance();
                // Signalled after loading, so that the kills aim at the granting and not at the
                // start-up.
                ready();
                // Nothing but the kill ends this loop. Each grant gets up to 60 steps for its
                // writes to finish before the next one is made.
                for (;;) {
                    game::MatchOverDialog::Grant(kGold, kGems, kExp, CharacterDataController::Instance()->currentCharacterData.Level);
                    for (int frame = 0; frame < 60 && gateway->PendingWrites() > 0; ++frame) g->tw.Step();
                }
            },
            delay);
        ASSERT_TRUE(reached) << "kill " << kill << ": the child never began granting";
        Reopen();
        {
            const Kept now = Read(*service, customId, need);
            // The balances carry over from one kill to the next, so the differences are taken from
            // the very first reading and cover all the children so far.
            const int gold = now.gold - start.gold, gems = now.gems - start.gems, exp = now.exp - start.exp;
            ASSERT_EQ(gold % kGold, 0) << "kill " << kill;
            grants = gold / kGold;
            ASSERT_EQ(gems, grants * kGems) << "kill " << kill << " after " << delay << " us: " << grants
                                            << " grants of gold, " << gems << " gems";
            ASSERT_EQ(exp, grants * kExp) << "kill " << kill << " after " << delay << " us: " << grants
                                          << " grants of gold, " << exp << " experience";
        }
        // Released again so that the next child can open the file.
        service.reset();
    }
    // After the last kill this is the total of all the children; 0 would mean that the checks
    // above compared nothing but zeros.
    EXPECT_GT(grants, 0) << "the kills did not fall among grants";
}

}  // namespace
