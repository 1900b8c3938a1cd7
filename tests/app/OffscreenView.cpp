/*
 * Runs a game world for a test as a player at the window would, with input queued as SDL events
 * that the next frame's pump picks up. A frame pumps events, steps the world and draws, in that
 * order, and the click, key and text helpers end by running at least one. Screen points count up
 * from the lower left while window rows count down from the top, so clicks and pixel look-ups flip
 * y on the way. Pixel checks read the copy of the picture taken by the last snap, which therefore
 * has to come after the frames of interest.
 */
#include "engine/Engine.h"
#include "OffscreenView.h"

#include <algorithm>
#include <set>

#include "app/GameStart.h"
#include "engine/ui/ObjectPath.h"
#include "game/shop/TopUpDataController.h"

namespace vtest {

using namespace engine;

namespace {
// SDL picks the video driver when the window opens; the tests never use a display.
WorldOptions Offscreen(WorldOptions options) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return options;
}
}  // namespace

// tw is the first member declared, so passing its options through Offscreen sets the driver hint
// before view is constructed, let alone opened.
OffscreenView::OffscreenView(WorldOptions options) : tw(Offscreen(std::move(options))) {
    frontend::FrontendOptions o;
    o.hidden = true;
    o.sound = false;
    // Kept from the options because ClickAt needs a height to flip y with, and the picture's own
    // height stays 0 until the first Snap.
    windowHeight = o.height;
    opened = view.Open(o, error);
}

void OffscreenView::StartGame(const std::string& dataDir) {
    app::StartGame(tw.W(), {dataDir, ""});
    app::AttachFrontend(tw.W(), view);
}

void OffscreenView::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(view.PumpEvents()) << "the window was closed";
        tw.Step();
        view.Draw();
    }
}

bool OffscreenView::FramesUntil(const std::function<bool()>& done, int maxFrames, const std::string& what) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
        Frames();
        // A fatal assertion inside Frames only returns from Frames, so the loop has to look for it
        // here or it would carry on with a closed window.
        if (::testing::Test::HasFatalFailure()) return false;
    }
    // Asked once more after the loop, so a condition that comes true on the very last frame still
    // counts. On success done therefore runs at least twice and should have no side effects.
    if (done()) return true;
    ADD_FAILURE() << "still waiting for " << what << " after " << maxFrames << " frames";
    return false;
}

std::string OffscreenView::Scene() { return tw->Scenes().ActiveName(); }

Rect OffscreenView::ScreenRectOf(const std::string& path) {
    auto use = tw.Use();
    GameObject* go = FindByPath(tw.W(), path);
    EXPECT_NE(go, nullptr) << path;
    // A widget that exists but is hidden is no failure here; it gives an empty rectangle, which
    // Click then reports by its width.
    if (!go || !go->ActiveInHierarchy()) return {};
    RectTransform* rt = go->GetComponent<RectTransform>();
    EXPECT_NE(rt, nullptr) << path << " has no rect";
    return rt ? rt->ScreenRect() : Rect{};
}

void OffscreenView::Push(SDL_Event e) { SDL_PushEvent(&e); }

void OffscreenView::ClickAt(Vec2 screen) {
    // In a 720-high window, screen y 200 becomes window row 520.
    int x = int(screen.x), y = windowHeight - int(screen.y);  // window rows run down
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
        // A frame after each event keeps the press and the release in separate pumps, so the world
        // steps once with the button down.
        Frames();
    }
    Frames();
}

void OffscreenView::Click(const std::string& path) {
    Rect r = ScreenRectOf(path);
    // The assertion returns before ClickAt, so no stray click lands at the centre of an empty
    // rectangle.
    ASSERT_GT(r.width, 0) << path << " is not on screen";
    ClickAt({r.x + r.width / 2, r.y + r.height / 2});
}

void OffscreenView::Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
    Frames();
}

void OffscreenView::Type(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL's text event holds a short, terminated piece; a longer text goes as several.
    const size_t piece = sizeof(e.text.text) - 1;
    // SDL 2's buffer has 32 bytes, so a piece is at most 31: a text of 40 bytes goes as 31 and 9.
    // An empty text pushes nothing but still runs the frame below.
    for (size_t at = 0; at < text.size(); at += piece) {
        std::string part = text.substr(at, piece);
        // Clearing the whole buffer ends a short last piece with a zero and removes what the piece
        // before it left behind.
        std::fill(std::begin(e.text.text), std::end(e.text.text), '\0');
        std::copy(part.begin(), part.end(), e.text.text);
        Push(e);
    }
    Frames();
}

bool OffscreenView::Snap() { return view.ReadPixels(width, height, rgba); }

