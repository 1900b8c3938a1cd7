#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/FoundationSetup.h"
#include "game/foundation/LanguageDialog.h"
#include "game/foundation/LanguageItem.h"
#include "game/foundation/LanguageSelectionDialog.h"
#include "platform/i18n/Localization.h"
#include "tests/support/Harness.h"

using game::LanguageItem;
using game::LanguageSelectionDialog;

namespace {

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
        tw.StepSeconds(0.6f);
        return go ? go->GetComponent<LanguageSelectionDialog>() : nullptr;
    }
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
    EXPECT_EQ(w.tw->CountObjectsOfType<LanguageItem>(), 3);
    ASSERT_NE(w.Row("English"), nullptr);
    EXPECT_TRUE(w.Row("English")->isCurrentLanguage);
    EXPECT_TRUE(w.Row("English")->assignObjects.tickIcon->ActiveSelf());

    w.Row("Spanish")->OnClick();
    w.tw.Step();
    EXPECT_EQ(w.loc.CurrentLanguage(), "Spanish");
    EXPECT_EQ(w.label->GetText(), "Jugar");  // texts on screen read their terms again
    EXPECT_TRUE(w.Row("Spanish")->isCurrentLanguage);
    EXPECT_FALSE(w.Row("English")->isCurrentLanguage);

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
    EXPECT_FALSE(dialog->isShowing);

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
    dialog->dropdownLanguage->options = {{"Klingon", ""}, {"Spanish (Mexico)", ""}};
    dialog->dropdownLanguage->SetValueWithoutNotify(0);
    dialog->SubmitLanguage();
    EXPECT_EQ(w.loc.CurrentLanguage(), "English");
    EXPECT_FALSE(dialog->isShowing);

    game::DialogController::Show(game::LanguageDialog::kTemplate);
    w.tw.StepSeconds(0.6f);
    dialog->dropdownLanguage->options = {{"Klingon", ""}, {"Spanish (Mexico)", ""}};
    dialog->dropdownLanguage->SetValueWithoutNotify(1);
    dialog->SubmitLanguage();
    EXPECT_EQ(w.loc.CurrentLanguage(), "Spanish");
}

TEST(LanguageSelectionTest, OkInTheMenuRebuildsItThroughTheLoadingScreen) {
    LanguageWorld w;
    int builds = 0;
    w.tw->Scenes().Register("Menu", [&](engine::World&, engine::Scene&) { ++builds; });
    w.tw->Scenes().Load("Menu");
    w.tw.Step(2);
    ASSERT_EQ(builds, 1);

    // The first language tapped again before OK: nothing to rebuild.
    LanguageSelectionDialog* dialog = w.Open();
    w.Row("Spanish")->OnClick();
    w.Row("English")->OnClick();
    dialog->OKButtonOnClick();
    w.tw.StepSeconds(2);
    EXPECT_EQ(builds, 1);

    dialog = w.Open();
    w.Row("German")->OnClick();
    dialog->OKButtonOnClick();
    ASSERT_TRUE(w.tw.RunUntil([&] { return builds == 2; }, 300));
    EXPECT_EQ(w.loc.CurrentLanguage(), "German");
    EXPECT_EQ(w.tw->Scenes().ActiveName(), "Menu");
}
