#pragma once
// A skinned mesh on an object: the mesh and its materials, shared by name. Nothing draws them on
// the desktop yet; the game dresses characters by copying these names between renderers.
//
// All of an object's renderers, inactive ones included, in hierarchy order:
//   go.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)
// Only those on active objects: GetComponentsInChildren<engine::SkinnedMeshRenderer>().
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

class SkinnedMeshRenderer : public Component {
    VEX_COMPONENT(SkinnedMeshRenderer, Component)
public:
    std::string sharedMesh;
    std::vector<std::string> sharedMaterials;
};

}  // namespace engine
