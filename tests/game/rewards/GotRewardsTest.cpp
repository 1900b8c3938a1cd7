// Granting: each reward reaches its owner, and every owner's record is read back from the
// backend; then the congratulation, the level-up and the gift packs follow in order.
#include "RewardTables.h"

namespace rewardtest {
namespace {

using game::rewards::CongratulationDialog;

// The test framework builds a new fixture for each test, so the expected quantities start from a
// new player's records.
struct GrantTest : ::testing::Test {
    RewardWorld g;
};

TEST_F(GrantTest, AMixedListReachesEveryOwnerAndEveryRecordIsStored) {
    // The list is a named variable because GotRewards writes back into it: the boxes at indices 7
    // and 10 and the chest at 13 are overwritten with what they gave. The last two rows, an empty
    // ID and an unknown one, must not stop the others from being granted.
    RewardList list = {{"Gold", 100},
                       {"Gem", 7},
                       {"BuffItem_Gold", 2},
                       {"Item_Bomb", 3},
                       {"MiniGameTicket", 4},
                       {"EXP", 30},
                       {"CharacterSkin_03", 1},
                       {"GunFragsBoxID_01", 1},
                       {"GunFrags_Gun_04", 5},
                       {"Gun_04", 1},
                       {"SecondWeaponFragsBoxID_01", 1},
                       {"Sword_02", 1},
                       {"Gemstone_Main_Damage_2_-1", 3},
                       {"GemstoneChest_01", 2},
                       {"", 5},
                       {"Nothing", 1}};
    g.rewards->GotRewards(list, false);
    g.Settle();

    EXPECT_EQ(list[7], (RewardData{"GunFrags_Gun_03", 7})) << "the box is replaced by what it yielded";
    EXPECT_EQ(list[10], (RewardData{"SecondWeaponFrags_Axe_02", 4}));
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. The rest of the gemstone's ID is left open.
    EXPECT_EQ(list[13].RewardID.rfind("Gemstone_ExtraBase_", 0), 0u) << "a chest in a fixed list is opened too";

    // The 100 Gold and 7 Gem of the list come back from the backend under the codes GO and GE.
    auto balances = g.Balances();
    EXPECT_EQ(balances["GO"], 100);
    EXPECT_EQ(balances["GE"], 7);

    auto items = g.StoredJson("Items");
    EXPECT_EQ(items["listBuffItem"][0]["ID"], "BuffItem_Gold");
    EXPECT_EQ(items["listBuffItem"][0]["Quantity"], 2);
    EXPECT_EQ(items["listItem"][0]["ID"], "Item_Bomb");
    EXPECT_EQ(items["listItem"][0]["Quantity"], 3);

    EXPECT_EQ(g.StoredJson("MiniGamesData")["MiniGameTickets"], 4) << "tickets are saved at once";
    auto character = g.StoredJson("Character");
    // 30 EXP is too little for a level, so the character stays at 1. The follow-up tests use 130
    // to reach level 2.
    EXPECT_EQ(character["EXP"], 30);
    EXPECT_EQ(character["Level"], 1);

    auto skins = g.StoredJson("CharacterSkins")["ListCharacterSkin"];
    // A new player already holds one skin, so the granted one is the second entry.
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[1]["CharacterSkinID"], "CharacterSkin_03");

    // The whole record is kept in a variable because the loop below walks a reference into it.
    // Looping straight over StoredJson(...)["ListGun"] would leave that reference pointing into a
    // destroyed temporary.
    const auto gunRecord = g.StoredJson("Guns_2.0");
    // Rows are looked up by ID, so the checks do not depend on the order in which the controller
    // stores its guns.
    std::map<std::string, nlohmann::json> guns;
    for (const auto& row : gunRecord["ListGun"]) guns[row["GunID"].get<std::string>()] = row;
    // Frags alone do not unlock a weapon. Gun_03 has the 7 from the box and stays locked, while
    // Gun_04 has its 5 frags and is unlocked by the separate Gun_04 reward.
    EXPECT_EQ(guns["Gun_03"]["Frags"], 7);
    EXPECT_EQ(guns["Gun_03"]["IsUnlocked"], false);
    EXPECT_EQ(guns["Gun_04"]["Frags"], 5);
    EXPECT_EQ(guns["Gun_04"]["IsUnlocked"], true);
    const auto swordRecord = g.StoredJson("SecondWeapons_2.0");
    std::map<std::string, nlohmann::json> swords;
    for (const auto& row : swordRecord["ListSecondWeapon"]) swords[row["SecondWeaponID"].get<std::string>()] = row;
    EXPECT_EQ(swords["Axe_02"]["Frags"], 4);
    EXPECT_EQ(swords["Sword_02"]["IsUnlocked"], true);

    auto gems = g.StoredJson("GemstoneData")["ListGemstone"];
    // One entry is the gemstone granted by name, the other came out of the chest.
    ASSERT_EQ(gems.size(), 2u);
    EXPECT_EQ(gems[0]["ID"], "Gemstone_Main_Damage_2_-1");
    // The ID is taken apart from its end: -1 is the slot, 2 the level, and what remains,
    // Gemstone_Main_Damage, is the base ID.
    EXPECT_EQ(gems[0]["BaseID"], "Gemstone_Main_Damage");
    EXPECT_EQ(gems[0]["Level"], 2);
    EXPECT_EQ(gems[0]["Slot"], -1);
    EXPECT_EQ(gems[0]["Quantity"], 3) << "the granted quantity, not one";
    EXPECT_EQ(gems[1]["Quantity"], 1);

