/*
 * Subscribes once to the toggle on the same object and swaps the target's sprite when its value
 * changes.
 */
#include "game/foundation/CustomToggle.h"

#include "engine/Engine.h"

namespace game {

void CustomToggle::OnEnable() {
    // Enabling again must not add a second listener.
    if (listening) return;
    engine::Toggle* toggle = GetComponent<engine::Toggle>();
    if (!toggle) return;
    listening = true;
    engine::Ref<CustomToggle> self(this);
    toggle->onValueChanged.AddListener([self](bool isOn) {
        if (CustomToggle* t = self.Get()) t->Show(isOn);
    });
}

void CustomToggle::Show(bool isOn) {
    if (engine::Image* image = Target.Get()) image->SetSprite(isOn ? On : Off);
}

}  // namespace game
