/*
 * Runs the settings dialog: Set copies the state of the audio, account and localisation services
 * into the widgets, and the button operations change those services and then refresh the part
 * concerned. Log out goes in stages. Logout signs out of the social services and waits,
 * FinishLogout gives pending player writes a limited time and asks for the "Login" scene, and
 * EndPlayerSession drops what belongs to the player.
 */
#include "game/menu/SettingsDialog.h"

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Master.h"
#include "platform/backend/BackendClient.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/i18n/Localization.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/social/SocialSdk.h"

namespace game {

namespace {

platform::Localization& Loc(engine::World& w) { return w.Service<platform::Localization>(); }

// An icon or button that was not assigned, or is gone, is skipped.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.Get()) g->SetActive(active);
}

}  // namespace

// The buttons built in SettingsSetup.cpp hold these names as plain text, so a name changed here
// has to change there too.
void SettingsDialog::RegisterOps(engine::OpRegistrar<SettingsDialog>& ops) {
    ops.Add("ToggleMusic", &SettingsDialog::ToggleMusic);
    ops.Add("ToggleSound", &SettingsDialog::ToggleSound);
    ops.Add("FacebookButton", &SettingsDialog::FacebookButton);
    ops.Add("GoogleButton", &SettingsDialog::GoogleButton);
    ops.Add("LanguageSelect", &SettingsDialog::LanguageSelect);
    ops.Add("AboutButton", &SettingsDialog::AboutButton);
    ops.Add("MoreGames", &SettingsDialog::MoreGames);
    ops.Add("Rating", &SettingsDialog::Rating);
    ops.Add("Logout", &SettingsDialog::Logout);
    ops.Add("ExitGame", &SettingsDialog::ExitGame);
}

void SettingsDialog::Set() {
    SetMusicSound();
    SetFacebook();
    SetGoogle();
    SetLanguage();
}

// Exactly one face of each switch is shown. Both come from the audio controller's flags, so the
// toggles call this after the change instead of flipping icons themselves.
void SettingsDialog::SetMusicSound() {
    AudioController* audio = AudioController::Instance();
    SetActive(assignObjects.musicOnIcon, audio->isBackgroundMusicOn);
    SetActive(assignObjects.musicOffIcon, !audio->isBackgroundMusicOn);
    SetActive(assignObjects.soundOnIcon, audio->isSoundOn);
    SetActive(assignObjects.soundOffIcon, !audio->isSoundOn);
}

void SettingsDialog::SetFacebook() {
    bool linked = PlayFabManager::Instance()->isConnectedFacebook;
    SetActive(assignObjects.facebookConnectedButton, linked);
    SetActive(assignObjects.facebookNotConnectButton, !linked);
}

void SettingsDialog::SetGoogle() {
    bool linked = PlayFabManager::Instance()->isConnectedGoogle;
    SetActive(assignObjects.googleConnectedButton, linked);
    SetActive(assignObjects.googleNotConnectButton, !linked);
}

// Finds the option whose text equals the current language name exactly. With options A, B, C and
// current language B, index 1 is selected. If none matches, the selection stays and just the
// caption shows the name.
void SettingsDialog::SetLanguage() {
    engine::Dropdown* dropdown = assignObjects.languageDropdown.Get();
    if (!dropdown) return;
    const std::string current = Loc(GetWorld()).CurrentLanguage();
    for (size_t i = 0; i < dropdown->options.size(); ++i) {
        if (dropdown->options[i].text == current) {
            // Showing the language is not choosing one: no change event.
            dropdown->SetValueWithoutNotify(int(i));
            // The silent set is followed by an explicit refresh, so the caption shows the option
            // just selected.
            dropdown->RefreshShownValue();
            return;
        }
    }
    if (engine::Text* caption = dropdown->captionText.Get()) caption->SetText(current);
}

void SettingsDialog::ToggleMusic() {
    AudioController::Instance()->ToggleBackgroundMusic();
    SetMusicSound();
}

void SettingsDialog::ToggleSound() {
    AudioController::Instance()->ToggleSound();
    SetMusicSound();
}

void SettingsDialog::FacebookButton() {
    PlayFabManager* gateway = PlayFabManager::Instance();
    // The linked and not-linked faces both call this operation, so a press on the linked one ends
    // here.
    if (gateway->isConnectedFacebook) return;
    // The answer may come after the dialog is gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<SettingsDialog> self(this);
    gateway->LinkAccountToFacebook([self] {
        if (SettingsDialog* d = self.Get()) d->SetFacebook();
    });
}

