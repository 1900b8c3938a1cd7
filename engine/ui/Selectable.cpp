/*
 * Implements the press, hover and tint state shared by the widgets, and the value logic of
 * buttons, toggles and sliders on top of it. Pointer handlers check IsInteractable before they act
 * on a value, then go through one private Set per widget, which drops unchanged values, updates
 * the visuals and raises the event if asked. A toggle that turns on tells its group, which turns
 * the others off through the same Set.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// ---- Selectable ----

void Selectable::Awake() {
    RectOf(GetGameObject());
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool v) {
    interactable = v;
    if (!v) pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const { return interactable && IsActiveAndEnabled() && GroupStateOf(GetGameObject()).interactable; }

// The order is the priority: a disabled widget shows as disabled even under the pointer, and a
// press hides the highlight.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pressed) return State::Pressed;
    if (hovered) return State::Highlighted;
    return State::Normal;
}

unsigned Selectable::PointerEvents() const { return kPointerDown | kPointerUp | kPointerEnter | kPointerExit | kSelect | kDeselect; }

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed = true;
    GetWorld().Service<UiSystem>().SetSelected(&GetGameObject());
    ApplyTint();
}

// Doesn't ask IsInteractable, so a widget disabled in mid-press still loses its pressed flag on
// release.
void Selectable::OnPointerUp(const PointerEventData&) {
    pressed = false;
    ApplyTint();
}

// Hover is tracked while the widget isn't interactable too, so the highlight is right as soon as
// it becomes usable again.
void Selectable::OnPointerEnter(const PointerEventData&) {
    hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    hovered = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    // Clears both flags so the widget doesn't come back pressed or highlighted from before it was
    // disabled.
    pressed = hovered = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g || transition != Transition::ColorTint) return;
    Color c = colors.normalColor;
    switch (CurrentState()) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    float m = colors.colorMultiplier;
    // Each channel, alpha included, is capped at 1: with a multiplier of 1.5, a pressed 0.784
    // becomes 1 and a disabled alpha of 0.502 becomes about 0.753.
    g->tint = Color(std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m));
}

// ---- Button ----

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

// ---- ToggleGroup ----

void ToggleGroup::Register(Toggle* t) {
    for (auto& r : toggles)
        if (r.Get() == t) return;
    toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Dead references are swept out along with `t`.
    std::erase_if(toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Iterates over a copy, since a listener run by SetIsOn may register or unregister toggles.
    // Turning a toggle off doesn't call back into the group, so this can't recurse by itself.
    auto copy = toggles;
    for (auto& r : copy) {
        Toggle* t = r.Get();
        if (!t || t == on) continue;
        if (notify) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& r : toggles)
        if (r && r->IsOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles)
        if (r && r->IsOn()) out.push_back(r.Get());
    return out;
}

// Ignores the rule that one toggle stays on, and puts the group's own setting back afterwards.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool keep = allowSwitchOff;
    allowSwitchOff = true;
    auto copy = toggles;
    for (auto& r : copy)
        if (Toggle* t = r.Get()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = keep;
}

// ---- Toggle ----

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group.Get()) old->Unregister(this);
    group = g;
    if (g) {
        g->Register(this);
        if (isOn) g->NotifyToggleOn(this, false);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group.Get()) g->Unregister(this);
}

void Toggle::SetIsOn(bool v) { Set(v, true); }
void Toggle::SetIsOnWithoutNotify(bool v) { Set(v, false); }

void Toggle::Set(bool v, bool notify) {
    if (isOn == v) return;
    // Stored before the group is told, so a nested call with the same value returns at the check
    // above. When B replaces A, A's event (false) comes before B's (true).
    isOn = v;
    if (ToggleGroup* g = group.Get(); g && isOn) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->crossFadeAlpha = isOn ? 1.0f : 0.0f;
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    // The toggle that is on can't be clicked off here; it goes off when another one of the group
    // turns on.
    if (ToggleGroup* g = group.Get(); g && isOn && !g->allowSwitchOff) return;
    SetIsOn(!isOn);
}

// ---- Slider ----

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A reversed one works: minValue 10, maxValue 0 and value
    // 2 give 0.8.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue + (maxValue - minValue) * std::clamp(v, 0.0f, 1.0f)); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its limits in order, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    // Compared after clamping and rounding, so a drag within one whole step raises no event. The
    // visuals are still refreshed, as the range or direction may have changed.
    if (v == value) {
        UpdateVisuals();
        return;
    }
    value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    // Moves anchors, not sizes, so the parts follow when their parent resizes. At n = 0.25 the
    // fill spans 0 to 0.25, or 0.75 to 1 when reversed.
    if (RectTransform* f = fillRect.Get()) {
        Vec2 mn(0, 0), mx(1, 1);
        if (reverse) mn[axis] = 1 - n;
        else mx[axis] = n;
        f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.Get()) {
        Vec2 mn(0, 0), mx(1, 1);
        mn[axis] = mx[axis] = reverse ? 1 - n : n;
        h->SetAnchors(mn, mx);
    }
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = &RectOf(GetGameObject());
    // The handle's anchors are fractions of its parent, so the pointer is measured in that
    // rectangle when there is one; otherwise in the slider's own.
    if (RectTransform* h = handleRect.Get())
        if (Transform* p = h->GetTransform().Parent())
            if (RectTransform* pr = p->GetGameObject().GetComponent<RectTransform>()) area = pr;
    Vec2 local;
    if (!area->ScreenPointToLocalPoint(e.position, local)) return;
    Rect r = area->GetRect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // Local points are relative to the pivot, so the lower left corner is subtracted. At width 200
    // and a centred pivot, x = 50 gives (50 + 100) / 200 = 0.75, or 0.25 when reversed.
    float n = vertical ? (local.y - r.y) / size : (local.x - r.x) / size;
    n = std::clamp(n, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1 - n : n);
}

}  // namespace engine
