/*
 * Fixes the JSON form of records: the text that is written, how values are converted, which
 * defaults stay, and what is reported when a value does not fit. The local record types combine
 * converters, ranges, row counts and inheritance, and the tests pass text through them. A strict
 * read yields a whole record or an error with the path to the bad value. A second, lenient read
 * drops only the damaged parts and logs a warning for them. Both start from a default record, so
 * the defaults declared here are part of the expected results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "support/Harness.h"

using namespace game;

// Outside the anonymous namespace: the record macro declares a name only the byte form reads,
// which clang reports as unused in a type of internal linkage.
namespace record_json_test {

// Serves as a nested record and as a list row. Its defaults, Gold and 1, show where a row left out
// a key.
struct Reward {
    std::string RewardID = "Gold";
    int Quantity = 1;
    VEX_RECORD(Reward, VEX_FIELD(RewardID, ToString), VEX_FIELD(Quantity, ToInt))
};

// One field per converter and field shape, plus fields without a converter.
struct Sample {
    enum class Kind { None = 0, Gun = 1, Sword = 2 };
    // Limits what is read into kind to 0 through 2; a 7 is refused.
    VEX_ENUM_RANGE(Kind, None, Sword)

    int Count = 5;
    // Not empty by default, so a kept default can be told from an empty array that was read.
    std::vector<int> Counts{1, 2};
    float Rate = 0.5f;
    std::vector<float> Rates;
    bool On = true;
    std::vector<bool> Flags;
    std::string Name = "Lase Gun";
    std::vector<std::string> Names;
    std::vector<int> ListInt;
    std::vector<bool> ListBool;
    std::vector<std::string> ListString{"a"};
    Kind kind = Kind::Gun;
    Reward reward;
    std::vector<Reward> rewards;
    std::map<std::string, int> byName;
    // Null until a key supplies a list, and still null after a round trip.
    std::shared_ptr<std::vector<int>> shared;
    // The order here is the order of the keys in the written text, so moving an entry changes the
    // output. The second argument picks the converter; the last five fields have none.
    VEX_RECORD(Sample, VEX_FIELD(Count, ToInt), VEX_FIELD(Counts, ToInt), VEX_FIELD(Rate, ToFloat),
               VEX_FIELD(Rates, ToFloat), VEX_FIELD(On, ToBool), VEX_FIELD(Flags, ToBool), VEX_FIELD(Name, ToString),
               VEX_FIELD(Names, ToString), VEX_FIELD(ListInt, ToListInt), VEX_FIELD(ListBool, ToListBool),
               VEX_FIELD(ListString, ToListString), VEX_FIELD(kind), VEX_FIELD(reward), VEX_FIELD(rewards),
               VEX_FIELD(byName), VEX_FIELD(shared))
};

// A table's row with the sane values and row counts of its fields.
struct Ranged {
    // The defaults of these fields satisfy their own limits, so an empty row {} reads without an
    // error.
    int Price = 10;
    float Rate = 1;
    std::vector<int> Bounds{1, 2};
    int Shown = 7;  // only a text shows it
    std::vector<Reward> Rows{Reward{}};
    std::map<std::string, double> Weights;
    std::shared_ptr<std::vector<float>> Extra;
    // In limits a value, or each element of a list, a map or a pointed-to list, and includes both
    // ends: a Price of 100 reads and 101 does not. Rows limits the number of elements. InOrDefault
    // warns and puts in the default where In would fail the whole read.
    VEX_RECORD(Ranged, VEX_FIELD(Price).In(0, 100), VEX_FIELD(Rate).In(0, 10), VEX_FIELD(Bounds).In(0, 5).Rows(2, 2),
               VEX_FIELD(Shown).InOrDefault(0, 9), VEX_FIELD(Rows).Rows(1, 3), VEX_FIELD(Weights).In(0, 1),
               VEX_FIELD(Extra).In(-1, 1))
};
// The default list is empty and thus below its own minimum of one row, so a record that lacks the
// key must fail.
struct Required {
    std::vector<int> list;
    VEX_RECORD(Required, VEX_FIELD(list).Rows(1, 5))
};
// Wraps the rows in a list, so that error paths carry an index, as in listRow[1].Price.
struct Table {
    std::vector<Ranged> listRow;
    VEX_RECORD(Table, VEX_FIELD(listRow))
};

// A player's record, read keeping what is readable.
struct Stored {
    std::vector<Reward> rewards;
    // A recognisable default, so the lenient read can be seen to fall back to it.
    std::string day = "none";
    int spins = 0;
    std::map<std::string, int> counts;
    VEX_RECORD(Stored, VEX_FIELD(rewards), VEX_FIELD(day), VEX_FIELD(spins), VEX_FIELD(counts))
};

struct Base {
    std::string ID = "base";
    VEX_RECORD(Base, VEX_FIELD(ID))
};
struct Derived : Base {
    int Level = 2;
    // Only Level is named, yet the fields of Base belong to the record too and come ahead of it in
    // the text.
    VEX_RECORD_EXTENDS(Derived, Base, VEX_FIELD(Level))
};

}  // namespace record_json_test

namespace {

using record_json_test::Base;
using record_json_test::Ranged;
using record_json_test::Required;
using record_json_test::Stored;
using record_json_test::Table;
using record_json_test::Derived;
using record_json_test::Reward;
using record_json_test::Sample;

// An empty result means a failed read; error is optional and takes the reason.
std::optional<Sample> Read(const std::string& text, std::string* error = nullptr) {
    return Extension::DeserializeObject<Sample>(text, error);
}

}  // namespace

TEST(RecordJson, WritesEveryFieldInDeclarationOrderCompactly) {
    Sample s;
    // 2.0 must keep its decimal in the text, and 0.1 must not grow extra digits.
    s.Rates = {2.0f, 0.1f};
    s.Flags = {true, false};
    s.Names = {"x", "y"};
    s.rewards = {Reward{"Gem", 3}};
    s.byName = {{"k", 1}};
    s.shared = std::make_shared<std::vector<int>>(std::vector<int>{9});
    // The text has no blanks. Empty lists are written as [] rather than left out, the enum as its
    // number, the map as an object, and the pointed-to list as a plain array.
    EXPECT_EQ(Extension::SerializeObject(s),
              R"({"Count":5,"Counts":[1,2],"Rate":0.5,"Rates":[2.0,0.1],"On":true,"Flags":[true,false],)"
              R"("Name":"Lase Gun","Names":["x","y"],"ListInt":[],"ListBool":[],"ListString":["a"],"kind":1,)"
              R"("reward":{"RewardID":"Gold","Quantity":1},"rewards":[{"RewardID":"Gem","Quantity":3}],)"
              R"("byName":{"k":1},"shared":[9]})");
}

TEST(RecordJson, EveryFieldRoundTrips) {
    Sample s;
    s.Count = -7;
    // The default is {1, 2}, so the empty array in the text has to replace it.
    s.Counts = {};
    s.Rate = 1234.5678f;
    // Negative zero, the largest finite float, and a value small enough to need an exponent.
    s.Rates = {-0.0f, 3.4028235e38f, 1e-7f};
    s.On = false;
    s.Flags = {false};
    // Quotes, a line break and letters outside ASCII must survive the escaping.
    s.Name = "Ünïcode \"quoted\"\n";
    s.Names = {"", "b"};
    s.ListInt = {0, -1, 2147483647};
    s.ListBool = {true, true};
    s.ListString = {};
    s.kind = Sample::Kind::Sword;
    s.reward = Reward{"GunFrags_Gun_01", 10};
    s.rewards = {Reward{}, Reward{"Gem", 2}};
    s.byName = {{"a", 1}, {"b", 2}};
    std::string text = Extension::SerializeObject(s);
    std::string error;
    auto back = Read(text, &error);
    ASSERT_TRUE(back) << error;
    // Writing the record again catches what float equality cannot: a sign lost from -0.0 while
    // reading would still compare equal, but would be written differently.
    EXPECT_EQ(Extension::SerializeObject(*back), text);
    EXPECT_EQ(back->Rate, s.Rate);
    EXPECT_EQ(back->Rates, s.Rates);
    EXPECT_EQ(back->ListInt, s.ListInt);
    EXPECT_EQ(back->kind, Sample::Kind::Sword);
    EXPECT_EQ(back->rewards[1].Quantity, 2);
    EXPECT_FALSE(back->shared);
}

TEST(RecordJson, AbsentUnknownAndNullKeysKeepTheDefaults) {
    std::string error;
    // Reading starts from a default Sample and writes over it key by key. Count becomes 9, the
    // nulls leave Name, Counts, reward and ListString as they were, and Unknown is skipped with
    // everything inside it.
    auto s = Read(R"({"Count":9,"Unknown":{"deep":[1,2]},"Name":null,"Counts":null,"reward":null,)"
                  R"("ListString":null,"rewards":[{"Quantity":4,"Extra":true}]})",
                  &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->Count, 9);
    EXPECT_EQ(s->Name, "Lase Gun");
    EXPECT_EQ(s->Counts, (std::vector<int>{1, 2}));
    EXPECT_EQ(s->ListString, (std::vector<std::string>{"a"}));
    EXPECT_EQ(s->reward.RewardID, "Gold");
    ASSERT_EQ(s->rewards.size(), 1u);
    EXPECT_EQ(s->rewards[0].RewardID, "Gold");  // a nested record starts from its own defaults
    EXPECT_EQ(s->rewards[0].Quantity, 4);
    EXPECT_EQ(s->Rate, 0.5f);

    auto empty = Read("{}", &error);
    ASSERT_TRUE(empty);
    // Compared as text, since Sample has no equality operator.
    EXPECT_EQ(Extension::SerializeObject(*empty), Extension::SerializeObject(Sample{}));
}

TEST(RecordJson, ConvertersReadPlainValuesTheirWay) {
    struct Case {
        const char* json;
        std::function<void(const Sample&)> check;
    };
    // Numbers may also come as text, and 12 becomes the text "12" in a text field. Fractions go to
    // the nearest integer, so -2.7 gives -3 and not -2. A null inside a list of texts becomes an
    // empty text there, whereas a null for a whole field keeps the default.
    const Case cases[] = {
        {R"({"Count":"7"})", [](const Sample& s) { EXPECT_EQ(s.Count, 7); }},
        {R"({"Count":7.5})", [](const Sample& s) { EXPECT_EQ(s.Count, 8); }},  // halves to even
        {R"({"Count":6.5})", [](const Sample& s) { EXPECT_EQ(s.Count, 6); }},
        {R"({"Count":-2.7})", [](const Sample& s) { EXPECT_EQ(s.Count, -3); }},
        {R"({"Counts":[1,2,3]})", [](const Sample& s) { EXPECT_EQ(s.Counts, (std::vector<int>{1, 2, 3})); }},
        {R"({"Rate":2})", [](const Sample& s) { EXPECT_EQ(s.Rate, 2.0f); }},
        {R"({"Rate":"0.25"})", [](const Sample& s) { EXPECT_EQ(s.Rate, 0.25f); }},
        {R"({"Rate":3.4028235e38})", [](const Sample& s) { EXPECT_EQ(s.Rate, 3.4028235e38f); }},
        {R"({"Flags":[true,false]})", [](const Sample& s) { EXPECT_EQ(s.Flags, (std::vector<bool>{true, false})); }},
        {R"({"On":"False"})", [](const Sample& s) { EXPECT_FALSE(s.On); }},
        {R"({"Name":12})", [](const Sample& s) { EXPECT_EQ(s.Name, "12"); }},
        {R"({"Names":["p",null]})", [](const Sample& s) { EXPECT_EQ(s.Names, (std::vector<std::string>{"p", ""})); }},
        {R"({"ListInt":[]})", [](const Sample& s) { EXPECT_TRUE(s.ListInt.empty()); }},
        {R"({"ListBool":[false]})", [](const Sample& s) { EXPECT_EQ(s.ListBool, (std::vector<bool>{false})); }},
        {R"({"byName":{"x":3,"y":null}})", [](const Sample& s) { EXPECT_EQ(s.byName.at("x"), 3); }},
        {R"({"shared":[4,5]})", [](const Sample& s) { EXPECT_EQ(*s.shared, (std::vector<int>{4, 5})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        auto s = Read(c.json, &error);
        // Stops the test on a failed read, because the check below dereferences the result.
        ASSERT_TRUE(s) << error;
        c.check(*s);
    }
}

TEST(RecordJson, ValuesThatDoNotConvertFailTheWholeRecordWithThePath) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message gives the path, what was expected and what was found; an error at the root has
    // no path. Counts[1] shows that null is no integer inside a list, although null for the whole
    // field is accepted. 4294967296 is 2^32 and does not fit an int. 1e308 is a valid double, but
    // the largest float is about 3.4e38, so -3.5e38 is refused too.
    const Case cases[] = {
        {R"({"ListInt":5})", "ListInt: expected an array, found number"},
        {R"({"ListString":"a"})", "ListString: expected an array, found string"},
        {R"({"Count":"seven"})", "Count: expected an integer, found the text \"seven\""},
        {R"({"Count":true})", "Count: expected an integer, found boolean"},
        {R"({"Count":4294967296})", "Count: value out of range: 4294967296"},
        {R"({"Counts":[1,null]})", "Counts[1]: expected an integer, found null"},
        {R"({"Rate":[1]})", "Rate: expected a number, found array"},
        {R"({"Rate":"NaN"})", "Rate: expected a finite number, found NaN"},
        {R"({"Rates":[1,"-Infinity"]})", "Rates[1]: expected a finite number, found -Infinity"},
        {R"({"Rate":1e308})", "Rate: number too large for a float: 1e+308"},
        {R"({"Rate":-3.5e38})", "Rate: number too large for a float: -3.5e+38"},
        {R"({"On":"yes"})", "On: expected a flag, found the text \"yes\""},
        {R"({"Name":{}})", "Name: expected a text, found object"},
        {R"({"kind":7})", "kind: value out of range: 7"},
        {R"({"rewards":[{"Quantity":1},{"Quantity":"x"}]})",
         "rewards[1].Quantity: expected an integer, found the text \"x\""},
        {R"([1,2])", "expected an object, found array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(Read(c.json, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(RecordJson, MalformedTextIsReportedNotThrown) {
    // The last text is a complete object with one brace too many, so leftover characters also
    // count as malformed.
    for (const char* text : {"", "{", "{\"Count\":}", "not json", "{\"a\":1}}"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(Read(text, &error));
        // Asks only that there is a reason, since its wording may come from the JSON parser.
        EXPECT_FALSE(error.empty());
    }
}

TEST(RecordJson, FloatsAreTheShortestTextThatReadsBackWithOneDecimalAtLeast) {
    // The added decimal also goes ahead of an exponent, so 1e20 is written as 1.0e+20. The last
    // value is the smallest normal float: eight digits are enough to identify it, so the ninth is
    // dropped.
    const std::pair<float, const char*> cases[] = {
        {2.0f, "2.0"},       {0.5f, "0.5"},   {0.1f, "0.1"},         {-3.0f, "-3.0"},         {133.1f, "133.1"},
        {1e20f, "1.0e+20"},  {0.0f, "0.0"},   {16777216.0f, "16777216.0"}, {1.17549435e-38f, "1.1754944e-38"},
    };
    for (auto [value, text] : cases) {
        Sample s;
        s.Rate = value;
        Json j = ToJson(s);
        // Two routes must agree: the number inside a dumped record and FloatText called directly.
        EXPECT_EQ(DumpJson(j["Rate"]), text);
        EXPECT_EQ(record::FloatText(value), text);
    }
    // Any float reads back as itself, and is written with no more digits than it needs.
    std::mt19937 rng(7);
    for (int i = 0; i < 8000; ++i) {
        // Random bit patterns, unlike random values in a range, reach all sizes of float,
        // denormals included. The fixed seed makes a failure repeatable.
        uint32_t bits = rng();
        float f;
        // Copies the bits over unchanged; a cast would convert the number instead.
        std::memcpy(&f, &bits, sizeof f);
        // Infinity and NaN have no JSON number, so those patterns are left out.
        if (!std::isfinite(f)) continue;
        Sample s;
        s.Rate = f;
        std::string text = Extension::SerializeObject(s);
        auto back = Read(text);
        ASSERT_TRUE(back) << text;
        // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&back->Rate, &f, sizeof f), 0) << text;
        char shortest[64];
        // Without a precision, std::to_chars gives the shortest text that reads back as the same
        // float. The two characters allowed on top are for an added ".0".
        auto end = std::to_chars(shortest, shortest + sizeof shortest, f).ptr;
        ASSERT_LE(record::FloatText(f).size(), size_t(end - shortest) + 2) << record::FloatText(f);
    }
}

TEST(RecordJson, DerivedRecordsWriteTheBaseFieldsFirst) {
    Derived d;
    d.ID = "Gun_01";
    EXPECT_EQ(Extension::SerializeObject(d), R"({"ID":"Gun_01","Level":2})");
    // Only the derived field is given, so ID keeps the default that Base declares.
    auto back = Extension::DeserializeObject<Derived>(R"({"Level":5})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ID, "base");
    EXPECT_EQ(back->Level, 5);
}

TEST(RecordJson, GameInfoKeepsDefaultsForMissingKeys) {
    // newKey matches no field and is passed over, so a record with more keys than the program
    // knows still reads.
    auto info = Extension::DeserializeObject<Master::GameInfo>(
        R"({"linkGooglePlay":"https://store.example/vexmora","timesLevelCompleteToShowRatingDialog":4,"newKey":1})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->linkGooglePlay, "https://store.example/vexmora");
    EXPECT_EQ(info->timesLevelCompleteToShowRatingDialog, 4);
    EXPECT_EQ(info->minTimesToShowTopUpDialog, 3);
    EXPECT_EQ(info->timesToShowTopUpDialog, 1);
    EXPECT_TRUE(info->showFirstTopUpDialog);
    // Writes out a default record in full, so a field that is renamed, moved, added or given
    // another default shows up as a changed text.
    EXPECT_EQ(Extension::SerializeObject(Master::GameInfo{}),
              R"({"linkWebsite":"","linkWebsiteTournaments":"","linkGooglePlay":"","linkAppStore":"",)"
              R"("linkGooglePlayDeveloperStore":"","linkAppsStoreDeveloperStore":"","deepLink":"",)"
              R"("shareAppflyerLink":"","bannerImageLink":"","linkToManualTopUpUsingMobile":"",)"
              R"("timesLevelCompleteToShowRatingDialog":0,"showFirstTopUpDialog":true,)"
              R"("minTimesToShowTopUpDialog":3,"timesToShowTopUpDialog":1})");
}

TEST(RecordJson, FieldsOutOfTheirRangeFailTheReadNamingRowAndField) {
    struct Case {
        const char* json;
        const char* error;  // empty: it reads
    };
    // The first row puts values on their limits, and both ends are accepted. The check comes after
    // conversion, so the text "101" is refused as a number. List elements are named by index and
    // map entries by key, as in Weights.b. An empty list that needs rows has a message of its own,
    // apart from the one for a wrong count.
    const Case cases[] = {
        {R"({"listRow":[{"Price":100,"Rate":10,"Bounds":[0,5],"Weights":{"a":1},"Extra":[-1,1]}]})", ""},
        {R"({"listRow":[{},{"Price":-1}]})", "listRow[1].Price: -1 is out of range 0 to 100"},
        {R"({"listRow":[{"Price":1e9}]})", "listRow[0].Price: 1000000000 is out of range 0 to 100"},
        {R"({"listRow":[{"Price":"101"}]})", "listRow[0].Price: 101 is out of range 0 to 100"},
        {R"({"listRow":[{"Rate":10.5}]})", "listRow[0].Rate: 10.5 is out of range 0 to 10"},
        {R"({"listRow":[{"Rate":"Infinity"}]})", "listRow[0].Rate: expected a finite number, found Infinity"},
        {R"({"listRow":[{"Bounds":[1,6]}]})", "listRow[0].Bounds[1]: 6 is out of range 0 to 5"},
        {R"({"listRow":[{"Bounds":[1]}]})", "listRow[0].Bounds: 1 rows, allowed 2 to 2"},
        {R"({"listRow":[{"Rows":[]}]})", "listRow[0].Rows: no rows, at least 1 needed"},
        {R"({"listRow":[{"Rows":[{},{},{},{}]}]})", "listRow[0].Rows: 4 rows, allowed 1 to 3"},
        {R"({"listRow":[{"Weights":{"a":0.5,"b":2}}]})", "listRow[0].Weights.b: 2 is out of range 0 to 1"},
        {R"({"listRow":[{"Extra":[0,-1.5]}]})", "listRow[0].Extra[1]: -1.5 is out of range -1 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        auto t = Extension::DeserializeObject<Table>(c.json, &error);
        // Looks at the first character of the expected message, so the read must succeed exactly
        // where no message is expected.
        EXPECT_EQ(bool(t), !*c.error);
        EXPECT_EQ(error, c.error);
    }
    // An absent or null required list is as empty as a written one.
    for (const char* json : {"{}", R"({"list":null})", R"({"list":[]})"}) {
        std::string error;
        EXPECT_FALSE(Extension::DeserializeObject<Required>(json, &error)) << json;
        // The minimum is enforced even when no key touched the list.
        EXPECT_EQ(error, "list: no rows, at least 1 needed");
    }
}

TEST(RecordJson, AFieldWithADefaultTakesItWithAWarningAndTheReadGoesOn) {
    // The warnings are read from this world's log, so it has to be in use before the first record
    // is read.
    vtest::TestWorld w;
    auto use = w.Use();
    std::string error;
    std::optional<Table> t;
    {
        // The prefix lasts as long as this object. The block ends it before the later read, whose
        // warning must come without it.
        WarningPrefix named("Owner: TableKey: ");
        t = Extension::DeserializeObject<Table>(R"({"listRow":[{},{"Shown":12,"Price":4}]})", &error);
    }
    ASSERT_TRUE(t) << error;
    // 12 is outside 0 to 9, so Shown falls back to 7. Price, which follows in the same row, is
    // still read as 4, so neither the row nor the rest of the read is lost.
    EXPECT_EQ(t->listRow[1].Shown, 7);
    EXPECT_EQ(t->listRow[1].Price, 4);
    EXPECT_TRUE(w.Log().Has("Owner: TableKey: listRow[1].Shown: 12 is out of range 0 to 9; the default is used"))
        << w.Log().Lines().back().text;
    // Without a loader's prefix the line names the path alone.
    ASSERT_TRUE(Extension::DeserializeObject<Ranged>(R"({"Shown":-1})"));
    EXPECT_TRUE(w.Log().Has("Shown: -1 is out of range 0 to 9; the default is used"));
}

TEST(RecordJson, APlayerRecordReadKeepingWhatReadsDropsOnlyTheDamagedValues) {
    vtest::TestWorld w;
    auto use = w.Use();
    struct Case {
        const char* json;
        std::function<void(const Stored&)> check;
        const char* warning;
    };
    // The loss is kept as small as the damage. A list row that is no object is removed and later
    // rows move up, so Gold ends at index 1. A bad value inside a row costs only that value:
    // Quantity returns to 1 and the row stays. A bad map entry goes alone, and a number too large
    // for an int leaves spins at 0.
    const Case cases[] = {
        {R"({"rewards":[{"RewardID":"Gem","Quantity":2},7,{"RewardID":"Gold","Quantity":3}],"day":"d","spins":4})",
         [](const Stored& s) {
             // Stops this check before an index could run past a shorter list.
             ASSERT_EQ(s.rewards.size(), 2u);
             EXPECT_EQ(s.rewards[1].RewardID, "Gold");
             EXPECT_EQ(s.day, "d");
             EXPECT_EQ(s.spins, 4);
         },
         "rewards[1]: expected an object, found number; the row is dropped"},
        {R"({"rewards":[{"RewardID":"Gem","Quantity":"x"}],"day":{},"spins":2})",
         [](const Stored& s) {
             ASSERT_EQ(s.rewards.size(), 1u);
             EXPECT_EQ(s.rewards[0].Quantity, 1);
             EXPECT_EQ(s.day, "none");
             EXPECT_EQ(s.spins, 2);
         },
         "day: expected a text, found object; dropped, the default is used"},
        {R"({"spins":4294967296,"counts":{"a":1,"b":[]}})",
         [](const Stored& s) {
             EXPECT_EQ(s.spins, 0);
             EXPECT_EQ(s.counts, (std::map<std::string, int>{{"a", 1}}));
         },
         "counts.b: expected an integer, found array; the entry is dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Returns the record itself and not an optional: damage inside it is no failure, and only
        // text without any record throws.
        Stored s = ReadReadableRecord<Stored>(c.json);
        c.check(s);
        // Looks for one warning per case, although the second and third texts each contain two
        // damaged values.
        EXPECT_TRUE(w.Log().Has(c.warning)) << w.Log().Lines().back().text;
        // The strict read still refuses the same text.
        EXPECT_THROW(ReadRecord<Stored>(c.json), std::runtime_error);
    }
    // An array at the root or text that does not parse leaves nothing to fill in, so even the
    // lenient read throws instead of returning a default record.
    EXPECT_THROW(ReadReadableRecord<Stored>("[1]"), std::runtime_error) << "no record at all";
    EXPECT_THROW(ReadReadableRecord<Stored>("{\"spins\":"), std::runtime_error) << "no JSON";
}
