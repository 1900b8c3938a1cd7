#pragma once
// The "FirstSetCharacterInfo" scene's controller: a new player picks one of two starting looks
// and a nick name, then goes on to the training map or the menu. Every seam of `Statics` left
// empty runs the real module (the gateway, the dialogs, the music); the skin record and the
// character record go through the login's steps of those names while they are placeholders.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Singleton.h"

namespace game {

class UIFirstSetCharacterInfoController : public Singleton<UIFirstSetCharacterInfoController> {
    VEX_COMPONENT(UIFirstSetCharacterInfoController, Singleton<UIFirstSetCharacterInfoController>)

public:
    using OnFail = std::function<void(const std::string& code)>;

    struct Statics {
        // The gateway's display-name change; the backend answers "TAKEN" for a name in use.
        std::function<void(const std::string& name, std::function<void()> onComplete, OnFail onFail)> updateDisplayName;
        // The player's current display name (empty when none).
        std::function<std::string()> displayName;
        // Stores the chosen look in the skin record and saves it.
        std::function<void(const std::string& firstCharacterID, std::function<void()> onComplete, OnFail onFail)>
            saveFirstCharacter;
        // Sets the profile's name, rebuilds the character record and publishes the profile.
        std::function<void(const std::string& name, std::function<void()> onComplete, OnFail onFail)> publish;
        std::function<bool(const std::string& tutorial)> isTutorialDone;
        std::function<void(const std::string& text)> showLoadingAlert;
        std::function<void()> closeAllDialogs;
        std::function<void(const std::string& clip)> playBackgroundMusic;
        // What the defaults above reach in the character folder, filled by its Install: the
        // skin record's first look (set and saved), and the character record rebuilt from the
        // profile.
        std::function<void(const std::string& firstCharacterID, std::function<void()> onComplete, OnFail onFail)>
            storeFirstCharacter;
        std::function<void()> rebuildCharacterRecord;
    };
    static Statics& S() { return StaticsOf<UIFirstSetCharacterInfoController>(); }

    static void RegisterOps(engine::OpRegistrar<UIFirstSetCharacterInfoController>& ops);
    static void RegisterScene(engine::World& world);

    // The name as it is sent: trimmed; empty when it may not be used (see CheckName).
    static std::string CleanName(const std::string& typed);
    // "" when the name may be used, else the term of the message to show.
    static std::string CheckName(const std::string& typed);

    void Start() override;
    void ChangeCharacterFirstID(int id);
    void GoButtonOnClick();

    // The scene's widgets (set by the scene's builder; any may be missing).
    engine::Color unselectedColor{0.45f, 0.45f, 0.45f, 1};
    engine::Ref<engine::Image> btnLeftCharacter;
    engine::Ref<engine::Image> btnRightCharacter;
    engine::Ref<engine::InputField> nickNameField;
    engine::Ref<engine::Text> alertLabel;

    // Look tints: true when that button shows the unselected tint.
    bool leftTinted = false;
    bool rightTinted = false;
    // The nick name as typed (read from the field when there is one) and the message line as
    // the player reads it.
    std::string if_nickName;
    std::string txt_alert;
    std::string firstCharacterID = "CharacterSkin_02";

private:
    void Fail(const std::string& term);
    void ShowAlert(const std::string& term);
    bool busy = false;
};

}  // namespace game
