#pragma once
// The login scene's consent gate, and the rating prompt of the match-over screen.
// Both stand on their own object until the dialog layer's base is available.
#include <functional>
#include <string>

#include "engine/Engine.h"

namespace game {

class PrivacyPolicyDialog : public engine::Component {
    VEX_COMPONENT(PrivacyPolicyDialog, engine::Component)

public:
    struct Statics {
        std::string privacyPolicyAddress = "https://vexmora.example/privacy";
        std::function<void()> showLanguageDialog;  // "LenguajeDialog"
    };
    static Statics& S() { return engine::CurrentWorld().StaticsOf<PrivacyPolicyDialog>(); }
    static void RegisterOps(engine::OpRegistrar<PrivacyPolicyDialog>& ops);

    // Opens the dialog in the current scene.
    static PrivacyPolicyDialog* Show();
    static bool CheckAgreePrivacyPolicy();

    void AgreeButton();
    void ReadPrivacyPolicyDialog();

    std::function<void()> onAgreeCompleted;
};

class RateGameDialog : public engine::Component {
    VEX_COMPONENT(RateGameDialog, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<RateGameDialog>& ops);
    // Whether the match-over screen offers the prompt; 0 matches between prompts means never.
    static bool ShouldShow(int playedCount, int timesLevelCompleteToShowRatingDialog);
    void RateButtonOnClick();
};

}  // namespace game
