/*
 * Shows a frag icon without detail beside the current and required counts.
 */
#include "game/menu/weapons/FragsRequire.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/weapons/FragsIcon.h"

namespace game::weaponmenus {

namespace {
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kGreen{0, 0.8667f, 0.2196f, 1};
}  // namespace

void FragsRequire::Set(const std::string& itemID, int currentValue, int requireValue) {
    if (auto* icon = fragsIcon.Get()) icon->Set(itemID, false, 1, 1);
    if (auto* t = txtCurrentValue.Get()) {
        t->SetText(std::to_string(currentValue));
        // Reaching the requirement exactly counts as enough: 30 of 30 is green, 29 of 30 is red.
        t->SetColor(currentValue < requireValue ? kRed : kGreen);
    }
    if (auto* t = txtRequireValue.Get()) t->SetText(std::to_string(requireValue));
}

}  // namespace game::weaponmenus
