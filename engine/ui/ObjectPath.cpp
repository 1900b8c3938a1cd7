/*
 * Converts between an object and its slash-separated path of names, climbing the parents one way
 * and searching down from a root the other way.
 */
#include "engine/ui/ObjectPath.h"

#include "engine/World.h"
#include "engine/GameObject.h"

namespace engine {

std::string PathOf(const GameObject& go) {
    std::string path = go.Name();
    for (const Transform* t = go.GetTransform().Parent(); t; t = t->Parent()) path = t->GetGameObject().Name() + "/" + path;
    return path;
}

GameObject* FindByPath(World& world, const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Only the first match is tried; another root of the same name isn't searched.
    GameObject* root = world.FindIncludingInactive(first);
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->GetTransform().Find(path.substr(slash + 1));
    return t ? &t->GetGameObject() : nullptr;
}

}  // namespace engine
