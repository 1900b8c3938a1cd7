/*
 * Forwards each call to the preferences of whichever world is current at that moment; nothing is
 * held here.
 */
#include "game/foundation/Save.h"

#include "engine/World.h"
#include "engine/Preferences.h"

namespace game {

void Save::SetInt(const std::string& id, int value) {
    engine::Preferences& p = engine::CurrentWorld().Prefs();
    p.SetInt(id, value);
    p.Save();
}

int Save::GetInt(const std::string& id, int defaultValue) { return engine::CurrentWorld().Prefs().GetInt(id, defaultValue); }

void Save::SetString(const std::string& id, const std::string& value) {
    engine::Preferences& p = engine::CurrentWorld().Prefs();
    p.SetString(id, value);
    p.Save();
}

std::string Save::GetString(const std::string& id, const std::string& defaultValue) {
    return engine::CurrentWorld().Prefs().GetString(id, defaultValue);
}

// No save follows, unlike in the setters: the next SetInt or SetString writes the erasure out
// together with its own value.
void Save::DeleteAll() { engine::CurrentWorld().Prefs().DeleteAll(); }

}  // namespace game
