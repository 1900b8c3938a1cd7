#pragma once
// The login scene's consent gate, and the rating prompt of the match-over screen. Both are
// dialogs shown by name under the dialog root ("PrivacyPolicyDialog", "RateGameDialog").
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/World.h"
#include "game/foundation/DialogController.h"

namespace game {

class PrivacyPolicyDialog : public DialogController {
    VEX_COMPONENT(PrivacyPolicyDialog, DialogController)

public:
    struct Statics {
        std::string privacyPolicyAddress = "https://vexmora.example/privacy";
        // Opens the language choice after the agreement; null: the dialog "LenguajeDialog".
        std::function<void()> showLanguageDialog;
    };
    static Statics& S() { return engine::CurrentWorld().StaticsOf<PrivacyPolicyDialog>(); }
    static void RegisterOps(engine::OpRegistrar<PrivacyPolicyDialog>& ops);

    // Shows the dialog (black panel, an open one reused); null when it can not be shown.
    static PrivacyPolicyDialog* Open();
    static bool CheckAgreePrivacyPolicy();

    void AgreeButton();
    void ReadPrivacyPolicyDialog();

    std::function<void()> onAgreeCompleted;
};

}  // namespace game
