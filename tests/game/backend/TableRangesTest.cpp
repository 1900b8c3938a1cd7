// Title tables with damaged or extreme numbers, published to the embedded backend and met by the
// real login: each ends the login on its alert with the table, the row and the field named, or,
// where a field has a default, goes on with a warning. And every numeric field of the tables
// states its sane values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/foundation/Record.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/zombie/ZombieDataController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "support/Harness.h"
#include "support/RealLoginFixture.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

// The record inside a list, map or shared value.
template <class M>
struct Inner {
    using Type = M;
};
// Containers are peeled off one layer at a time until a type that is no list, map or shared
// pointer is left, which the unconstrained template returns unchanged. A vector of shared pointers
// to X therefore ends at X. A constrained specialisation is chosen over the plain one whenever its
// condition holds.
template <class M>
    requires record::IsVector<M>::value
struct Inner<M> {
    using Type = typename Inner<typename record::IsVector<M>::Element>::Type;
};
template <class M>
    requires record::IsMap<M>::value
struct Inner<M> {
    using Type = typename Inner<typename record::IsMap<M>::Element>::Type;
};
template <class M>
    requires record::IsSharedPtr<M>::value
struct Inner<M> {
    using Type = typename Inner<typename record::IsSharedPtr<M>::Element>::Type;
};

// The paths of the numeric fields of T (and of the records it holds) that state no range.
template <class T>
void Unbounded(const std::string& path, std::vector<std::string>& out) {
    // The fold over the comma operator visits the entries of T::Fields() in order. Only types are
    // walked, so no table has to be loaded and no T is built. A record type that held itself would
    // make this recursion endless.
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    using M = typename std::decay_t<decltype(f)>::Type;
                    // The path carries no row index because a type has no rows: a price in the gun
                    // table would be reported as GunBaseData_2.0.listGun.Price.
                    const std::string at = path + "." + std::string(f.name);
                    // Numbers are tested first, so a field that holds them is judged by its own
                    // range and never descended into. What is left is unwrapped and followed if it
                    // is a record; other fields, such as texts, are skipped. The test must be made
                    // at compile time, since the recursive call would not compile for a type
                    // without Fields().
                    if constexpr (record::HoldsNumbers<M>()) {
                        if (!f.values.set) out.push_back(at);
                    } else if constexpr (record::IsRecord<typename Inner<M>::Type>) {
                        Unbounded<typename Inner<M>::Type>(at, out);
                    }
                }(),
                ...);
        },
        T::Fields());
}

// Returns 1 for each table, so that adding up the calls counts the tables while their findings
// gather in out.
template <class T>
int Count(const std::string& name, std::vector<std::string>& out) {
    Unbounded<T>(name, out);
    return 1;
}

class TableRanges : public vtest::RealLoginFixture {
protected:
    // Publishes the shipped title data with `file` changed by `edit`, then runs the login of a
    // device that signed in before.
    std::unique_ptr<vtest::TestWorld> LoginWith(const std::string& file,
                                                const std::function<void(nlohmann::json&)>& edit) {
        // Each call works on a fresh copy of the shipped tables, so an edit touches neither the
        // shipped files nor the next case.
        content = std::make_unique<vtest::TempDir>();
        const auto titledata = std::filesystem::path(content->Path()) / "titledata";
        std::filesystem::copy(std::filesystem::path(engine::DefaultContentDir()) / "titledata", titledata);
        nlohmann::ordered_json j;
        std::ifstream(titledata / file) >> j;
        // The plain json keeps its object keys sorted, so the published file can differ from the
        // shipped one in key order as well as in the edit.
        nlohmann::json plain = j;
        edit(plain);
        // The stream is a temporary, closed at the end of this statement; the file is therefore
        // complete before the service is opened on it.
        std::ofstream(titledata / file, std::ios::trunc) << plain.dump();
        // The order matters: the service is closed before its database file is removed, and opened
        // again only after that. The new service starts without the database of the case before,
        // so the edited table is the one the game meets.
        service.reset();
        std::filesystem::remove(dir.File("backend.sqlite"));
        OpenService(content->Path());
        return StartGame(true);
    }

    // Held by the fixture so that the directory is still there after LoginWith returns and the
    // game is running.
    std::unique_ptr<vtest::TempDir> content;
};

}  // namespace

TEST(TableSchemas, EveryNumericFieldOfTheTablesStatesItsSaneValues) {
    std::vector<std::string> unbounded;
    // The order in which the operands of + are evaluated is not fixed, so the paths in unbounded
    // may come in any table order. That affects only the failure message, as the list is expected
    // to be empty.
    const int tables = Count<weapons::GunDataController::BaseData>("GunBaseData_2.0", unbounded) +
                       Count<weapons::SecondWeaponDataController::BaseData>("SecondWeaponBaseData_2.0", unbounded) +
                       Count<character::CharacterDataController::BaseData>("CharacterBaseData", unbounded) +
                       Count<character::CharacterSkinDataController::BaseData>("CharacterSkinBaseData", unbounded) +
                       Count<character::GemstoneDataController::BaseData>("GemstoneBaseData", unbounded) +
                       Count<MatchDataController::BaseData>("MatchBaseData_2.0", unbounded) +
                       Count<zombie::ZombieDataController::BaseData>("ZombieBaseData", unbounded) +
                       Count<zombie::ZombieMatchDataController::BaseData>("ZombieMatchBaseData", unbounded) +
                       Count<liveops::DailyQuestDataController::BaseData>("DailyQuestBaseData", unbounded) +
                       Count<liveops::AchievementDataController::BaseData>("AchievementBaseData", unbounded) +
                       Count<liveops::GiftCenterDataController::BaseData>("GiftCenterBaseData", unbounded) +
                       Count<liveops::MiniGameDataController::BaseData>("MiniGamesBaseData", unbounded) +
                       Count<liveops::RankingDataController::BaseData>("RankingBaseData_2.0", unbounded) +
                       Count<rewards::RewardDataController::BaseData>("RewardBaseData_2.0", unbounded);
    // Guards the list itself: dropping a table from the sum would otherwise pass unseen. A new
    // table needs its own Count call and a higher number here.
    EXPECT_EQ(tables, 14);
    // Compared with an empty list rather than tested for emptiness, so a failure prints the path
    // of each field without a range.
    EXPECT_EQ(unbounded, std::vector<std::string>{});
}

