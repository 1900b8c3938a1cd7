// The one record-loading path: title tables (required or optional), player records (read, reset
// on "NoData", refused otherwise), the follow-ups of a read or a reset, and the save guard. Every
// failure calls back once, with the key and why; nothing calls back once the owner is gone.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "game/backend/RecordLoading.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/AdsController.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/weapons/GunDataController.h"

// Outside the anonymous namespace: the record macro declares a name only the byte form reads,
// which clang reports as unused in a type of internal linkage.
namespace record_loading_test {

// A field absent from the text keeps the default given here: {"values":[4]} reads as level 1, even
// into a member that held 7, so a load replaces the whole table and does not overlay the old one.
// The defaults are also what an optional table falls back to.
struct Table {
    std::vector<int> values;
    int level = 1;
    VEX_RECORD(Table, VEX_FIELD(values), VEX_FIELD(level))
};

// These defaults are what a reset leaves behind, 5 and "new", chosen apart from the 99 and "stale"
// that Probe starts with.
struct Stored {
    int coins = 5;
    std::string name = "new";
    VEX_RECORD(Stored, VEX_FIELD(coins), VEX_FIELD(name))
};

}  // namespace record_loading_test

namespace {

using namespace game;
using record_loading_test::Stored;
using record_loading_test::Table;

constexpr const char* kTable = "ProbeTable";
constexpr const char* kRecord = "ProbeRecord";

// A data controller reduced to what the helper touches. It starts from values no load gives,
// so a reset and an untouched member tell apart.
class Probe : public engine::Component {
    VEX_COMPONENT(Probe, engine::Component)
public:
    Table table{{9}, 7};
    Stored record{99, "stale"};
    // LoadPlayerRecord sets this without being handed a pointer to it, so an owner of a player
    // record needs a member of this name. It stays false until a record was read or reset.
    bool dataRead = false;
};

using vtest::Calls;

// No value removes the key, which a load then meets as "NoData". The cache is created even when
// there is only something to remove, so the loader finds a cache without the key and not a missing
// cache. The manager must already exist, which the fixture's signed-in game provides.
void SetPlayerData(const std::string& key, std::optional<std::string> value) {
    auto& cache = PlayFabManager::Instance()->playerDataResult;
    if (!cache) cache.emplace();
    if (value) (*cache)[key].value = *value;
    else cache->erase(key);
}

// A reader that keeps the callbacks until the test answers.
struct HeldRead {
    // Both stay set after being called, so a test can answer twice or in both ways. A second read
    // through the same reader overwrites them, which is why two loads in flight need two of these.
    std::function<void(const std::string&)> onText, onError;
    TextRead Reader() {
        // Captures this, so the HeldRead must outlive the reader it hands out. The key is ignored.
        return [this](const std::string&, auto text, auto error) {
            onText = std::move(text);
            onError = std::move(error);
        };
    }
};

// Each test starts with a signed-in game and a fresh Probe in its world, and calls collects what
// the load answered.
class RecordLoadingTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    // Built from the world of s, so it has to be declared after s, and it is gone before that
    // world is.
    engine::World::Scope use{s.W().W()};
    Probe* probe = s.W().Make("Probe")->AddComponent<Probe>();
    Calls calls;

    const engine::Log& Log() { return s.W().Log(); }
};

