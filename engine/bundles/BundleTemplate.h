#pragma once
// Object templates carried by a bundle. A bundle cannot carry code, so a description names the
// registered template that builds the object's parts ("base") and says what the bundle sets on
// top of it:
//   {"base":"ZombieBody", "tag":"Zombie", "layer":"Zombie", "scale":[1.2,1.2,1.2],
//    "children":[{"name":"HitPoint", "position":[0,1.5,0], "children":[...]}]}
// Every key but "base" is optional. "layer" is a physics layer name.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "engine/physics/Layers.h"

namespace engine::bundles {

// The template `name` described by `description`; none, with the reason in `error`, when the
// description is malformed, its base is not registered or it names an unknown layer.
std::optional<Template> BuildTemplate(Resources& resources, const Layers& layers, const std::string& name,
                                      const nlohmann::ordered_json& description, std::string* error = nullptr);

}  // namespace engine::bundles
