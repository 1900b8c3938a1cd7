/*
 * Reports layout faults as readable strings, so an empty result means nothing was found and a test
 * can turn each string into a failure. Both public checks take a root path, gather the active
 * objects below it, drop those that show nothing, and compare what is left with a limit. The text
 * check measures labels with SDL_ttf after applying the widget's scale; the screen check clips
 * widgets to the masks above them before comparing with the display size.
 */
#include "LayoutChecks.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/ui/ObjectPath.h"

using namespace engine;

namespace vtest {

namespace {

// Walks the tree with an explicit stack. An inactive object is dropped before its children are
// pushed, so its whole subtree goes with it, and an inactive root gives an empty list.
std::vector<GameObject*> ActiveUnder(GameObject& root) {
    std::vector<GameObject*> out, todo{&root};
    while (!todo.empty()) {
        GameObject* g = todo.back();
        todo.pop_back();
        if (!g->ActiveInHierarchy()) continue;
        out.push_back(g);
        for (Transform* t : g->GetTransform().Children()) todo.push_back(&t->GetGameObject());
    }
    return out;
}

// The size the text takes wrapped greedily between words at `width`, as the front end draws it.
struct Need {
    // For a line that fits unwrapped this takes the whole line's width, which stays within the
    // caller's one-unit tolerance.
    int widestWord = 0;
    int height = 0;
};

Need Measure(TTF_Font* font, const std::string& text, float width) {
    Need need;
    const int lineSkip = TTF_FontLineSkip(font);
    size_t start = 0;
    // The test is <= so that a text ending in a newline still measures its last, empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h);
        int lines = 1;
        if (float(w) > width + 0.5f) {
            float used = 0;
            size_t pos = 0;
            while (pos < line.size()) {
                size_t end = line.find(' ', pos);
                // A word keeps the spaces that follow it, so the pieces join up to the full line
                // again.
                end = end == std::string::npos ? line.size() : line.find_first_not_of(' ', end);
                if (end == std::string::npos) end = line.size();
                const std::string word = line.substr(pos, end - pos);
                pos = end;
                // Trailing spaces count towards the next word's position but not towards whether
                // this word fits. At width 100, words 40 wide with their space and 36 without give
                // 40, then 80; the third would reach 116, so it starts line two.
                const size_t visible = word.find_last_not_of(' ');
                int ww = 0, wv = 0;
                TTF_SizeUTF8(font, word.c_str(), &ww, &h);
                if (visible != std::string::npos) TTF_SizeUTF8(font, word.substr(0, visible + 1).c_str(), &wv, &h);
                need.widestWord = std::max(need.widestWord, wv);
                // The first word on a line is never moved down, however wide; the caller catches
                // it through widestWord.
                if (used > 0 && used + float(wv) > width) {
                    ++lines;
                    used = 0;
                }
                used += float(ww);
            }
        } else {
            need.widestWord = std::max(need.widestWord, w);
        }
        need.height += lines == 1 ? std::max(h, 0) : lines * lineSkip;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return need;
}

}  // namespace

// A missing root or font comes back as an entry too, so a wrong path cannot pass as an empty
// result.
std::vector<std::string> TextOverflows(OffscreenView& screen, const std::string& rootPath) {
    auto use = screen.tw.Use();
    GameObject* root = engine::FindByPath(screen.tw.W(), rootPath);
    if (!root) return {"no " + rootPath};
    const std::string fontFile = frontend::DefaultFontFile();
    if (fontFile.empty() || TTF_Init() != 0) return {"no font"};
    std::vector<std::string> out;
    // Each size is opened once and shared by the labels that use it.
    std::map<int, TTF_Font*> fonts;
    for (GameObject* g : ActiveUnder(*root)) {
        const Text* text = g->GetComponent<Text>();
        if (!text || !text->IsActiveAndEnabled() || text->PlainText().empty() || g->Name() == "Caret") continue;
        if (text->GetColor().a <= 0.01f) continue;
        auto* rect = g->GetComponent<RectTransform>();
        // A scaled widget draws its text at the scaled size, as the front end does; a turned one
        // (a wheel's slot) keeps its own axes.
        const Vec3 lossy = g->GetTransform().LossyScale();
        // The vertical scale sizes both font and box height: font size 20 at scale 1.5 is measured
        // at 30, and a box 40 high becomes 60. A zero scale counts as 1.
        const float scale = std::fabs(lossy.y) > 0 ? std::fabs(lossy.y) : 1.0f;
        const Rect local = rect->GetRect();
        const Rect r(0, 0, local.width * std::fabs(lossy.x), local.height * scale);
        const int size = std::max(1, int(std::lround(float(text->fontSize) * scale)));
        // A reference into the map, so the font opened below is stored for later labels and for
        // the closing loop.
        TTF_Font*& font = fonts[size];
        if (!font) font = TTF_OpenFont(fontFile.c_str(), size);
        if (!font) continue;
        const Need need = Measure(font, text->PlainText(), r.width);
        if (float(need.widestWord) > r.width + 1 || float(need.height) > r.height + 1)
            out.push_back(PathOf(*g) + " \"" + text->PlainText() + "\" needs " + std::to_string(need.widestWord) + " x " +
                          std::to_string(need.height) + " in " + std::to_string(int(r.width)) + " x " +
                          std::to_string(int(r.height)));
    }
    // Fonts have to be closed before TTF_Quit shuts the library down.
    for (auto& [size, font] : fonts)
        if (font) TTF_CloseFont(font);
    TTF_Quit();
    return out;
}

std::vector<std::string> OffScreenWidgets(OffscreenView& screen, const std::string& rootPath) {
    auto use = screen.tw.Use();
    GameObject* root = engine::FindByPath(screen.tw.W(), rootPath);
    if (!root) return {"no " + rootPath};
    const auto& display = screen.tw->Service<engine::Screen>();
    const float w = float(display.width), h = float(display.height);
    std::vector<std::string> out;
    for (GameObject* g : ActiveUnder(*root)) {
        const Graphic* graphic = g->GetComponent<Graphic>();
        if (!graphic || !graphic->IsActiveAndEnabled() || graphic->GetColor().a <= 0.01f) continue;
        auto* rect = g->GetComponent<RectTransform>();
        if (!rect) continue;
        Rect r = rect->ScreenRect();
        if (r.width <= 0 || r.height <= 0) continue;
        // What a mask above lets through is what shows.
        for (Transform* p = g->GetTransform().Parent(); p; p = p->Parent())
            if (p->GetGameObject().GetComponent<RectMask2D>())
                if (auto* mr = p->GetGameObject().GetComponent<RectTransform>()) {
                    const Rect m = mr->ScreenRect();
                    // Intersects the two rectangles: a widget spanning 0 to 200 under a mask from
                    // 50 to 150 keeps 100. Without overlap the size is held at 0, and the widget
                    // is skipped after the loop.
                    const float x0 = std::max(r.x, m.x), y0 = std::max(r.y, m.y);
                    const float x1 = std::min(r.XMax(), m.XMax()), y1 = std::min(r.YMax(), m.YMax());
                    r = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
                }
        if (r.width <= 0 || r.height <= 0) continue;
        // One unit of slack on each side absorbs rounding in the layout.
        if (r.x < -1 || r.y < -1 || r.XMax() > w + 1 || r.YMax() > h + 1)
            out.push_back(PathOf(*g) + " at " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " size " +
                          std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)));
    }
    return out;
}

}  // namespace vtest
