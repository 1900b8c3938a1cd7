/*
 * Keeps a radar panel in step with the markers of a world. Each marker enters a per-world list
 * when it awakes, and the panel's refresh turns that list into one child image per marker, reusing
 * images between frames. Both sides hold engine references, so a destroyed marker, image or centre
 * reads as null and is dropped or skipped. The query methods report what the last refresh left
 * behind.
 */
#include "game/foundation/MiniMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// Every marker made in the world, so the panel never walks the whole scene each frame.
struct MarkerList {
    std::vector<engine::Ref<MiniMapMarker>> markers;
};

}  // namespace

void MiniMapMarker::Awake() {
    auto& list = GetWorld().Service<MarkerList>().markers;
    // Purging here as well as in Refresh() keeps the list from collecting dead entries in a world
    // where no panel is running.
    std::erase_if(list, [](const engine::Ref<MiniMapMarker>& m) { return !m.Get(); });
    list.emplace_back(this);
}

MiniMap* MiniMap::Build(engine::GameObject& parent, engine::Vec2 anchor, float side, engine::Vec2 at) {
    engine::GameObject* go = parent.GetWorld().CreateObject(kObjectName, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSize({side, side});
    rect.SetAnchoredPosition(at);
    auto* back = go->AddComponent<engine::Image>();
    back->SetColor(engine::Color(0.05f, 0.12f, 0.1f, 0.55f));
    back->raycastTarget = false;
    return go->AddComponent<MiniMap>();
}

MiniMap* MiniMap::Instance() { return engine::CurrentWorld().FindObjectOfType<MiniMap>(); }

void MiniMap::SetCentre(engine::Transform* t) {
    // Null clears the centre, and Refresh() then measures from the world origin.
    centre = t ? &t->GetGameObject() : nullptr;
    Refresh();
}

engine::Transform* MiniMap::Centre() const { return centre.Get() ? &centre.Get()->GetTransform() : nullptr; }

void MiniMap::LateUpdate() { Refresh(); }

void MiniMap::Refresh() {
    auto& markers = GetWorld().Service<MarkerList>().markers;
    std::erase_if(markers, [](const engine::Ref<MiniMapMarker>& m) { return !m.Get(); });
    // Dots of markers that are gone go with them.
    std::erase_if(dots, [&](Dot& d) {
        // A dot that lost only its image is dropped too; the loop below makes a new one for its
        // marker, which is why the image needs no null check there.
        if (d.marker.Get() && d.image.Get()) return false;
        if (engine::Image* img = d.image.Get()) GetWorld().DestroyImmediate(&img->GetGameObject());
        return true;
    });
    for (const auto& ref : markers) {
        MiniMapMarker* m = ref.Get();
        if (!m) continue;
        auto it = std::find_if(dots.begin(), dots.end(), [&](const Dot& d) { return d.marker.Get() == m; });
        if (it == dots.end()) {
            engine::GameObject* go = GetWorld().CreateObject("Marker", &GetTransform());
            auto& rect = engine::RectOf(*go);
            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rect.SetSize({kDotSize, kDotSize});
            auto* img = go->AddComponent<engine::Image>();
            img->raycastTarget = false;
            dots.push_back({engine::Ref<MiniMapMarker>(m), engine::Ref<engine::Image>(img), {}});
            // Taken again after push_back, which may have moved the vector's storage.
            it = dots.end() - 1;
        }
        engine::Image* img = it->image.Get();
        engine::GameObject& dot = img->GetGameObject();
        const bool shown = m->IsActiveAndEnabled();
        if (dot.ActiveSelf() != shown) dot.SetActive(shown);
        // A hidden marker keeps its dot, inactive and with its old look and place, until it is
        // shown again.
        if (!shown) continue;
        if (it->sprite != m->SpriteName()) {
            it->sprite = m->SpriteName();
            img->SetSprite(it->sprite);
        }
        if (img->GetColor() != m->GetColor()) img->SetColor(m->GetColor());
        const engine::Vec3 origin = centre.Get() ? centre.Get()->GetTransform().Position() : engine::Vec3(0, 0, 0);
        const engine::Vec3 offset = m->GetTransform().Position() - origin;
        // Half a dot is taken off so that dots on the edge stay inside: a side of 200 gives 100 -
        // 7 = 93.
        const float half = engine::RectOf(GetGameObject()).Size().x * 0.5f - kDotSize * 0.5f;
        engine::Vec2 at{offset.x, offset.z};
        const float length = std::sqrt(at.x * at.x + at.y * at.y);
        const float reach = range > 0 ? range : 1;
        // Out of range: on the edge in its direction, so the player still sees where it is.
        if (length > reach) at = at * (reach / length);
        // World units to pixels, with world z as panel y. With half 93 and range 30, an offset of
        // (60, 80) is first cut to (18, 24), then lands at (55.8, 74.4).
        at = at * (half / reach);
        // A position that is not finite leaves the dot where it was.
        if (std::isfinite(at.x) && std::isfinite(at.y)) engine::RectOf(dot).SetAnchoredPosition(at);
    }
}

engine::Image* MiniMap::DotOf(const MiniMapMarker& marker) const {
    for (const Dot& d : dots)
        if (d.marker.Get() == &marker) {
            engine::Image* img = d.image.Get();
            return img && img->GetGameObject().ActiveSelf() ? img : nullptr;
        }
    return nullptr;
}

engine::Vec2 MiniMap::DotPosition(const MiniMapMarker& marker) const {
    engine::Image* img = DotOf(marker);
    // Zero also stands for a marker exactly at the centre; DotOf() tells the two apart.
    return img ? engine::RectOf(img->GetGameObject()).AnchoredPosition() : engine::Vec2{0, 0};
}

int MiniMap::VisibleDots() const {
    int n = 0;
    for (const Dot& d : dots)
        if (engine::Image* img = d.image.Get(); img && img->GetGameObject().ActiveSelf()) ++n;
    return n;
}

}  // namespace game
