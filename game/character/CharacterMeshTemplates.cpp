#include "game/character/CharacterMeshTemplates.h"

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace game::character {

namespace {

struct SkinParts {
    const char* meshName;
    std::vector<const char*> parts;
};

// The parts of each look. Skins differ in how many they have, so a model always carries the
// largest count and hides what a skin does not use.
const std::vector<SkinParts>& Looks() {
    static const std::vector<SkinParts> looks = {
        {"Character_01", {"Body", "Head", "Hair"}},
        {"Character_02", {"Body", "Head", "Hair"}},
        {"Character_03", {"Body", "Head", "Helmet", "Backpack"}},
        {"Character_04", {"Body", "Head", "Mask"}},
        {"Character_05", {"Body", "Head", "Hair", "Scarf"}},
        {"Character_06", {"Body", "Head"}},
        {"Character_07", {"Body", "Head", "Helmet", "Cape"}},
    };
    return looks;
}

engine::GameObject* AddPart(engine::GameObject& parent, const std::string& name, const std::string& mesh,
                            std::vector<std::string> materials) {
    engine::GameObject* part = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto* r = part->AddComponent<engine::SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    r->sharedMaterials = std::move(materials);
    return part;
}

}  // namespace

void CharacterMeshTemplates::Register(engine::Resources& resources) {
    resources.RegisterTemplate(kMeshPrefab, [](engine::GameObject& root) {
        for (const auto& look : Looks()) {
            engine::GameObject* child = root.GetWorld().CreateObject(look.meshName, &root.GetTransform());
            for (const char* part : look.parts) {
                const std::string base = std::string(look.meshName) + "_" + part;
                AddPart(*child, part, "Mesh_" + base, {"Mat_" + base});
            }
        }
    });
    // Starts in the first look; the parts it does not use stay off until a skin needs them.
    resources.RegisterTemplate(kCharacterModel, [](engine::GameObject& root) {
        const auto& first = Looks().front();
        for (int i = 0; i < kModelParts; ++i) {
            const bool used = i < static_cast<int>(first.parts.size());
            const std::string base = used ? std::string(first.meshName) + "_" + first.parts[i] : "";
            engine::GameObject* part = AddPart(root, "Part_" + std::to_string(i + 1), used ? "Mesh_" + base : "",
                                               used ? std::vector<std::string>{"Mat_" + base} : std::vector<std::string>{});
            part->SetActive(used);
        }
    });
}

}  // namespace game::character