TEST_F(RecordLoadingTest, TitleTablesReadFailOrFallBackToAnEmptyTableByNeed) {
    // One row is one load: what is stored, how much the table is needed, and what the caller, the
    // log and the member show afterwards.
    struct Case {
        const char* name;
        TableNeed need;
        std::optional<std::string> text;  // none: the key is missing
        std::string reason;               // empty: the load completes
        std::string line;                 // the log line it leaves
        std::vector<int> values;          // the table afterwards
        int level;
    };
    // The parser's own message, which the loader puts behind two different openings: the reason
    // quotes the key, the log line names the owner and leaves the key bare.
    const std::string malformed = "values: expected an array, found object";
    // Optional forgives only a missing key. Malformed text fails for both needs, so damaged data
    // is never taken for an empty table. The last two columns tell the outcomes apart: {} and 1
    // are the defaults of a fallback, {9} and 7 mean the member was not touched.
    const std::vector<Case> cases = {
        {"required, present", TableNeed::Required, R"({"values":[1,2],"level":3})", "", "", {1, 2}, 3},
        {"optional, present", TableNeed::Optional, R"({"values":[4]})", "", "", {4}, 1},
        {"required, missing", TableNeed::Required, std::nullopt, "\"ProbeTable\" is missing", "Probe: no ProbeTable",
         {9}, 7},
        {"optional, missing", TableNeed::Optional, std::nullopt, "",
         "Probe: no ProbeTable; an empty table is used", {}, 1},
        {"required, malformed", TableNeed::Required, R"({"values":{}})", "malformed \"ProbeTable\": " + malformed,
         "Probe: malformed ProbeTable: " + malformed, {9}, 7},
        {"optional, malformed", TableNeed::Optional, R"({"values":{}})", "malformed \"ProbeTable\": " + malformed,
         "Probe: malformed ProbeTable: " + malformed, {9}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each row, or a row that expects an untouched table would see what the row
        // before it loaded.
        probe->table = Table{{9}, 7};
        calls = Calls{};
        vtest::GameWorld::SetTitleData(kTable, c.text);
        LoadTitleTable(*probe, &Probe::table, {"Probe", kTable, c.need}, calls.Done(), calls.Failed());
        // Checked right after the call, with no step of the world: title data already in the cache
        // is answered before LoadTitleTable returns.
        EXPECT_EQ(calls.Total(), 1) << "exactly one answer";
        if (c.reason.empty()) {
            EXPECT_EQ(calls.completes, 1);
        } else {
            ASSERT_EQ(calls.reasons.size(), 1u);
            EXPECT_EQ(calls.reasons[0], c.reason);
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(Log().Has(c.line)) << c.line;
        }
        EXPECT_EQ(probe->table.values, c.values);
        EXPECT_EQ(probe->table.level, c.level);
    }
}

TEST_F(RecordLoadingTest, TableOptionsShapeTheLinesAndTheParserMayRefuse) {
    // A required table that logs nothing of its own: the gateway's line is the only one.
    vtest::GameWorld::SetTitleData(kTable, std::nullopt);
    // The trailing false silences only the owner's log line. The failure callback still gets its
    // reason.
    LoadTitleTable(*probe, &Probe::table, {"Quiet", kTable, TableNeed::Required, false}, calls.Done(),
                   calls.Failed());
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeTable\" is missing"});
    EXPECT_FALSE(Log().HasPart("Quiet: "));

    // Quoted lines, from a reader of the caller's, with the reader's own error.
    HeldRead held;
    TableLoad how{"Match", kTable, TableNeed::Required};
    // Changes the form of the log line, from "Probe: no ProbeTable" to one that says title data
    // and quotes the key. The reason given to the caller keeps its form.
    how.quotedLines = true;
    // Takes the place of the gateway's read. Its error text is passed on after "cannot be read",
    // while a plain "NoData" is reported to the caller as a missing table.
    how.read = held.Reader();
    calls = Calls{};
    LoadTitleTable(*probe, &Probe::table, how, calls.Done(), calls.Failed());
    EXPECT_EQ(calls.Total(), 0) << "nothing before the reader answers";
    held.onError("timeout");
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeTable\" cannot be read: timeout"});
    EXPECT_TRUE(Log().Has("Match: title data \"ProbeTable\" cannot be read: timeout"));
    calls = Calls{};
    LoadTitleTable(*probe, &Probe::table, how, calls.Done(), calls.Failed());
    // Text cut off after the brace, so the failure comes from the JSON parser itself and not from
    // a field of the wrong type.
    held.onText("{");
    ASSERT_EQ(calls.reasons.size(), 1u);
    // rfind from position 0 is a starts-with test. Only the opening is compared because the rest
    // is the parser's wording, and the next check merely asks that there is some.
    EXPECT_EQ(calls.reasons[0].rfind("malformed \"ProbeTable\": ", 0), 0u) << calls.reasons[0];
    EXPECT_GT(calls.reasons[0].size(), std::string("malformed \"ProbeTable\": ").size()) << "the parser's message";
    EXPECT_TRUE(Log().HasPart("Match: title data \"ProbeTable\" is malformed: "));

    // A parser that checks more than the shape: its refusal is the reason, the table stays.
    vtest::GameWorld::SetTitleData(kTable, R"({"level":-1})");
    calls = Calls{};
    probe->table = Table{{9}, 7};
    // The last argument replaces the plain record read. It returns the table or throws, and the
    // exception's message ends up behind "malformed" in the reason.
    LoadTitleTable(
        *probe, &Probe::table, {"Probe", kTable, TableNeed::Required}, calls.Done(), calls.Failed(),
        [](const std::string& text) {
            // The text is well formed and -1 is a valid integer, so this read succeeds and only
            // the check after it can refuse.
            Table t = ReadRecord<Table>(text);
            if (t.level < 0) throw std::runtime_error("level below 0");
            return t;
        });
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"malformed \"ProbeTable\": level below 0"});
    // Still 7 and not -1, because the member is assigned only once the parser has returned.
    EXPECT_EQ(probe->table.level, 7);
}

