#pragma once
// The menu's settings dialog ("SettingsDialog"): music and sound switches, account linking with
// Facebook and Google, the interface language, the web page and the two store pages, log out and
// quit. It keeps nothing of its own: every showing reads the switches, links and language anew.
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Dropdown;
}

namespace game {

class SettingsDialog : public DialogController {
    VEX_COMPONENT(SettingsDialog, DialogController)

public:
    static constexpr const char* kTemplate = "SettingsDialog";
    static constexpr const char* kLoggedInBeforeKey = "isLoggedInBefore";

    struct AssignObjects {
        engine::Ref<engine::GameObject> musicOnIcon;
        engine::Ref<engine::GameObject> musicOffIcon;
        engine::Ref<engine::GameObject> soundOnIcon;
        engine::Ref<engine::GameObject> soundOffIcon;
        engine::Ref<engine::GameObject> facebookConnectedButton;
        engine::Ref<engine::GameObject> facebookNotConnectButton;
        engine::Ref<engine::GameObject> googleConnectedButton;
        engine::Ref<engine::GameObject> googleNotConnectButton;
        engine::Ref<engine::Dropdown> languageDropdown;
    };

    struct Statics {
        // Ends the program; the desktop front end fills it. Unset: the quit button logs a line.
        std::function<void()> quitApplication;
        // Game seconds between the log-out press and the return to "Login".
        float logoutDelay = 1;
        // Real seconds the log-out waits at most for the player's unconfirmed writes.
        float logoutWriteWait = 10;
    };
    static Statics& S() { return StaticsOf<SettingsDialog>(); }

    static void RegisterOps(engine::OpRegistrar<SettingsDialog>& ops);

    // Ends the signed-in player's session in this world: the backend session is forgotten, the
    // rooms connection closed, and every object that outlives scene loads (the app-wide object and every per-player
    // controller, with their timers) is destroyed, so nothing of this player reaches the next.
    static void EndPlayerSession(engine::World& world);

    AssignObjects assignObjects;

    void OnShowDialog() override { Set(); }

    void Set();
    void SetMusicSound();
    void SetFacebook();
    void SetGoogle();
    void SetLanguage();

    void ToggleMusic();
    void ToggleSound();
    void FacebookButton();
    void GoogleButton();
    void LanguageSelect();
    void AboutButton();
    void MoreGames();
    void Rating();
    void Logout();
    void ExitGame();

    bool IsLoggingOut() const { return loggingOut; }

private:
    void FinishLogout(float waitedForWrites);

    bool loggingOut = false;
};

}  // namespace game
