#pragma once
// Object paths "Root/Child/Grandchild" for records and test helpers.
#include <string>

namespace engine {

class GameObject;
class World;

// The names from the root down to the object, joined by '/'.
std::string PathOf(const GameObject& go);
// The first object (in search order, inactive ones too) named like the first segment, then
// its descendants by name; null when any segment is missing.
GameObject* FindByPath(World& world, const std::string& path);

}  // namespace engine
