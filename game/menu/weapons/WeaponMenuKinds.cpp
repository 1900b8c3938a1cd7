/*
 * Gives the weapon screens their small text helpers: translated terms, number text and a check on
 * names from data.
 */
#include "game/menu/weapons/WeaponMenuKinds.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "platform/i18n/Localization.h"

namespace game::weaponmenus {

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

std::string GeneralNumber(float value) {
    // The %g format would print "nan" or "inf" to the player.
    if (std::isnan(value) || std::isinf(value)) return "0";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", double(value));
    return buffer;
}

// Refuses "", "a/b" and "a..b" alike.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace game::weaponmenus
