// The settings dialog in the window: opened over the menu, its switches and log out pressed
// with the mouse.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/ui/ObjectPath.h"
#include "platform/i18n/Localization.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "OffscreenView.h"

using SettingsScreen = vtest::OffscreenFixture;

namespace {

// Ends with a slash so that a child's name can be appended directly; the lookup of Main itself has
// to spell the path without it.
const std::string kDialog = "DialogRoot/SettingsDialog/Main/";

// Active labels under `root` whose text does not fit its rectangle in the front end's font.
std::vector<std::string> Overflows(engine::GameObject& root) {
    std::vector<std::string> out;
    const std::string fontFile = frontend::DefaultFontFile();
    // A failed start of the font library is returned as an entry of its own. An empty list would
    // read as "everything fits" although nothing had been measured.
    if (TTF_Init() != 0) return {"no font engine"};
    // An explicit stack walks the tree depth first. Children are pushed before the checks below,
    // so an object without a label still has its descendants measured.
    std::vector<engine::GameObject*> todo{&root};
    while (!todo.empty()) {
        engine::GameObject* g = todo.back();
        todo.pop_back();
        for (engine::Transform* t : g->GetTransform().Children()) todo.push_back(&t->GetGameObject());
        const engine::Text* text = g->GetComponent<engine::Text>();
        if (!text || !g->ActiveInHierarchy() || text->PlainText().empty()) continue;
        // The font is opened at the label's own size, since the measured width and height depend
        // on it, and closed again before the next label.
        TTF_Font* font = TTF_OpenFont(fontFile.c_str(), text->fontSize);
        if (!font) continue;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text->PlainText().c_str(), &w, &h);
        TTF_CloseFont(font);
        engine::Rect r = g->GetComponent<engine::RectTransform>()->ScreenRect();
        // One pixel of slack absorbs rounding: in a rectangle 100 wide a text of 101 passes and
        // one of 102 is reported. Either dimension alone is enough to report the label.
        if (float(w) > r.width + 1 || float(h) > r.height + 1)
            out.push_back(engine::PathOf(*g) + " \"" + text->PlainText() + "\" needs " + std::to_string(w) + " in " +
                          std::to_string(int(r.width)));
    }
    TTF_Quit();
    return out;
}

// Active children of `parent` that overlap, apart from the two faces of one link state.
std::vector<std::string> Overlaps(engine::GameObject& parent) {
    // The two buttons of a pair stand for opposite states of one link and may share a place; other
    // overlapping children are reported.
    return vtest::OverlappingChildren(parent, {{"FacebookNotConnectButton", "FacebookConnectedButton"},
                                               {"GoogleNotConnectButton", "GoogleConnectedButton"}});
}

}  // namespace

