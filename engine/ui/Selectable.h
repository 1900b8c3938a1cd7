/*
 * Declares widgets that share one base for pointer state and colour tint, and add a click, an
 * on/off value or a number to it. The base turns flags and interactability into a State and the
 * State into a tint on the target graphic. Derived widgets extend the base's event mask with the
 * pointer events they handle, and offer setters with and without notification where they hold a
 * value. Toggles and their group refer to each other through Ref, so both sides check for an
 * object that has gone.
 */
#pragma once
// Interactive widgets: buttons, toggles with groups, sliders.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class RectTransform;

// One colour per State; ApplyTint multiplies the chosen one by colorMultiplier and caps the
// channels at 1.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
};

// Base of widgets the player operates. Not interactable (by its own flag or a canvas group
// above) it still catches the pointer, so nothing behind it reacts, but does nothing.
class Selectable : public Component, public PointerHandler {
    VEX_COMPONENT(Selectable, Component)
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    // When left empty, Awake fills it with a Graphic of the same object; with none there, no tint
    // is applied.
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool v);
    // Own flag, enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;
    State CurrentState() const;
    bool IsPressed() const { return pressed; }

    unsigned PointerEvents() const override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnSelect() override {}
    void OnDeselect() override {}

    void Awake() override;
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;
    // Repeated each frame because a canvas group above can change interactability without any call
    // to this widget.
    void LateUpdate() override { ApplyTint(); }

protected:
    void ApplyTint();

private:
    // The widget's own flag only; IsInteractable combines it with the enabled state and the groups
    // above.
    bool interactable = true;
    bool pressed = false;
    bool hovered = false;
};

class Button : public Selectable {
    VEX_COMPONENT(Button, Selectable)
public:
    UiEvent<> onClick;
    unsigned PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
    void OnPointerClick(const PointerEventData& e) override;
    // What a click does, without the pointer (keyboard submit).
    void Press();
};

class Toggle;

class ToggleGroup : public Component {
    VEX_COMPONENT(ToggleGroup, Component)
public:
    // When false, a click can't turn off the toggle that is on. Setting a toggle from code isn't
    // bound by this.
    bool allowSwitchOff = false;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    // Lists toggles that are on, in order of registration, whether or not they are enabled.
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

private:
    std::vector<Ref<Toggle>> toggles;
};

class Toggle : public Selectable {
    VEX_COMPONENT(Toggle, Selectable)
public:
    Ref<Graphic> graphic;  // the check mark, shown while on
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* Group() const { return group.Get(); }
    void SetGroup(ToggleGroup* g);

    // A derived mask must keep the base's bits, or the press and hover handlers are no longer
    // announced.
    unsigned PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic();
    // Starts on, so a toggle that joins a group through SetGroup turns the others off unless it
    // was switched off first.
    bool isOn = true;
    Ref<ToggleGroup> group;
};

class Slider : public Selectable {
    VEX_COMPONENT(Slider, Selectable)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    // The limits are plain fields: changing one neither clamps the value nor moves the visuals
    // until a setter runs.
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float Value() const { return value; }
    void SetValue(float v);
    // Clamps, rounds and updates the visuals like SetValue, but raises no event, which suits a
    // listener that writes a value back.
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    unsigned PointerEvents() const override { return Selectable::PointerEvents() | kDrag | kInitializePotentialDrag; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    void Set(float v, bool notify);
    void UpdateDrag(const PointerEventData& e);
    void UpdateVisuals();
    float value = 0;
};

}  // namespace engine
