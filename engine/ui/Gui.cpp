/*
 * Collects the label and texture commands that behaviours issue from OnGUI. Enabling a
 * GuiBehaviour registers it with the world's Gui; a hook at the end of the frame clears the old
 * list and calls the active drawers, so the commands stay readable until the next repaint.
 * ScreenText stands apart and just works out its own screen point.
 */
#include "engine/ui/Gui.h"

#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/GameObject.h"

namespace engine {

Gui::Gui(World& w) : world(w) {
    hook = world.AddPhaseHook(FramePhase::EndOfFrame, [this](World&) { Repaint(); });
}

Gui::~Gui() { world.RemovePhaseHook(hook); }

void Gui::Label(const Rect& r, const std::string& text, const GuiStyle& style) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Label;
    c.rect = r;
    c.text = text;
    c.style = style;
    commands.push_back(std::move(c));
}

void Gui::DrawTexture(const Rect& r, const std::string& texture, const std::string& material) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Texture;
    c.rect = r;
    c.texture = texture;
    c.material = material;
    commands.push_back(std::move(c));
}

void Gui::Register(GuiBehaviour* b) {
    for (auto& r : drawers)
        if (r.Get() == b) return;
    drawers.emplace_back(b);
}

void Gui::Unregister(GuiBehaviour* b) {
    std::erase_if(drawers, [b](const Ref<GuiBehaviour>& r) { return !r || r.Get() == b; });
}

void Gui::Repaint() {
    commands.clear();
    // OnGUI may enable or disable behaviours, which changes drawers, so the loop runs over a copy
    // and tests each reference when its turn comes.
    auto copy = drawers;
    for (auto& r : copy)
        if (GuiBehaviour* b = r.Get(); b && b->IsActiveAndEnabled()) b->OnGUI(*this);
}

void GuiBehaviour::OnEnable() { GetWorld().Service<Gui>().Register(this); }
void GuiBehaviour::OnDisable() {
    if (Gui* g = GetWorld().FindService<Gui>()) g->Unregister(this);
}

Vec2 ScreenText::ScreenPosition() const {
    const Screen& s = GetWorld().Service<Screen>();
    Vec3 p = GetTransform().Position();
    return Vec2(p.x * float(s.width), p.y * float(s.height)) + pixelOffset;
}

}  // namespace engine
