#pragma once
// What widgets draw: images, texts, world sprites, and the mesh every UI graphic hands to the
// renderer (a quad of its rectangle, after the mesh effects on its object have changed it).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Resources.h"
#include "engine/camera/Geometry.h"

namespace engine {

class Canvas;
class RectTransform;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct UIVertex {
    Vec3 position{0, 0, 0};  // local to the graphic's rectangle
    Color color;
    Vec2 uv{0, 0};
};

class Graphic : public Component {
    VEX_COMPONENT(Graphic, Component)
public:
    const Color& GetColor() const { return color; }
    void SetColor(const Color& c);
    // Changes the alpha, keeping the colour.
    void SetAlpha(float a);
    bool raycastTarget = true;

    // Tint from a selectable's transition and alpha from a toggle's check mark; the renderer
    // multiplies them with the colour.
    Color tint;
    float crossFadeAlpha = 1;

    RectTransform& Rect() const;
    Canvas* GetCanvas() const;

    // The mesh for the renderer, rebuilt when something changed.
    const std::vector<UIVertex>& Mesh();
    // The same for the rectangle the caller already knows (a draw list's), saving the walk up
    // the parents that finds it.
    const std::vector<UIVertex>& Mesh(const engine::Rect& rect);
    void SetVerticesDirty() { meshDirty = true; }

    void Awake() override;
    void OnEnable() override { meshDirty = true; }

protected:
    // Fills the vertices of the graphic for the given local rectangle.
    virtual void PopulateMesh(std::vector<UIVertex>& out, const engine::Rect& r) const;

    Color color;

private:
    std::vector<UIVertex> mesh;
    engine::Rect meshRect;
    bool meshDirty = true;
};

// Changes a graphic's mesh on every rebuild (vertex colours, positions).
class MeshEffect : public Component {
    VEX_COMPONENT(MeshEffect, Component)
public:
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) { (void)vertices; }
    void OnEnable() override;
    void OnDisable() override;
};

class Image : public Graphic {
    VEX_COMPONENT(Image, Graphic)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const Sprite* GetSprite() const { return sprite; }
    void SetSprite(const Sprite* s);
    // Loads the sprite by resource name; a missing one leaves no sprite (and a log line).
    void SetSprite(const std::string& resourcePath);
    std::string SpriteName() const { return sprite ? sprite->name : std::string(); }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float v);  // clamped to 0..1

protected:
    void PopulateMesh(std::vector<UIVertex>& out, const engine::Rect& r) const override;

private:
    const Sprite* sprite = nullptr;
    float fillAmount = 1;
};

// A run of text with one look, from the colour mark-up of a Text.
struct TextSpan {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0;  // 0: the text's font size
};

class Text : public Graphic {
    VEX_COMPONENT(Text, Graphic)
public:
    const std::string& GetText() const { return text; }
    void SetText(std::string t);
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    std::string font = "Default";

    // The text split into runs by the mark-up <color=#RRGGBB[AA]>, <b>, <i> and <size=N>
    // (only when richText); malformed tags stay in the text as written.
    std::vector<TextSpan> Spans() const;
    // The text without mark-up.
    std::string PlainText() const;

private:
    std::string text;
};

// A sprite drawn in the world (not part of a canvas).
class SpriteRenderer : public Component {
    VEX_COMPONENT(SpriteRenderer, Component)
public:
    const Sprite* sprite = nullptr;
    void SetSprite(const std::string& resourcePath);
    std::string SpriteName() const { return sprite ? sprite->name : std::string(); }
    Color color;
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
};

}  // namespace engine
