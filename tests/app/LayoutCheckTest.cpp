// The first screens a new player sees, checked as laid out on the window: no two sibling widgets
// overlap unless the screen means them to, and every label's text fits its rectangle in the
// front end's own font.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/ui/ObjectPath.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

using Allowed = vtest::AllowedOverlaps;

// Sibling widgets under `parentPath` that overlap (see vtest::OverlappingChildren).
std::vector<std::string> Overlaps(vtest::OffscreenView& screen, const std::string& parentPath, const Allowed& allowed) {
    auto use = screen.tw.Use();
    GameObject* parent = engine::FindByPath(screen.tw.W(), parentPath);
    if (!parent) return {"no " + parentPath};
    return vtest::OverlappingChildren(*parent, allowed);
}

// Labels under `rootPath` whose text is wider or taller than their rectangle.
std::vector<std::string> Overflows(vtest::OffscreenView& screen, const std::string& rootPath) {
    auto use = screen.tw.Use();
    std::vector<std::string> out;
    GameObject* root = engine::FindByPath(screen.tw.W(), rootPath);
    if (!root) return {"no " + rootPath};
    const std::string fontFile = frontend::DefaultFontFile();
    if (TTF_Init() != 0) return {"no font engine"};
    std::vector<GameObject*> todo{root};
    while (!todo.empty()) {
        GameObject* g = todo.back();
        todo.pop_back();
        for (Transform* t : g->GetTransform().Children()) todo.push_back(&t->GetGameObject());
        const Text* text = g->GetComponent<Text>();
        if (!text || !g->ActiveInHierarchy() || text->PlainText().empty() || g->Name() == "Caret") continue;
        TTF_Font* font = TTF_OpenFont(fontFile.c_str(), text->fontSize);
        if (!font) continue;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text->PlainText().c_str(), &w, &h);
        TTF_CloseFont(font);
        Rect r = g->GetComponent<RectTransform>()->ScreenRect();
        if (float(w) > r.width + 1 || float(h) > r.height + 1)
            out.push_back(PathOf(*g) + " \"" + text->PlainText() + "\" needs " + std::to_string(w) + " x " + std::to_string(h) +
                          " in " + std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)));
    }
    TTF_Quit();
    return out;
}

class FirstScreens : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        if (frontend::DefaultFontFile().empty()) GTEST_SKIP() << "no DejaVu font on this machine";
        screen.StartGame(dir.Path());
        screen.Frames(2);
        ASSERT_EQ(screen.Scene(), "Login");
    }
};

TEST_F(FirstScreens, TheLoginAndSetupScreensKeepTheirWidgetsApartAndTheirTextsInside) {
    screen.Seconds(0.5f);
    // The loading and download bars share one place: only one of them shows at a time.
    const Allowed loginAllowed{{"LoadingBar", "DownloadingAssetBar"}};
    for (const auto& o : Overlaps(screen, "LoginCanvas", loginAllowed)) ADD_FAILURE() << "login: " << o;
    for (const auto& o : Overlaps(screen, "LoginCanvas/LoginButtons", {})) ADD_FAILURE() << "login: " << o;

    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    for (const auto& o : Overlaps(screen, "LenguajeDialog/Main", {})) ADD_FAILURE() << "language: " << o;
    for (const auto& o : Overflows(screen, "LenguajeDialog")) ADD_FAILURE() << "language: " << o;
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    for (const auto& o : Overflows(screen, "LoginCanvas")) ADD_FAILURE() << "login: " << o;

    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup screen"));
    screen.Seconds(0.5f);
    // A refused name puts the red line up between the field and the Go button.
    screen.Click("FirstSetCharacterInfoCanvas/GoButton");
    screen.Seconds(0.2f);
    for (const auto& o : Overlaps(screen, "FirstSetCharacterInfoCanvas", {})) ADD_FAILURE() << "setup: " << o;
    for (const auto& o : Overflows(screen, "FirstSetCharacterInfoCanvas")) ADD_FAILURE() << "setup: " << o;
    screen.Screenshot("first-setup-layout.png");
}

}  // namespace
