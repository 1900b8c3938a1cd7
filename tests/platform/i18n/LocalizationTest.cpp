// Localisation table: languages in table order, lookups with fall-backs, the kept choice.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "platform/i18n/Localization.h"
#include "support/Harness.h"

using namespace engine;
using platform::Localization;

namespace {

// The rows cover the parser's edge cases: language codes with and without a space before the
// bracket, an empty last cell for Maps/City, and quoted cells holding a comma, doubled quotes and
// a line break.
const char* kTable =
    "Key,English[en],Español [es],Tiếng Việt[vi]\r\n"
    "Loading,Loading...,Cargando...,Đang tải...\r\n"
    "Maps/City,City,Ciudad,\r\n"
    "\"Multi, line\",\"Say \"\"hi\"\"\nnow\",Di hola,Chào\r\n";

TEST(Localization, LanguagesTermsAndFallbacks) {
    vtest::TestWorld tw;
    auto& loc = tw->Service<Localization>();
    ASSERT_TRUE(loc.Load(kTable));
    ASSERT_EQ(loc.Languages().size(), 3u);
    EXPECT_EQ(loc.Languages()[1].name, "Español");
    EXPECT_EQ(loc.Languages()[2].code, "vi");
    EXPECT_EQ(loc.CurrentLanguage(), "English") << "the system language";
    EXPECT_EQ(loc.GetTerm("Multi, line"), "Say \"hi\"\nnow");
    ASSERT_TRUE(loc.SetCurrentLanguage("Tiếng Việt"));
    EXPECT_EQ(loc.CurrentLanguageCode(), "vi");
    EXPECT_EQ(loc.GetTerm("Loading"), "Đang tải...");
    EXPECT_EQ(loc.GetTerm("Maps/City"), "City") << "an empty cell falls back to the first language";
    // A missing term shows its key and is reported once.
    EXPECT_EQ(loc.GetTerm("Gamemodes/Zombie"), "Gamemodes/Zombie");
    EXPECT_EQ(loc.GetTerm("Gamemodes/Zombie"), "Gamemodes/Zombie");
    int warnings = 0;
    // Each comparison adds 0 or 1, so this counts the log lines with exactly this text. The two
    // lookups above must leave one.
    for (auto& l : tw.Log().Lines()) warnings += l.text == "Localization: missing term \"Gamemodes/Zombie\"";
    EXPECT_EQ(warnings, 1);
}

TEST(Localization, KnowsLanguagesIgnoringRegion) {
    vtest::TestWorld tw;
    auto& loc = tw->Service<Localization>();
    loc.Load(kTable);
    struct Case {
        const char* name;
        bool ignoreRegion;
        bool known;
    } cases[] = {
        {"English", true, true},          {"english", false, true},      {"English (Canada)", true, true},
        {"English (Canada)", false, false}, {"es-MX", true, true},       {"en_US", true, true},
        {"French", true, false},          {"", true, false},             {"Español", false, true},
    };
    // With the region ignored, "English (Canada)" matches by its name and "es-MX" and "en_US" by
    // their language code, with either separator. Without that switch "English (Canada)" is
    // unknown, though "english" still matches despite its letter case.
    for (auto& c : cases) EXPECT_EQ(loc.HasLanguage(c.name, c.ignoreRegion), c.known) << c.name;
    // A refused choice leaves the current language as it was.
    EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(loc.CurrentLanguage(), "English");
    // Setting a language ignores the region as well, and the table's own name becomes the current
    // one.
    EXPECT_TRUE(loc.SetCurrentLanguage("Español (México)"));
    EXPECT_EQ(loc.CurrentLanguage(), "Español");
}

TEST(Localization, ChoiceIsKeptAndTextsFollowIt) {
    vtest::TempDir dir;
    {
        // The inner block destroys this world before the second one is built on the same folder,
        // so the choice can carry over only through what was kept there.
        vtest::TestWorld tw(vtest::DefaultOptions("a", dir.Path()));
        auto& loc = tw->Service<Localization>();
        loc.Load(kTable);
        GameObject* label = tw.Make("Label");
        label->AddComponent<Text>();
        auto* l = label->AddComponent<platform::Localize>();
        l->SetTerm("Loading");
        EXPECT_EQ(label->GetComponent<Text>()->GetText(), "Loading...");
        auto* row = tw.Make("Row")->AddComponent<platform::SetLanguage>();
        row->languageName = "Español";
        // The message reaches SetLanguage by method name. The label's text must change within this
        // call, as the world is not stepped before the next check.
        row->GetGameObject().SendMessage("ApplyLanguage");
        EXPECT_EQ(label->GetComponent<Text>()->GetText(), "Cargando...");
    }
    vtest::TestWorld again(vtest::DefaultOptions("b", dir.Path()));
    auto& loc = again->Service<Localization>();
    loc.Load(kTable);
    EXPECT_EQ(loc.CurrentLanguage(), "Español");
}

TEST(Localization, MalformedTablesAreReported) {
    vtest::TestWorld tw;
    auto& loc = tw->Service<Localization>();
    EXPECT_FALSE(loc.Load("Key\nA\n", "t1"));
    EXPECT_TRUE(tw.Log().Has(LogLevel::Error, "Localization: t1 has no language columns"));
    EXPECT_FALSE(loc.Load("Key,English[en]\nA,\"open\n", "t2"));
    EXPECT_TRUE(tw.Log().Has(LogLevel::Error, "Localization: t2 line 2: a quoted cell is not closed"));
    // Bad rows don't reject the whole table. Row A has two cells for one language and is dropped;
    // B appears twice and keeps its first value, "2".
    EXPECT_TRUE(loc.Load("Key,English[en]\nA,1,2\nB,2\nB,3\n", "t3"));
    EXPECT_TRUE(tw.Log().Has(LogLevel::Error, "Localization: t3 line 2: more cells than languages"));
    EXPECT_FALSE(loc.HasTerm("A"));
    EXPECT_EQ(loc.GetTerm("B"), "2");
}

TEST(Localization, ShippedTableLoads) {
    vtest::TestWorld tw;
    // There is no Load call here: the table checked is the one the service already holds.
    auto& loc = tw->Service<Localization>();
    ASSERT_FALSE(loc.Languages().empty());
    EXPECT_EQ(loc.Languages()[0].name, "English");
    EXPECT_GT(loc.TermCount(), 0u);
    EXPECT_EQ(tw.Log().Count(LogLevel::Error), 0);
}

}  // namespace
