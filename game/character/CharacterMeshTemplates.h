#pragma once
// The character's mesh resources built in code: "CharacterMeshPrefab" (one child a skin, named
// by the skin table's MeshName, holding that skin's skinned-mesh parts) and "CharacterModel"
// (a character object with the renderers a skin is put on).
namespace engine {
class Resources;
}

namespace game::character {

struct CharacterMeshTemplates {
    static constexpr const char* kMeshPrefab = "CharacterMeshPrefab";
    static constexpr const char* kCharacterModel = "CharacterModel";
    // Renderers on a character model: a skin with fewer parts switches the rest off.
    static constexpr int kModelParts = 4;
    static void Register(engine::Resources& resources);
};

}  // namespace game::character
