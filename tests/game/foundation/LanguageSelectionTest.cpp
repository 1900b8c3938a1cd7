/*
 * Runs the language dialogs against the localization service, first with a small three-language
 * table and then with the shipped one. Dialogs are opened through DialogController, given time to
 * finish their transition, and driven by calling their click handlers directly. The current
 * language is shared state: a tap changes it at once, and the way the dialog closes decides
 * whether it stays. The remaining tests check the shipped translations, the dialogs' own words and
 * Unicode upper-casing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/FoundationSetup.h"
#include "game/foundation/LanguageDialog.h"
#include "game/foundation/LanguageItem.h"
#include "game/foundation/LanguageSelectionDialog.h"
#include "game/foundation/TextCase.h"
#include "platform/i18n/Localization.h"
#include "tests/support/Harness.h"
#include "tests/support/UiHarness.h"

using game::LanguageItem;
using game::LanguageSelectionDialog;

namespace {

// A world with three languages, the dialogs installed and one localized label on screen. The table
// is loaded and English chosen before the label gets its term, so it starts out as "Play".
struct LanguageWorld {
    vtest::TestWorld tw;
    platform::Localization& loc;
    engine::Text* label = nullptr;
    LanguageWorld() : loc(tw->Service<platform::Localization>()) {
        loc.Load("Key,English[en],Spanish[es],German[de]\nMenu/Play,Play,Jugar,Spielen\n");
        loc.SetCurrentLanguage("English");
        game::FoundationSetup::Install(tw.W());
        game::RegisterLanguageTemplates(tw->GetResources());
        auto* go = tw.Make("PlayLabel");
        label = go->AddComponent<engine::Text>();
        go->AddComponent<platform::Localize>()->SetTerm("Menu/Play");
    }
    LanguageSelectionDialog* Open() {
        engine::GameObject* go = game::DialogController::Show(LanguageSelectionDialog::kTemplate);
        // Gives the opening transition time to end before a test taps anything. The result is null
        // if the dialog could not be shown or lacks its component.
        tw.StepSeconds(0.6f);
        return go ? go->GetComponent<LanguageSelectionDialog>() : nullptr;
    }
    // Looks a row up among the live items by its language name. The result is null when no such
    // row exists, so check it before use if the rows themselves are in doubt.
    LanguageItem* Row(const std::string& name) {
        for (LanguageItem* row : tw->FindObjectsOfType<LanguageItem>())
            if (row->languageName == name) return row;
        return nullptr;
    }
};

}  // namespace

TEST(LanguageSelectionTest, RowsTickTheCurrentLanguageAndATapSwitchesTheScreen) {
    LanguageWorld w;
    LanguageSelectionDialog* dialog = w.Open();
    ASSERT_NE(dialog, nullptr);
    // One row for each language in the loaded table.
    EXPECT_EQ(w.tw->CountObjectsOfType<LanguageItem>(), 3);
    ASSERT_NE(w.Row("English"), nullptr);
    EXPECT_TRUE(w.Row("English")->isCurrentLanguage);
    EXPECT_TRUE(w.Row("English")->assignObjects.tickIcon->ActiveSelf());

    // The tap applies the language right away as a preview. The step gives the label and the rows
    // time to pick up the change.
    w.Row("Spanish")->OnClick();
    w.tw.Step();
    EXPECT_EQ(w.loc.CurrentLanguage(), "Spanish");
    EXPECT_EQ(w.label->GetText(), "Jugar");  // texts on screen read their terms again
    EXPECT_TRUE(w.Row("Spanish")->isCurrentLanguage);
    EXPECT_FALSE(w.Row("English")->isCurrentLanguage);

    // Closing without OK undoes the preview: the language returns to the one that was current when
    // the dialog opened.
    dialog->CloseThis();
    w.tw.StepSeconds(0.6f);
    EXPECT_EQ(w.loc.CurrentLanguage(), "English");
    EXPECT_EQ(w.label->GetText(), "Play");
}

TEST(LanguageSelectionTest, OkKeepsTheChoiceAndAnyOtherCloseRestores) {
    LanguageWorld w;
    LanguageSelectionDialog* dialog = w.Open();
    w.Row("German")->OnClick();
    dialog->OKButtonOnClick();  // not the menu scene: kept, no reload
    w.tw.StepSeconds(0.6f);
    EXPECT_EQ(w.loc.CurrentLanguage(), "German");
    // The dialog is read after it has closed, so closing must hide it and not destroy it.
    EXPECT_FALSE(dialog->isShowing);

    // Opening again takes German as the language to go back to. That is why closing everything
    // after the Spanish tap ends in German and not in English, the language of the first opening.
    dialog = w.Open();
    w.Row("Spanish")->OnClick();
    game::DialogController::CloseAllDialogs();
    w.tw.StepSeconds(0.6f);
    EXPECT_EQ(w.loc.CurrentLanguage(), "German");
}

TEST(LanguageDialogTest, KnownOptionBecomesCurrentUnknownLeavesItAndBothClose) {
    LanguageWorld w;
    engine::GameObject* go = game::DialogController::Show(game::LanguageDialog::kTemplate);
    ASSERT_NE(go, nullptr);
    auto* dialog = go->GetComponent<game::LanguageDialog>();
    w.tw.StepSeconds(0.6f);
    // Replaces the options after the dialog is shown, so the test controls both entries. Index 0
    // names a language missing from the table, and index 1 carries a region in brackets.
    dialog->dropdownLanguage->options = {{"Klingon", ""}, {"Spanish (Mexico)", ""}};
    dialog->dropdownLanguage->SetValueWithoutNotify(0);
    // An unknown name leaves the language alone, but the dialog still closes, so the player is not
    // stuck in it.
    dialog->SubmitLanguage();
    EXPECT_EQ(w.loc.CurrentLanguage(), "English");
    EXPECT_FALSE(dialog->isShowing);

    // The earlier pointer is used again below, so this relies on the second Show bringing back the
    // same dialog object.
    game::DialogController::Show(game::LanguageDialog::kTemplate);
    w.tw.StepSeconds(0.6f);
    dialog->dropdownLanguage->options = {{"Klingon", ""}, {"Spanish (Mexico)", ""}};
    dialog->dropdownLanguage->SetValueWithoutNotify(1);
    dialog->SubmitLanguage();
    // "Spanish (Mexico)" selects the table's "Spanish": the bracketed region does not prevent the
    // match.
    EXPECT_EQ(w.loc.CurrentLanguage(), "Spanish");
}

TEST(LanguageSelectionTest, OkInTheMenuRebuildsItThroughTheLoadingScreen) {
    LanguageWorld w;
    int builds = 0;
    // The scene builder counts its runs, which makes every load of the menu visible as one more
    // build.
    w.tw->Scenes().Register("Menu", [&](engine::World&, engine::Scene&) { ++builds; });
    w.tw->Scenes().Load("Menu");
    // The load is carried out while the world steps, so the count is checked only after two
    // frames.
    w.tw.Step(2);
    ASSERT_EQ(builds, 1);

    // The first language tapped again before OK: nothing to rebuild.
    LanguageSelectionDialog* dialog = w.Open();
    w.Row("Spanish")->OnClick();
    w.Row("English")->OnClick();
    // What counts is the language at OK compared with the one at opening, not the number of taps.
    // English to Spanish and back is no change, so two seconds pass without a reload.
    dialog->OKButtonOnClick();
    w.tw.StepSeconds(2);
    EXPECT_EQ(builds, 1);

    dialog = w.Open();
    w.Row("German")->OnClick();
    dialog->OKButtonOnClick();
    // The rebuild passes through a loading screen and takes a varying number of frames, so the
    // test waits for the second build, with 300 as a limit against waiting forever.
    ASSERT_TRUE(w.tw.RunUntil([&] { return builds == 2; }, 300));
    EXPECT_EQ(w.loc.CurrentLanguage(), "German");
    EXPECT_EQ(w.tw->Scenes().ActiveName(), "Menu");
}

// The shipped table: every term has a text in every language it ships, with the same markup
// and placeholders as the English one, and the language dialogs offer exactly those languages.
TEST(ShippedLanguages, EveryTermHasATextInEveryLanguageAndTheDialogsOfferExactlyThem) {
    vtest::TestWorld tw;
    // Reads the raw table and not the service, so empty cells and repeated keys can be seen before
    // any fallback or merging could hide them.
    auto text = tw->GetResources().LoadText(platform::Localization::kTableResource);
    ASSERT_TRUE(text.has_value());
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    int bad = 0;
    ASSERT_TRUE(platform::ParseCsv(*text, rows, lines, bad)) << "line " << bad;
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> header = {"Key",          "English[en]",    "French[fr]",     "German[de]",
                                             "Spanish[es]",  "Portuguese[pt]", "Vietnamese[vi]", "Indonesian[id]"};
    EXPECT_EQ(rows[0], header);
    // Collects the <...> and {...} parts of a text, sorted, so a translation may reorder them but
    // not lose or alter one. For example, "{0} of <b>{1}</b>" gives </b>, <b>, {0}, {1}. An
    // unclosed mark ends the scan. The search resumes one character after each opening, so a
    // placeholder inside a tag is listed as well.
    auto marks = [](const std::string& s) {
        std::vector<std::string> out;
        for (size_t i = s.find_first_of("<{"); i != std::string::npos; i = s.find_first_of("<{", i + 1)) {
            size_t end = s.find(s[i] == '<' ? '>' : '}', i);
            if (end == std::string::npos) break;
            out.push_back(s.substr(i, end - i + 1));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::set<std::string> keys;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // A blank line parses as a single empty cell and is no entry.
        if (row.size() == 1 && row[0].empty()) continue;
        // Adds the table line and the key to every failure message inside this pass of the loop.
        SCOPED_TRACE("line " + std::to_string(lines[r]) + ": " + row[0]);
        EXPECT_TRUE(keys.insert(row[0]).second) << "a key twice";
        // Stops the test on a row of the wrong width, because the inner loop indexes the header by
        // the row's columns.
        ASSERT_EQ(row.size(), header.size());
        for (size_t c = 1; c < row.size(); ++c) {
            EXPECT_FALSE(row[c].empty()) << header[c];
            // Column 1 is English, the reference for the others; compared with itself it passes
            // trivially.
            EXPECT_EQ(marks(row[c]), marks(row[1])) << header[c];
        }
    }

    auto& loc = tw->Service<platform::Localization>();
    std::vector<std::string> names;
    for (const auto& l : loc.Languages()) names.push_back(l.name);
    const std::vector<std::string> shipped = {"English",    "French",     "German",    "Spanish",
                                              "Portuguese", "Vietnamese", "Indonesian"};
    // The service has to list the languages in the order of the header, without the bracketed
    // codes.
    EXPECT_EQ(names, shipped);
    game::FoundationSetup::Install(tw.W());
    engine::GameObject* first = game::DialogController::Show(game::LanguageDialog::kTemplate);
    ASSERT_NE(first, nullptr);
    std::vector<std::string> offered;
    for (const auto& option : first->GetComponent<game::LanguageDialog>()->dropdownLanguage->options)
        offered.push_back(option.text);
    // The dropdown is compared in order, since its options should follow the table.
    EXPECT_EQ(offered, shipped);
    // Closes the first dialog before the second is requested, so the two do not overlap.
    first->GetComponent<game::LanguageDialog>()->CloseImmediately();
    tw.StepSeconds(0.6f);
    engine::GameObject* list = game::DialogController::Show(LanguageSelectionDialog::kTemplate);
    ASSERT_NE(list, nullptr);
    tw.StepSeconds(0.6f);
    std::vector<std::string> rowsShown;
    for (LanguageItem* item : tw->FindObjectsOfType<LanguageItem>()) rowsShown.push_back(item->languageName);
    // The order of the found rows is not part of the check, so both lists are sorted. A missing,
    // extra or repeated language still makes them differ.
    std::sort(rowsShown.begin(), rowsShown.end());
    std::vector<std::string> sorted = shipped;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rowsShown, sorted);
}

// The framework's own words are terms: the language dialogs and the alerts' default buttons
// read in the chosen language, and a title's capitals follow Unicode.
TEST(ShippedLanguages, DialogWordsFollowTheLanguageAndTitlesUpperCaseByUnicode) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    auto& loc = tw->Service<platform::Localization>();
    game::FoundationSetup::Install(tw.W());
    ASSERT_TRUE(loc.SetCurrentLanguage("French"));
    game::DialogController::Show(game::LanguageDialog::kTemplate);
    tw.StepSeconds(0.6f);
    // The object is spelled "LenguajeDialog" in the hierarchy, and the path has to match that
    // spelling.
    EXPECT_EQ(ui.ReadText("LenguajeDialog/Main/Title"), "Langue");
    EXPECT_EQ(ui.ReadText("LenguajeDialog/Main/OKButton/Text"), "OK");
    game::DialogController::Show(LanguageSelectionDialog::kTemplate);
    tw.StepSeconds(0.6f);
    EXPECT_EQ(ui.ReadText("LanguageSelectionDialog/Main/CloseButton/Text"), "Fermer");
    // Buttons given as terms read in the language, and follow a switch.
    game::DialogController::ShowConfirmAlertDialog(loc.GetTerm("AlertDialog/Connect fail"), "", true, true);
    tw.StepSeconds(0.6f);
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "ÉCHEC DE LA CONNEXION");
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "Oui");
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/NoButton/Text"), "Non");
    // The alert stays open during the switch. Its button changes from "Oui" to "Ja" after one
    // step, so it must keep the term and not just the translated word.
    ASSERT_TRUE(loc.SetCurrentLanguage("German"));
    tw.Step();
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "Ja");
    EXPECT_EQ(ui.ReadText("LanguageSelectionDialog/Main/OKButton/Text"), "OK");
    EXPECT_EQ(ui.ReadText("LanguageSelectionDialog/Main/CloseButton/Text"), "Schließen");
    // A text that is no term is shown as given.
    game::DialogController::ShowConfirmAlertDialog("straße", "", true, false, nullptr, nullptr, "Weiter");
    tw.StepSeconds(0.6f);
    // The single letter ß becomes two capitals, so upper-casing can change the number of
    // characters.
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "STRASSE");
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "Weiter");
    ASSERT_TRUE(loc.SetCurrentLanguage("Vietnamese"));
    tw.Step();
    // "Weiter" survives the switch because it matches no term and is kept as literal text.
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/YesButton/Text"), "Weiter");
    game::DialogController::ShowLoadingAlertDialog("", true);
    tw.StepSeconds(0.6f);
    EXPECT_EQ(ui.ReadText("LoadingAlertDialog/Main/CancelButton/Text"), "Hủy");
    game::DialogController::ShowConfirmAlertDialog(loc.GetTerm("AlertDialog/Connect fail"), "", true, true);
    tw.StepSeconds(0.6f);
    // Vietnamese vowels carry two marks at once, and both must survive the upper-casing.
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/Title"), "KẾT NỐI THẤT BẠI");
    EXPECT_EQ(ui.ReadText("ConfirmAlertDialog/Main/NoButton/Text"), "Không");
}

TEST(TextCase, UpperCasesByUnicodeAndKeepsWhatHasNoCapital) {
    // Covers Latin with accents, Greek, Cyrillic and full-width letters. Final ς and plain σ share
    // the capital Σ, and dotless ı becomes a plain I, which takes fewer bytes in UTF-8. Characters
    // without case pass through, and the byte \xff, which is not valid UTF-8, is copied unchanged
    // instead of ending the text.
    const std::pair<const char*, const char*> cases[] = {
        {"abc xyz 123", "ABC XYZ 123"},
        {"échec de la connexion", "ÉCHEC DE LA CONNEXION"},
        {"straße", "STRASSE"},
        {"ñandú ¿sí?", "ÑANDÚ ¿SÍ?"},
        {"não é possível", "NÃO É POSSÍVEL"},
        {"kết nối thất bại ơ ư đ", "KẾT NỐI THẤT BẠI Ơ Ư Đ"},
        {"ÿ ı ł ž ǆ", "Ÿ I Ł Ž Ǆ"},
        {"αβγ ς άώ", "ΑΒΓ Σ ΆΏ"},
        {"привет ёж", "ПРИВЕТ ЁЖ"},
        {"日本語 ＡＢｃ", "日本語 ＡＢＣ"},
        {"bad \xff byte", "BAD \xff BYTE"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(game::TextCase::Upper(in), out) << in;
}