TEST_F(TableRanges, ADamagedNumberEndsTheLoginOnItsAlertNamingTableRowAndField) {
    // One changed value and the text the log must then contain; the text is matched as a part of a
    // line, so some cases leave out its start.
    struct Case {
        const char* file;
        std::function<void(nlohmann::json&)> edit;
        const char* logged;
    };
    // The faults cover values outside a range, lists with no rows and numbers that cannot be held.
    // NaN and infinity are written as strings because JSON has no literal for them. 1e308 is a
    // valid double but lies far above the largest float, about 3.4e38, so it is reported as too
    // large before any range is named.
    const Case cases[] = {
        // A count the game makes in one frame: the wheel's slots.
        {"MiniGamesBaseData.json", [](auto& j) { j["luckyWheelBaseData"]["TotalSlots"] = 1e9; },
         "MiniGameDataController: malformed MiniGamesBaseData: luckyWheelBaseData.TotalSlots: 1000000000 is out of "
         "range 1 to 50"},
        {"GunBaseData_2.0.json", [](auto& j) { j["listGun"][2]["Price"] = -1000; },
         "malformed GunBaseData_2.0: listGun[2].Price: -1000 is out of range 0 to 10000000"},
        {"ZombieBaseData.json", [](auto& j) { j["ListZombieData"][1]["MaxHealth"] = "NaN"; },
         "ListZombieData[1].MaxHealth: expected a finite number, found NaN"},
        {"SecondWeaponBaseData_2.0.json", [](auto& j) { j["listSecondWeapon"][0]["Damage"] = 1e308; },
         "listSecondWeapon[0].Damage: number too large for a float: 1e+308"},
        {"DailyQuestBaseData.json", [](auto& j) { j["ListQuest"] = nlohmann::json::array(); },
         "DailyQuestDataController: malformed DailyQuestBaseData: ListQuest: no rows, at least 1 needed"},
        {"GunBaseData_2.0.json", [](auto& j) { j["fragsData"]["ListFragsBox"] = nlohmann::json::array(); },
         "GunBaseData_2.0: fragsData.ListFragsBox: no rows, at least 1 needed"},
        {"MatchBaseData_2.0.json", [](auto& j) { j["InitAIAmount"][1] = 1e9; },
         "\"MatchBaseData_2.0\" is malformed: InitAIAmount[1]: 1000000000 is out of range 0 to 50"},
        {"CharacterBaseData.json", [](auto& j) { j["Health"] = "-Infinity"; },
         "CharacterBaseData: Health: expected a finite number, found -Infinity"},
        {"GemstoneBaseData.json", [](auto& j) { j["ListGemstoneChest"][0]["GemstoneLevels"][0] = 2147483647; },
         "GemstoneBaseData: ListGemstoneChest[0].GemstoneLevels[0]: 2147483647 is out of range 1 to 10000"},
        {"RewardBaseData_2.0.json", [](auto& j) { j["rewardInMatch"]["GoldBonusPerKill"][0] = 1e9; },
         "RewardBaseData_2.0: rewardInMatch.GoldBonusPerKill[0]: 1000000000 is out of range 0 to 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Declared before ui and use, which both refer to this world, so that it is destroyed
        // after them at the end of each round.
        auto w = LoginWith(c.file, c.edit);
        vtest::Ui ui(*w);
        auto use = w->Use();
        // The list is tested for emptiness first, as back() on an empty vector is undefined.
        ASSERT_TRUE(w->RunUntil([&] { return !ui.ShowingDialogs().empty() && ui.ShowingDialogs().back() == "ConfirmAlertDialog"; },
                                300))
            << Dump(*w);
        // The scene has not changed, so the damaged table stopped the chain instead of being
        // carried into the game.
        EXPECT_EQ(Scene(*w), "Login");
        EXPECT_TRUE(w->Log().HasPart(c.logged)) << Dump(*w);
        // The title is the general one for a failed connection; the exact cause is looked for in
        // the log.
        EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "CONNECTION FAILED");
    }
}

TEST_F(TableRanges, AFieldOnlyATextShowsTakesItsDefaultWithAWarningAndTheLoginGoesOn) {
    // The same kind of fault as in the alert cases, a number below its range, but on a field that
    // has a default.
    auto w = LoginWith("RankingBaseData_2.0.json", [](auto& j) { j["ResetAfterDays"] = -1000; });
    vtest::Ui ui(*w);
    auto use = w->Use();
    // Leaving the Login scene is the proof that the warning did not end the login.
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) != "Login"; }, 600)) << Dump(*w);
    EXPECT_TRUE(w->Log().Has(
        "RankingDataController: RankingBaseData_2.0: ResetAfterDays: -1000 is out of range 0 to 3650; the default is used"))
        << Dump(*w);
    // The bad value is replaced, not clamped: -1000 moved to the nearest bound would give 0, while
    // the default is 7.
    EXPECT_EQ(liveops::RankingDataController::Instance()->baseData.ResetAfterDays, 7);
    EXPECT_FALSE(liveops::RankingDataController::Instance()->baseData.ListRewardPVP.empty()) << "the rest is read";
}
