#pragma once
// The radar panel of the match screens: it follows one centre object and shows one dot per
// marker in the world (fighters and zombies carry one on a child). The screens choose the
// centre and the marker colours; the owners switch a marker's image or hide it.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
class Transform;
}  // namespace engine

namespace game {

class MiniMapMarker : public engine::Component {
    VEX_COMPONENT(MiniMapMarker, engine::Component)
public:
    static constexpr const char* kAlive = "player_marker";
    static constexpr const char* kDead = "player_marker_dead";

    void SetSprite(const std::string& name) { sprite = name; }
    const std::string& SpriteName() const { return sprite; }
    void SetColor(const engine::Color& c) { color = c; }
    const engine::Color& GetColor() const { return color; }

    void Awake() override;

private:
    std::string sprite = kAlive;
    engine::Color color{1, 1, 1, 1};
};

class MiniMap : public engine::Component {
    VEX_COMPONENT(MiniMap, engine::Component)
public:
    static constexpr const char* kObjectName = "MiniMap";
    static constexpr float kDotSize = 14;

    // A square panel of `side` pixels under `parent`, anchored and placed as given.
    static MiniMap* Build(engine::GameObject& parent, engine::Vec2 anchor, float side, engine::Vec2 at);
    // The scene's minimap; none when the screen has no panel.
    static MiniMap* Instance();

    // World units from the centre to the panel's edge; markers further out sit on the edge.
    float range = 30;

    void SetCentre(engine::Transform* t);
    engine::Transform* Centre() const;

    void LateUpdate() override;
    // Brings the dots up to date now (the frame's late step does it otherwise).
    void Refresh();

    // The dot that shows `marker`, null while the marker is hidden or not yet drawn.
    engine::Image* DotOf(const MiniMapMarker& marker) const;
    // Where that dot sits, relative to the panel's centre (pixels, y up).
    engine::Vec2 DotPosition(const MiniMapMarker& marker) const;
    int VisibleDots() const;

private:
    struct Dot {
        engine::Ref<MiniMapMarker> marker;
        engine::Ref<engine::Image> image;
        std::string sprite;
    };
    engine::Ref<engine::GameObject> centre;
    std::vector<Dot> dots;
};

}  // namespace game