TEST_F(SettingsScreen, TheSwitchesTurnWithTheMouseAndLogOutReturnsToTheLoginButtons) {
    screen.StartGame(dir.Path());
    screen.SignInAsGuest();
    auto scene = [&] { return screen.tw->Scenes().ActiveName(); };
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "FirstSetCharacterInfo"; }, 900, "the first setup"));
    screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
    screen.Type("Rin");
    screen.Click("FirstSetCharacterInfoCanvas/GoButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "Map_Training"; }, 600, "the training map"));
    screen.tw->Scenes().Load("Menu");
    screen.Seconds(1.0f);
    {
        // The dialogs the menu opens by itself on its first showing.
        auto use = screen.tw.Use();
        game::DialogController::CloseAllDialogs();
    }
    screen.Seconds(0.6f);
    screen.Click("MenuCanvas/Upper/SettingsButton");
    screen.Seconds(0.8f);
    // The language from its drop-down: the dialog reads in it at once, and back.
    screen.Click(kDialog + "LanguageDropdown");
    // The open list hangs under DialogRoot, not under the settings dialog, and its rows are named
    // by index and label, as in "Item 1: French". The frames in between let it appear before the
    // click looks for a row.
    screen.Frames(2);
    screen.Click("DialogRoot/Dropdown List/Item 1: French");
    screen.Frames(2);
    EXPECT_EQ(screen.ui.ReadText(kDialog + "Title"), "Paramètres");
    // English has to be back before the rest of the test, which compares the log out button with
    // its English text.
    screen.Click(kDialog + "LanguageDropdown");
    screen.Frames(2);
    screen.Click("DialogRoot/Dropdown List/Item 0: English");
    screen.Frames(2);
    EXPECT_EQ(screen.ui.ReadText(kDialog + "Title"), "Settings");
    screen.Click(kDialog + "MusicButton");
    screen.Click(kDialog + "SoundButton");
    screen.Seconds(0.3f);
    {
        auto use = screen.tw.Use();
        // The controller's flags show that the clicks reached the game's state; the Off faces
        // checked afterwards show that the dialog draws the same state.
        EXPECT_FALSE(game::AudioController::Instance()->isBackgroundMusicOn);
        EXPECT_FALSE(game::AudioController::Instance()->isSoundOn);
    }
    EXPECT_TRUE(screen.ui.Find(kDialog + "MusicButton/Off")->ActiveInHierarchy());
    EXPECT_TRUE(screen.ui.Find(kDialog + "SoundButton/Off")->ActiveInHierarchy());
    EXPECT_EQ(screen.ui.ReadText(kDialog + "LogoutButton/Text"), "Log out");
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/settings.png"));
    // The variable holds the file to write a copy to. The result is not asserted, so a copy that
    // cannot be written does not fail the test.
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);

    screen.Click(kDialog + "LogoutButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "Login"; }, 300, "the login scene"));
    screen.Seconds(0.5f);
    EXPECT_TRUE(screen.ui.Find("LoginCanvas/LoginButtons")->ActiveInHierarchy());
    // The default of 1 makes a missing key fail: the check passes only if logging out really
    // stored 0.
    EXPECT_EQ(screen.tw->Prefs().GetInt("isLoggedInBefore", 1), 0);
}

TEST_F(SettingsScreen, EveryLanguageKeepsTheDialogsWidgetsApartAndTheirTextsInside) {
    // Without the font no text can be measured, so the test is skipped instead of failing.
    if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
    screen.StartGame(dir.Path());
    screen.Frames(2);
    std::vector<std::string> languages;
    {
        auto use = screen.tw.Use();
        // The names are copied into a list of their own, because the loop below uses them after
        // this scope has ended and while it switches the current language.
        for (const auto& l : screen.tw->Service<platform::Localization>().Languages()) languages.push_back(l.name);
        ASSERT_TRUE(game::DialogController::Show("SettingsDialog"));
    }
    // A floor on the count: with an empty list the loop below would pass without checking
    // anything.
    ASSERT_GE(languages.size(), 7u);
    screen.Seconds(0.8f);
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        auto use = screen.tw.Use();
        ASSERT_TRUE(screen.tw->Service<platform::Localization>().SetCurrentLanguage(language));
        // One step lets the labels take up the new language before they are measured.
        screen.tw.Step(1);
        engine::GameObject* main = screen.ui.Find("DialogRoot/SettingsDialog/Main");
        ASSERT_TRUE(main);
        for (const auto& o : Overlaps(*main)) ADD_FAILURE() << o;
        // Both faces of the switches and of the links must fit, whichever shows.
        for (const char* face : {"MusicButton/Off", "SoundButton/Off", "FacebookConnectedButton", "GoogleConnectedButton"})
            screen.ui.Find(kDialog + face)->SetActive(true);
        // Overflows passes over inactive labels, which is why the hidden faces had to be switched
        // on first.
        for (const auto& o : Overflows(*main)) ADD_FAILURE() << o;
        // Hidden again so that the next language's overlap check does not meet faces left on by
        // this one.
        for (const char* face : {"MusicButton/Off", "SoundButton/Off", "FacebookConnectedButton", "GoogleConnectedButton"})
            screen.ui.Find(kDialog + face)->SetActive(false);
    }
}