TEST_F(RecordLoadingTest, PlayerRecordsAreReadResetOrRefused) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: "NoData" (or `error` when set)
        std::string error;                // a backend error other than "NoData"
        std::string reason;               // empty: the load completes
        // The follow-ups append to a string, so one that ran twice would show as "readread" and
        // fail the comparison.
        const char* then;                 // which follow-up ran: "read", "reset" or ""
        Stored after;
        bool read;
    };
    const std::string malformed = "coins: expected an integer, found the text \"many\"";
    // "NoData" is the one error that means a new player, so only it resets the record to 5 and
    // "new". Any other failure keeps 99 and "stale" and leaves dataRead false: a stored record may
    // exist that could not be read, and a save would overwrite it.
    const std::vector<Case> cases = {
        {"present", R"({"coins":3,"name":"kept"})", "", "", "read", {3, "kept"}, true},
        {"NoData", std::nullopt, "", "", "reset", {5, "new"}, true},
        {"other error", std::nullopt, "ServiceUnavailable", "\"ProbeRecord\" cannot be read: ServiceUnavailable", "",
         {99, "stale"}, false},
        {"malformed", R"({"coins":"many"})", "", "malformed \"ProbeRecord\": " + malformed, "", {99, "stale"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe->record = Stored{99, "stale"};
        probe->dataRead = false;
        calls = Calls{};
        std::string then;
        RecordLoad how{"Probe", kRecord};
        // Answers inside the call, so capturing the row by reference is fine. The other rows leave
        // the reader empty and read from the cache filled below.
        if (!c.error.empty())
            how.read = [&](const std::string&, auto, auto onError) { onError(c.error); };
        SetPlayerData(kRecord, c.text);
        // The first follow-up runs after a read, the second after a reset. Once one is given, the
        // load completes only when it calls done.
        LoadPlayerRecord(
            *probe, &Probe::record, how, calls.Done(), calls.Failed(),
            [&](Probe&, std::function<void()> done, OnFail) {
                then += "read";
                done();
            },
            [&](Probe&, std::function<void()> done, OnFail) {
                then += "reset";
                done();
            });
        EXPECT_EQ(calls.Total(), 1) << "exactly one answer";
        if (c.reason.empty()) {
            EXPECT_EQ(calls.completes, 1);
        } else {
            EXPECT_EQ(calls.reasons, std::vector<std::string>{c.reason});
        }
        EXPECT_EQ(then, c.then);
        EXPECT_EQ(probe->record.coins, c.after.coins);
        EXPECT_EQ(probe->record.name, c.after.name);
        EXPECT_EQ(probe->dataRead, c.read) << "only a read or a reset lets saves through";
    }
    EXPECT_TRUE(Log().Has("Probe: malformed ProbeRecord: " + malformed));
}

TEST_F(RecordLoadingTest, TheFollowUpsEndTheLoadWithTheCallersCallbacks) {
    // A reset whose save fails: the failure is the load's, once, and the load never completes.
    SetPlayerData(kRecord, std::nullopt);
    // The reset follow-up drops its done callback and calls fail instead. The reason must reach
    // the caller word for word, with no completion beside it.
    LoadPlayerRecord(*probe, &Probe::record, {"Probe", kRecord}, calls.Done(), calls.Failed(), nullptr,
                     [](Probe& me, std::function<void()>, OnFail fail) {
                         EXPECT_EQ(me.record.coins, 5) << "the defaults are in place before the follow-up";
                         fail("\"ProbeRecord\" could not be saved");
                     });
    EXPECT_EQ(calls.completes, 0);
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeRecord\" could not be saved"});

    // Without follow-ups a read and a reset complete at once.
    for (auto text : {std::optional<std::string>(R"({"coins":1})"), std::optional<std::string>()}) {
        calls = Calls{};
        SetPlayerData(kRecord, text);
        // With null follow-ups the caller's own callback runs directly, whether the record was
        // read or reset.
        LoadPlayerRecord(*probe, &Probe::record, {"Probe", kRecord}, calls.Done(), calls.Failed(), nullptr, nullptr);
        EXPECT_EQ(calls.completes, 1);
        EXPECT_TRUE(calls.reasons.empty());
    }

    // The table, then the record, then the runtime build: a failed table stops the chain.
    struct Chain : Probe {
        // Records the order of the steps, which is what the chain promises: a later step must not
        // appear once an earlier one has failed.
        std::vector<std::string> steps;
        void Table(std::function<void()> ok, OnFail fail) {
            steps.push_back("table");
            // &Probe::table is a member of Probe, so the owner is passed as a Probe too and the
            // two types agree.
            LoadTitleTable(static_cast<Probe&>(*this), &Probe::table, {"Chain", kTable, TableNeed::Required}, ok,
                           fail);
        }
        // Succeeds at once without loading anything, as only its place in the order matters here.
        void Record(std::function<void()> ok, OnFail fail) {
            steps.push_back("record");
            ok();
            (void)fail;
        }
    };
    auto* chain = s.W().Make("Chain")->AddComponent<Chain>();
    vtest::GameWorld::SetTitleData(kTable, std::nullopt);
    calls = Calls{};
    // The failing table step ends the chain: neither the record step nor the build runs, and the
    // table's reason reaches the caller unchanged.
    LoadTableThenRecord(*chain, &Chain::Table, &Chain::Record, calls.Done(), calls.Failed(),
                        [](Chain& c) { c.steps.push_back("build"); });
    EXPECT_EQ(chain->steps, std::vector<std::string>{"table"});
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeTable\" is missing"});
    // An empty object is a valid table, since every field has a default.
    vtest::GameWorld::SetTitleData(kTable, "{}");
    calls = Calls{};
    chain->steps.clear();
    // The build sits between the record step and the completion, so a caller that hears of success
    // can already use what was built.
    LoadTableThenRecord(*chain, &Chain::Table, &Chain::Record, calls.Done(), calls.Failed(),
                        [&](Chain& c) {
                            EXPECT_EQ(calls.completes, 0) << "built before the caller hears of it";
                            c.steps.push_back("build");
                        });
    EXPECT_EQ(chain->steps, (std::vector<std::string>{"table", "record", "build"}));
    EXPECT_EQ(calls.completes, 1);
}

