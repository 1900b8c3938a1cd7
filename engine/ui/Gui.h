#pragma once
// Immediate-mode drawing for debug overlays: behaviours draw labels and textures every frame
// from OnGUI; the commands of the last frame stay readable (the renderer draws them, tests read
// them). Rectangles are screen pixels with the origin at the upper left, y downwards.
// Also the legacy screen-space text placed by viewport position.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/camera/Geometry.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct GuiStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0;  // 0: the default size
    FontStyle fontStyle = FontStyle::Normal;
    Color textColor{1, 1, 1, 1};
};

struct GuiCommand {
    enum class Kind { Label, Texture };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    GuiStyle style;
    std::string texture;
    std::string material;
};

class GuiBehaviour;

class Gui {
public:
    explicit Gui(World& w);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    void Label(const Rect& r, const std::string& text, const GuiStyle& style = {});
    void DrawTexture(const Rect& r, const std::string& texture, const std::string& material = "");
    const std::vector<GuiCommand>& Commands() const { return commands; }

    void Register(GuiBehaviour* b);
    void Unregister(GuiBehaviour* b);

private:
    void Repaint();
    World& world;
    int hook = 0;
    std::vector<GuiCommand> commands;
    std::vector<Ref<GuiBehaviour>> drawers;
};

// A behaviour that draws with Gui once a frame (at the end of the frame) while enabled.
class GuiBehaviour : public Component {
    VEX_COMPONENT(GuiBehaviour, Component)
public:
    virtual void OnGUI(Gui& gui) { (void)gui; }
    void OnEnable() override;
    void OnDisable() override;
};

// Legacy screen text: the object's position x and y is its viewport position.
class ScreenText : public Component {
    VEX_COMPONENT(ScreenText, Component)
public:
    std::string text;
    TextAnchor anchor = TextAnchor::UpperLeft;
    enum class Alignment { Left, Center, Right } alignment = Alignment::Left;
    Vec2 pixelOffset{0, 0};
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    Color color{1, 1, 1, 1};
    // Screen point of the text's anchor: viewport position times the screen, plus the offset.
    Vec2 ScreenPosition() const;
};

}  // namespace engine