Pixel OffscreenView::AtWindow(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is outside the " << width << " x " << height << " picture";
        // Real channels run from 0 to 255, so -1 cannot pass for a colour. Before the first Snap
        // the size is 0 x 0 and every pixel ends up here.
        return {-1, -1, -1};
    }
    // Rows lie one after another at four bytes a pixel: in a picture 1280 wide, pixel (2, 1)
    // starts at byte 5128.
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

Pixel OffscreenView::At(float screenX, float screenY) const { return AtWindow(int(screenX), height - 1 - int(screenY)); }

size_t OffscreenView::Colours() const {
    std::set<uint32_t> seen;
    // Alpha is left out of the packed value, so pixels that differ only in alpha count as one
    // colour.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return seen.size();
}

bool OffscreenView::Screenshot(const std::string& path) { return view.Screenshot(path); }

void OffscreenView::SignInAsGuest() {
    Frames(2);
    Click("PrivacyPolicyDialog/Main/AgreeButton");
    Seconds(0.5f);
    Click("LenguajeDialog/Main/OKButton");
    Seconds(0.5f);
    Click("LoginCanvas/LoginButtons/GuestButton");
}

void OffscreenView::EnterMenuAsGuest(const std::function<void()>& beforeMenu) {
    SignInAsGuest();
    if (!FramesUntil([&] { return Scene() != "Login"; }, 900, "the sign-in")) return;
    {
        auto use = tw.Use();
        if (beforeMenu) beforeMenu();
        // Set before the load, so the menu scene already comes up with the flag cleared.
        game::shop::TopUpDataController::Instance()->MainMenuFirstTime = false;
        tw->Scenes().Load("Menu");
    }
    if (!FramesUntil([&] { return Scene() == "Menu"; }, 120, "the menu")) return;
    Seconds(1.5f);
    // Several notices may be stacked, so the last one listed is closed until another dialog, or
    // none, is on top.
    while (!ui.ShowingDialogs().empty() && ui.ShowingDialogs().back() == "NoticeDialog") {
        Click("DialogRoot/NoticeDialog/Main/CloseButton");
        Seconds(1);
    }
}

std::vector<std::string> OverlappingChildren(engine::GameObject& parent, const AllowedOverlaps& allowed) {
    std::vector<std::pair<std::string, engine::Rect>> kids;
    for (engine::Transform* t : parent.GetTransform().Children()) {
        engine::GameObject& g = t->GetGameObject();
        if (!g.ActiveInHierarchy() || g.Name() == "Background") continue;
        if (auto* rt = g.GetComponent<engine::RectTransform>()) kids.emplace_back(g.Name(), rt->ScreenRect());
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < kids.size(); ++i)
        for (size_t j = i + 1; j < kids.size(); ++j) {
            const auto& [a, ra] = kids[i];
            const auto& [b, rb] = kids[j];
            if (allowed.count({a, b}) || allowed.count({b, a})) continue;
            // The shared width is the nearer right edge minus the farther left edge: spans 0..100
            // and 90..200 share 10, touching ones 0, and separate ones give a negative number.
            // Both sides must exceed one pixel to count.
            float w = std::min(ra.XMax(), rb.XMax()) - std::max(ra.XMin(), rb.XMin());
            float h = std::min(ra.YMax(), rb.YMax()) - std::max(ra.YMin(), rb.YMin());
            if (w > 1 && h > 1) out.push_back(a + " overlaps " + b);
        }
    return out;
}

void OffscreenView::EnterMenuAsNewPlayer(const std::string& name) {
    SignInAsGuest();
    if (!FramesUntil([&] { return Scene() == "FirstSetCharacterInfo"; }, 900, "the setup screen")) return;
    Seconds(0.5f);
    Click("FirstSetCharacterInfoCanvas/NickNameInput");
    Type(name);
    Click("FirstSetCharacterInfoCanvas/GoButton");
    if (!FramesUntil([&] { return Scene() != "FirstSetCharacterInfo"; }, 900, "the first scene")) return;
    if (Scene() != "Menu") tw->Scenes().Load("Menu");
    if (!FramesUntil([&] { return Scene() == "Menu"; }, 300, "the menu")) return;
    // The first menu after a login shows the operators' notices and the tournaments; the player
    // closes each, top first.
    Seconds(1.5f);
    // The limit of five rounds lets a dialog that refuses to close end in the failed check below
    // instead of an endless loop.
    for (int i = 0; i < 5 && !ui.ShowingDialogs().empty(); ++i) {
        Click("DialogRoot/" + ui.ShowingDialogs().back() + "/Main/CloseButton");
        Seconds(1);
    }
    EXPECT_TRUE(ui.ShowingDialogs().empty()) << "the menu's own dialogs are closed";
}

}  // namespace vtest
