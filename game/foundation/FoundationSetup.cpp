#include "game/foundation/FoundationSetup.h"

#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/device/Device.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/LanguageSelectionDialog.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "game/foundation/ProgressingAlertDialog.h"
#include "game/foundation/TouchController.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {
// The term in the player's language.
std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }
}  // namespace

void FoundationSetup::Install(engine::World& world) {
    engine::Resources& resources = world.GetResources();
    DialogController::RegisterTemplates(resources);
    LoadScene::RegisterTemplates(resources);
    TouchController::RegisterTemplates(resources);
    RegisterLanguageTemplates(resources);
    EffectController::RegisterEffectTemplates(world);

    engine::World::Scope scope(world);
    // Store and web links open through the device (which hands web links to the system).
    if (!Master::S().openUrl)
        Master::S().openUrl = [](const std::string& url) { engine::CurrentWorld().Service<engine::Device>().OpenURL(url); };
    // The connection-failure alert of the internet probe: Yes only, texts "Yes" and "No". When
    // another confirm alert is open (a purchase, the update prompt) it gets a copy of its own, so
    // the player's pending answer there is not replaced.
    Master::S().showConnectFailAlert = [](const std::string& titleTerm, const std::string& contentTerm,
                                          std::function<void()> onYes) {
        bool busy = false;
        for (auto* alert : engine::CurrentWorld().FindObjectsOfType<ConfirmAlertDialog>()) busy = busy || alert->isShowing;
        engine::GameObject* go = DialogController::Show("ConfirmAlertDialog", {}, nullptr, true, 1, busy);
        if (auto* alert = go ? go->GetComponent<ConfirmAlertDialog>() : nullptr)
            alert->Set(Term(titleTerm), Term(contentTerm), true, false, std::move(onYes),
                       nullptr, "Yes", "No");
    };

    // The app-wide object runs from the first scene (the login screen) on, so the connection
    // probe and the asset release run there too, not only once something asks for it.
    engine::World* w = &world;
    world.Scenes().SubscribeLoaded([w](engine::Scene& scene) {
        if (scene.Name() != "Login") return;
        engine::World::Scope current(*w);
        Master::Instance();
    });

}

}  // namespace game