    // Granting a held gemstone again raises its stack.
    g.rewards->GotRewards({{"Gemstone_Main_Damage_2_-1", 2}}, false);
    g.Settle();
    // 3 held and 2 more make 5 in the same entry, because a gemstone with an equal ID is stacked
    // and not listed twice.
    EXPECT_EQ(g.StoredJson("GemstoneData")["ListGemstone"][0]["Quantity"], 5);
}

TEST_F(GrantTest, IdentifiersOfTooFewPartsAreRefusedByTheirOwners) {
    // The first ID names no weapon, the second lacks its level and slot, and the third has all its
    // parts but a level that is no number.
    g.rewards->GotRewards({{"GunFrags", 3}, {"Gemstone_Main", 1}, {"Gemstone_Main_Damage_x_-1", 1}}, false);
    g.Settle();
    // A null here means that no gemstone record was written at all, not even an empty one.
    EXPECT_TRUE(g.StoredJson("GemstoneData").is_null());
    EXPECT_EQ(g.StoredJson("Guns_2.0")["ListGun"].size(), 2u) << "the new player's two guns only";
    EXPECT_TRUE(g.W().Log().HasPart("frags of no weapon: GunFrags"));
    EXPECT_TRUE(g.W().Log().HasPart("not a gemstone identifier: Gemstone_Main"));
}

}  // namespace
}  // namespace rewardtest

namespace rewardtest {
namespace {

TEST(MatchRewardTest, KillsPayByTheLevelGapWithTheirCapsAndTheRunningRecordAddsUp) {
    vtest::TestWorld w;
    auto* r = RewardDataController::Instance();
    struct Case {
        int killer, victim;
        float exp;
        int gold;
    };
    // A kill pays 10 EXP and 20 gold, plus 1 and 2 for each level the victim is above the killer.
    // Level 5 killing level 8 gets 10 + 3 and 20 + 6. A gap of 27 is capped at 10 and 20 extra,
    // and a weaker or equal victim takes nothing off the base.
    for (const auto& c : std::vector<Case>{{5, 8, 13, 26}, {3, 30, 20, 40}, {8, 5, 10, 20}, {4, 4, 10, 20}}) {
        EXPECT_EQ(r->GetEXPKilledEnemy(c.killer, c.victim), c.exp) << c.killer << " kills " << c.victim;
        EXPECT_EQ(r->GetGoldKilledEnemy(c.killer, c.victim), c.gold) << c.killer << " kills " << c.victim;
    }
    EXPECT_EQ(r->GetEXPKilledZombie(20, 3), 10.0f) << "the default cap bounds the whole amount";
    // With the rate and the cap both raised, the same call gives 26 where the default cap held it
    // at 10.
    r->baseData.rewardInZombieMatch.EXPChangingPerKillPerDiffLevel = 10;
    r->baseData.rewardInZombieMatch.MaxEXPChangingPerKillPerDiffLevel = 100;
    EXPECT_EQ(r->GetEXPKilledZombie(20, 3), 26.0f);
    // A zero second argument pays nothing at all, whatever the rate and the cap.
    EXPECT_EQ(r->GetEXPKilledZombie(20, 0), 0.0f);

    r->EarnGold(13);
    r->EarnGold(7);
    r->EarnEXP(2.5f);
    // The amounts add up over calls, 13 + 7 = 20, until ResetRewardInMatch puts both totals back
    // to zero.
    EXPECT_EQ(r->currentRewardInMatch.GoldEarned, 20.0f);
    EXPECT_EQ(r->currentRewardInMatch.EXPEarned, 2.5f);
    r->ResetRewardInMatch();
    EXPECT_EQ(r->currentRewardInMatch.GoldEarned, 0.0f);
    EXPECT_EQ(r->currentRewardInMatch.EXPEarned, 0.0f);
}

}  // namespace
}  // namespace rewardtest

namespace rewardtest {
namespace {

TEST(StartedControllersTest, NothingIsSavedBeforeTheStoredRecordIsReadAndAMissingCatalogueFails) {
    vtest::SignedInGame s;
    auto use = s.W().Use();
    auto* guns = game::weapons::GunDataController::Instance();
    // A grant before the login read the record must not replace what the player holds.
    guns->AddGunFrags("Gun_01", 3, true);
    // Half a second gives a save the time to be attempted, so the log line shows that it was held
    // back.
    s.W().StepSeconds(0.5f);
    EXPECT_TRUE(s.W().Log().HasPart("GunDataController: the player record is not loaded yet; nothing saved"));

    bool ok = false;
    guns->GetAndSetData([&] { ok = true; }, [](const std::string&) { ADD_FAILURE() << "the shipped catalogue loads"; });
    ASSERT_TRUE(s.W().RunUntil([&] { return ok; }, 30));
    // Loading replaces the whole list in memory, so the 3 frags added too early are gone and the
    // two starting guns remain.
    ASSERT_EQ(guns->dataOnServer.ListGun.size(), 2u) << "the new player's guns, not the unsaved frags";
    EXPECT_EQ(guns->dataOnServer.EquippedGunID, "Gun_01");

    // An empty optional takes the title data away, which is a different case from the malformed
    // text further down.
    vtest::GameWorld::SetTitleData("GunBaseData_2.0", std::nullopt);
    std::string missing;
    guns->GetBaseDataOnServer(nullptr, [&](const std::string& why) { missing = why; });
    // The reason is read without stepping the world, so the failure callback has to run inside the
    // call.
    EXPECT_EQ(missing, "\"GunBaseData_2.0\" is missing");

    // This is valid JSON whose listGun is an object where a list belongs, so it parses and must
    // fail on its shape.
    vtest::GameWorld::SetTitleData("GunBaseData_2.0", R"({"listGun":{}})");
    bool failed = false;
    guns->GetBaseDataOnServer(nullptr, [&](const std::string&) { failed = true; });
    EXPECT_TRUE(failed) << "a malformed catalogue still fails";
}

}  // namespace
}  // namespace rewardtest
