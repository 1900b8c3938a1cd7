/*
 * Creates placed child objects and plain labels, and runs alerts that hide themselves after a
 * delay.
 */
#include "game/foundation/UiParts.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace game::ui {

engine::GameObject* Box(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 pivot,
                        engine::Vec2 size, engine::Vec2 at) {
    engine::GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    // Equal minimum and maximum anchors pin the box to a point, so its size doesn't stretch with
    // the parent.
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

void ShowTimedAlert(engine::Component& owner, engine::GameObject* alert, const std::string& text, float seconds,
                    engine::TaskId& hide) {
    // Leaves before `hide` is touched, so a pending hide stays as it was.
    if (!alert) return;
    alert->SetActive(true);
    if (engine::Transform* child = alert->GetTransform().Find("Text"))
        if (auto* label = child->GetGameObject().GetComponent<engine::Text>()) label->SetText(text);
    // Without this, a 3 second alert shown at 0 would hide a second one, shown at 2, at 3 instead
    // of 5.
    if (hide) owner.CancelDelay(hide);
    engine::Ref<engine::GameObject> ref(alert);
    // The delay belongs to `owner`, so it never outlives the field it clears.
    engine::TaskId* slot = &hide;
    hide = owner.Delay(
        seconds,
        [slot, ref] {
            *slot = 0;
            // The alert may have been destroyed during the wait; the reference then gives null.
            if (engine::GameObject* a = ref.Get()) a->SetActive(false);
        },
        true);
}

}  // namespace game::ui
