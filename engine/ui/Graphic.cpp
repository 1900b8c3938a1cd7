/*
 * Builds the vertices and text runs that widgets give to the renderer. Setters mark the mesh dirty
 * only on a real change; Mesh rebuilds it on demand, calling the virtual PopulateMesh for the quad
 * and then letting active effects edit it one after another. Image shrinks the quad for linear
 * fills, while Text keeps the plain quad and offers its mark-up separately through Spans.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cstdlib>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/GameObject.h"

namespace engine {

void Graphic::SetColor(const Color& c) {
    if (color == c) return;
    color = c;
    meshDirty = true;
}

void Graphic::SetAlpha(float a) {
    Color c = color;
    c.a = a;
    SetColor(c);
}

RectTransform& Graphic::Rect() const { return RectOf(GetGameObject()); }
Canvas* Graphic::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }
void Graphic::Awake() { RectOf(GetGameObject()); }

void Graphic::PopulateMesh(std::vector<UIVertex>& out, const engine::Rect& r) const {
    // The corner order is (min, min), (min, max), (max, max), (max, min), with uv 0 at the minimum
    // and 1 at the maximum of each axis.
    out.push_back({Vec3(r.XMin(), r.YMin(), 0), color, {0, 0}});
    out.push_back({Vec3(r.XMin(), r.YMax(), 0), color, {0, 1}});
    out.push_back({Vec3(r.XMax(), r.YMax(), 0), color, {1, 1}});
    out.push_back({Vec3(r.XMax(), r.YMin(), 0), color, {1, 0}});
}

const std::vector<UIVertex>& Graphic::Mesh() { return Mesh(Rect().GetRect()); }

const std::vector<UIVertex>& Graphic::Mesh(const engine::Rect& r) {
    // The rectangle is part of the cache check, so a resize causes a rebuild without any setter
    // being called.
    if (!meshDirty && r == meshRect) return mesh;
    // Cleared before the rebuild, so an effect that calls SetVerticesDirty while it runs gets
    // another rebuild at the next call.
    meshDirty = false;
    meshRect = r;
    mesh.clear();
    PopulateMesh(mesh, r);
    // A graphic that produced no vertices, such as an image filled to 0, skips its effects.
    if (!mesh.empty())
        for (MeshEffect* e : GetGameObject().GetComponents<MeshEffect>())
            if (e->IsActiveAndEnabled()) e->ModifyMesh(mesh);
    return mesh;
}

void MeshEffect::OnEnable() {
    if (Graphic* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}
void MeshEffect::OnDisable() {
    if (Graphic* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}

// ---- Image ----

void Image::SetSprite(const Sprite* s) {
    if (sprite == s) return;
    sprite = s;
    SetVerticesDirty();
}

void Image::SetSprite(const std::string& resourcePath) { SetSprite(GetWorld().GetResources().LoadSprite(resourcePath)); }

void Image::SetFillAmount(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == fillAmount) return;
    fillAmount = v;
    SetVerticesDirty();
}

void Image::PopulateMesh(std::vector<UIVertex>& out, const engine::Rect& r) const {
    engine::Rect q = r;
    if (type == Type::Filled) {
        if (fillMethod == FillMethod::Vertical) {
            // At 0.25 a rectangle 200 high gives a quad 50 high. It stays at the minimum edge
            // unless the origin is 1, which shifts it by 150.
            q.height = r.height * fillAmount;
            if (fillOrigin == 1) q.y = r.YMax() - q.height;
        } else if (fillMethod == FillMethod::Horizontal) {
            q.width = r.width * fillAmount;
            if (fillOrigin == 1) q.x = r.XMax() - q.width;
        }
        // Radial fills are drawn by the renderer from fillAmount; the mesh stays the full quad.
        if (fillAmount <= 0) return;
    }
    Graphic::PopulateMesh(out, q);
}

// ---- Text ----

void Text::SetText(std::string t) {
    if (t == text) return;
    text = std::move(t);
    SetVerticesDirty();
}

namespace {
struct Style {
    Color color;
    bool bold, italic;
    int size;
    std::string tag;
};
}  // namespace

std::vector<TextSpan> Text::Spans() const {
    std::vector<TextSpan> out;
    // The bottom entry is the component's own look and is never popped, so back() is valid
    // throughout.
    std::vector<Style> stack{{color, fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic,
                              fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic, 0, ""}};
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        const Style& s = stack.back();
        out.push_back({run, s.color, s.bold, s.italic, s.size});
        run.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool handled = false;
                if (!tag.empty() && tag[0] == '/') {
                    std::string name = tag.substr(1);
                    // Only the innermost open tag can be closed: with b and then i open, a closing
                    // b matches nothing and stays as text.
                    if (stack.size() > 1 && stack.back().tag == name) {
                        // The run so far belongs to the style being left, so it must go out before
                        // the pop.
                        flush();
                        stack.pop_back();
                        handled = true;
                    }
                } else {
                    Style s = stack.back();
                    if (tag == "b") {
                        s.bold = true, s.tag = "b", handled = true;
                    } else if (tag == "i") {
                        s.italic = true, s.tag = "i", handled = true;
                    } else if (tag.rfind("color=", 0) == 0) {
                        std::string v = tag.substr(6);
                        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                        Color c;
                        if (Color::FromHex(v, c)) s.color = c, s.tag = "color", handled = true;
                    } else if (tag.rfind("size=", 0) == 0) {
                        char* end = nullptr;
                        long n = std::strtol(tag.c_str() + 5, &end, 10);
                        // The whole value has to be a positive number: 20 is accepted, while 20px
                        // leaves the tag in the text.
                        if (end && *end == 0 && n > 0) s.size = int(n), s.tag = "size", handled = true;
                    }
                    if (handled) {
                        flush();
                        stack.push_back(s);
                    }
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Takes a single character of a rejected tag, so a valid tag starting inside it is still
        // found: of two opening brackets before a b tag's name, the first becomes text and the
        // second opens bold.
        run += text[i++];
    }
    flush();
    return out;
}

std::string Text::PlainText() const {
    std::string s;
    // With richText off this gives the text unchanged, mark-up included.
    for (auto& span : Spans()) s += span.text;
    return s;
}

void SpriteRenderer::SetSprite(const std::string& resourcePath) { sprite = GetWorld().GetResources().LoadSprite(resourcePath); }

}  // namespace engine
