#include "game/zombie/ZombieBundleTemplates.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/bundles/BundleTemplate.h"
#include "engine/physics/Physics.h"

namespace game::zombie {

std::optional<engine::Template> ZombieBundleTemplates::FromAsset(const AssetBundleManager::Asset& asset) {
    engine::World& world = engine::CurrentWorld();
    engine::Resources& resources = world.GetResources();
    if (!asset.localTemplate.empty()) {
        if (const engine::Template* t = resources.LoadTemplate(asset.localTemplate)) return *t;
        return std::nullopt;
    }
    if (!asset.templateDescription) {
        world.GetLog().Error("ZombieBundleTemplates: " + asset.name + " is not a template");
        return std::nullopt;
    }
    std::string error;
    auto t = engine::bundles::BuildTemplate(resources, world.Service<engine::Physics>().GetLayers(), asset.name,
                                            *asset.templateDescription, &error);
    if (!t) world.GetLog().Error("ZombieBundleTemplates: " + error);
    return t;
}

void ZombieBundleTemplates::Register(engine::Resources& resources) {
    resources.RegisterTemplate(kMinimalBody, [](engine::GameObject& root) {
        root.SetTag("Zombie");
        const int layer = root.GetWorld().Service<engine::Physics>().GetLayers().NameToLayer("Zombie");
        if (layer >= 0) root.SetLayer(layer);
        root.GetWorld().CreateObject("Model", &root.GetTransform());
    });
}

}  // namespace game::zombie