TEST_F(RecordLoadingTest, SavesWaitForTheStoredRecordAndFailuresNameTheKey) {
    // The guard calls the failure callback itself when it returns false, so the code that wanted
    // to save only has to return.
    EXPECT_FALSE(RecordReadForSave(false, "Probe", kRecord, calls.Failed()));
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeRecord\" is not loaded yet; nothing saved"});
    EXPECT_TRUE(Log().Has("Probe: the player record is not loaded yet; nothing saved"));

    calls = Calls{};
    // When the record was read the guard stays silent: the save that follows is the one to answer.
    EXPECT_TRUE(RecordReadForSave(true, "Probe", kRecord, calls.Failed()));
    EXPECT_EQ(calls.Total(), 0);
    EXPECT_FALSE(RecordReadForSave(false, "Probe", kRecord, nullptr)) << "no callback to call is no crash";

    // SaveFailed returns a callback for the backend's error that wraps the caller's own. An empty
    // reason leaves the message without a colon at its end.
    SaveFailed(kRecord, calls.Failed())("");
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeRecord\" could not be saved"});

    calls = Calls{};
    SaveFailed(kRecord, calls.Failed())("AccessDenied: refused");
    EXPECT_EQ(calls.reasons, std::vector<std::string>{"\"ProbeRecord\" could not be saved: AccessDenied: refused"})
        << "the backend's reason follows the key";
}

TEST_F(RecordLoadingTest, NothingAnswersForAnOwnerDestroyedBeforeTheReply) {
    // Two readers, because both loads are in flight together and each needs its own pair of
    // callbacks.
    HeldRead table, record;
    TableLoad t{"Probe", kTable, TableNeed::Required};
    t.read = table.Reader();
    RecordLoad r{"Probe", kRecord};
    r.read = record.Reader();
    LoadTitleTable(*probe, &Probe::table, t, calls.Done(), calls.Failed());
    LoadPlayerRecord(*probe, &Probe::record, r, calls.Done(), calls.Failed(), nullptr, nullptr);
    // Destroyed at once, so the component is gone before the first reply. probe dangles from here
    // on and must not be used.
    s.W()->DestroyImmediate(&probe->GetGameObject());
    table.onText("{}");
    // Success and failure are both tried on each load, as neither may reach the caller. For the
    // record, "NoData" would also start a reset, which would write into the destroyed component.
    table.onError("NoData");
    record.onText("{}");
    record.onError("NoData");
    EXPECT_EQ(calls.Total(), 0);
}

