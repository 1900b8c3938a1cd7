/*
 * Keeps a per-world map from step name to loader entry, written by Register and read by Find and
 * Names.
 */
#include "game/backend/LoginSteps.h"

#include "engine/World.h"
#include "game/foundation/Singleton.h"

namespace game {

void LoginSteps::Register(engine::World& world, Entry entry) {
    std::string name = entry.name;
    world.StaticsOf<LoginSteps>().entries[name] = std::move(entry);
}

const LoginSteps::Entry* LoginSteps::Find(const std::string& name) {
    auto& entries = StaticsOf<LoginSteps>().entries;
    auto it = entries.find(name);
    // An entry without a loader counts as unregistered. The pointer leads into the map itself, so
    // registering the same name again changes what it shows.
    return it != entries.end() && it->second.loader ? &it->second : nullptr;
}

std::vector<std::string> LoginSteps::Names() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : StaticsOf<LoginSteps>().entries)
        if (entry.loader) names.push_back(name);
    return names;
}

}  // namespace game
