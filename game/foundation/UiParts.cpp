#include "game/foundation/UiParts.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace game::ui {

engine::GameObject* Box(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 pivot,
                        engine::Vec2 size, engine::Vec2 at) {
    engine::GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetAnchors(anchor, anchor);
    r.SetPivot(pivot);
    r.SetSize(size);
    r.SetAnchoredPosition(at);
    return go;
}

engine::Text* Label(engine::GameObject& go, int size, engine::TextAnchor align) {
    auto* t = go.AddComponent<engine::Text>();
    t->fontSize = size;
    t->alignment = align;
    t->richText = false;
    t->raycastTarget = false;
    return t;
}

}  // namespace game::ui