TEST_F(RecordLoadingTest, EachControllersTableKeepsItsNeedAndItsLines) {
    using Load = std::function<void(std::function<void()>, OnFail)>;
    using economy::CurrencyController, economy::EnergyDataController, economy::ItemDataController;
    using rewards::RewardDataController, character::CharacterDataController, weapons::GunDataController;
    // The rows run the real controllers, so this pins down for each key whether the table is
    // required and who writes the log line about it.
    struct Case {
        const char* key;
        // One common type for the loads, so that controllers of different classes fit in one list.
        Load load;
        std::optional<std::string> text;  // none: missing
        std::string reason;               // empty: the load completes
        std::string line;                 // the controller's own line; empty: none of its own
        const char* owner;
    };
    // CharacterBaseData is the only optional table here, so it completes when missing. The second
    // item row has the right shape but a price of -1, which the controller's own check refuses.
    // For MatchBaseData_2.0 the log quotes the raw "NoData", while the caller is told that the
    // table is missing.
    const std::vector<Case> cases = {
        {"ItemBaseData", [](auto ok, auto fail) { ItemDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"ItemBaseData\" is missing", "ItemDataController: no ItemBaseData", "ItemDataController"},
        {"ItemBaseData", [](auto ok, auto fail) { ItemDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         R"({"listItem":[{"ID":"Item_X","Price":-1}]})", "malformed \"ItemBaseData\": item Item_X has a bad price",
         "ItemDataController: malformed ItemBaseData: item Item_X has a bad price", "ItemDataController"},
        {"EnergyBaseData",
         [](auto ok, auto fail) { EnergyDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"EnergyBaseData\" is missing", "EnergyDataController: no EnergyBaseData",
         "EnergyDataController"},
        {"RewardBaseData_2.0",
         [](auto ok, auto fail) { RewardDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"RewardBaseData_2.0\" is missing", "RewardDataController: no RewardBaseData_2.0",
         "RewardDataController"},
        {"CurrencyPacks",
         [](auto ok, auto fail) { CurrencyController::Instance()->GetCurrencyPacksBaseDataOnServer(ok, fail); },
         std::nullopt, "\"CurrencyPacks\" is missing", "", "CurrencyController"},
        {"TopUpBaseData",
         [](auto ok, auto fail) { shop::TopUpDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"TopUpBaseData\" is missing", "", "TopUpDataController"},
        {"VIPBaseData", [](auto ok, auto fail) { shop::VIPDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"VIPBaseData\" is missing", "", "VIPDataController"},
        {"IAPBaseData", [](auto ok, auto fail) { shop::IAPController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"IAPBaseData\" is missing", "", "IAPController"},
        {"AdsSetting", [](auto ok, auto fail) { shop::AdsController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"AdsSetting\" is missing", "", "AdsController"},
        {"MatchBaseData_2.0",
         [](auto ok, auto fail) { MatchDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"MatchBaseData_2.0\" is missing",
         "MatchDataController: title data \"MatchBaseData_2.0\" cannot be read: NoData", "MatchDataController"},
        {"CharacterBaseData",
         [](auto ok, auto fail) { CharacterDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "", "CharacterDataController: no CharacterBaseData; an empty table is used",
         "CharacterDataController"},
        {"GunBaseData_2.0", [](auto ok, auto fail) { GunDataController::Instance()->GetBaseDataOnServer(ok, fail); },
         std::nullopt, "\"GunBaseData_2.0\" is missing", "", "GunDataController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        vtest::GameWorld::SetTitleData(c.key, c.text);
        calls = Calls{};
        c.load(calls.Done(), calls.Failed());
        // Unlike the Probe loads above, a controller may answer only after the world has run for a
        // while. The assertion ends the test if no answer comes at all.
        ASSERT_TRUE(s.W().RunUntil([&] { return calls.Total() > 0; }, 20));
        // Runs on past the first answer so that a second one would be counted.
        s.W().Step(2);
        EXPECT_EQ(calls.Total(), 1) << "exactly one answer";
        if (c.reason.empty()) {
            EXPECT_EQ(calls.completes, 1);
        } else {
            EXPECT_EQ(calls.reasons, std::vector<std::string>{c.reason});
        }
        if (c.line.empty()) {
            // The world's log is searched for the owner's prefix, not for one line, so a message
            // in other words would be caught as well.
            EXPECT_FALSE(Log().HasPart(std::string(c.owner) + ": ")) << "the gateway's line only";
        } else {
            EXPECT_TRUE(Log().Has(c.line)) << c.line;
        }
    }
}

}  // namespace