void SettingsDialog::GoogleButton() {
    PlayFabManager* gateway = PlayFabManager::Instance();
    if (gateway->isConnectedGoogle) return;
    engine::Ref<SettingsDialog> self(this);
    gateway->LinkAccountToGoogle([self] {
        if (SettingsDialog* d = self.Get()) d->SetGoogle();
    });
}

void SettingsDialog::LanguageSelect() {
    engine::Dropdown* dropdown = assignObjects.languageDropdown.Get();
    if (!dropdown) return;
    int v = dropdown->Value();
    // Guards the index below: with an empty option list any value is out of range and the language
    // stays as it is.
    if (v < 0 || v >= int(dropdown->options.size())) return;
    const std::string& name = dropdown->options[size_t(v)].text;
    auto& loc = Loc(GetWorld());
    // The option text serves as the language name itself. One the localisation does not know is
    // ignored.
    if (loc.HasLanguage(name, false)) loc.SetCurrentLanguage(name);
}

void SettingsDialog::AboutButton() {
    Master* master = Master::Instance();
    master->OpenLink(master->gameInfo.linkWebsite, "the game's web page");
}

void SettingsDialog::MoreGames() { Master::Instance()->GoToDeveloperStore(); }

void SettingsDialog::Rating() { Master::Instance()->GoToGameOnStore(); }

void SettingsDialog::Logout() {
    if (loggingOut) return;  // a second press would load "Login" twice
    // Stays set for the rest of this dialog's life, as no method here clears it.
    loggingOut = true;
    engine::World& w = GetWorld();
    w.Service<platform::social::SocialSdk>().LogOut();
    w.Service<platform::google::GoogleSignIn>().SignOut();
    ShowLoadingAlertDialog(Loc(w).GetTerm("Settings/LogingOut"), false);
    Delay(S().logoutDelay, [this] { FinishLogout(0); });
}

// Calls itself again through Delay until the writes are confirmed or the wait is used up, passing
// on the time waited so far. The first call comes from Logout with 0.
void SettingsDialog::FinishLogout(float waitedForWrites) {
    engine::World& w = GetWorld();
    // The player's last writes go to the player's own account before the session ends.
    PlayFabManager* gateway = w.SingletonSlot<PlayFabManager>().Get();
    // At steps of 0.25 and a limit of 10, the fortieth repeat arrives with 10 and goes on. Without
    // a signed-in player there is no wait at all, even with writes pending.
    if (gateway && gateway->PendingWrites() > 0 && gateway->IsSignedIn() && waitedForWrites < S().logoutWriteWait) {
        const float step = 0.25f;
        Delay(step, [this, waitedForWrites, step] { FinishLogout(waitedForWrites + step); }, true);
        return;
    }
    // Writes still open are reported, but they do not hold up the log out.
    if (gateway && gateway->PendingWrites() > 0)
        w.GetLog().Warning("SettingsDialog: " + std::to_string(gateway->PendingWrites()) +
                           " player-data writes not confirmed at log out");
    // Saved at once, so the cleared flag is already stored before the scene change and the
    // teardown below.
    w.Prefs().SetInt(kLoggedInBeforeKey, 0);
    w.Prefs().Save();
    CloseLoadingAlertDialog();
    if (Master::S().setReconnectFlag) Master::S().setReconnectFlag(false);
    w.Scenes().Load("Login");
    // Has to come after the wait above, because it forgets the backend session and destroys the
    // surviving objects, the per-player controllers among them.
    EndPlayerSession(w);
    w.GetLog().Info("SettingsDialog: logged out");
}

void SettingsDialog::EndPlayerSession(engine::World& world) {
    world.Service<platform::backend::BackendClient>().ForgetSession();
    // The rooms connection carries this player's identity for as long as it lasts.
    auto& rooms = platform::rooms::RoomsClient::Of(world);
    if (rooms.IsConnected()) rooms.Disconnect();
    // Every survivor is the app-wide object or a per-player controller; destroying them ends
    // their timers too, and the login scene makes fresh ones.
    std::vector<engine::GameObject*> roots = world.Scenes().Survivors().Roots();
    for (engine::GameObject* root : roots) world.Destroy(root);
}

void SettingsDialog::ExitGame() {
    if (S().quitApplication) S().quitApplication();
    else GetWorld().GetLog().Info("SettingsDialog: quit asked, no application to end");
}

}  // namespace game
