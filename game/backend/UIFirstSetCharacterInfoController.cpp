/*
 * Lets a new player choose a starting look and a nick name, stores both and loads the next scene.
 * RegisterScene builds the widgets and wires the buttons to methods by name; Start then selects
 * the first look. Go checks the name and runs a fixed order of asynchronous calls: display name,
 * look, published profile, scene load. `busy` spans that run, and Fail releases it so the player
 * can press again. The small helpers at the top prefer a function installed in `Statics` over
 * their default.
 */
#include "game/backend/UIFirstSetCharacterInfoController.h"

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/backend/EnterCharacterNameDialog.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/UILoginController.h"
#include "game/backend/UILoginControllerTemplates.h"
#include "game/foundation/AudioController.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// The seams' defaults: the gateway, and the login's steps for the records not built yet.
void UpdateDisplayName(const std::string& name, std::function<void()> ok, UIFirstSetCharacterInfoController::OnFail fail) {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.updateDisplayName) return s.updateDisplayName(name, std::move(ok), std::move(fail));
    PlayFabManager::Instance()->UpdateDisplayName(name, std::move(ok), std::move(fail));
}

// Both the profile and its name are optional; either one missing gives an empty string.
// GoButtonOnClick compares this with a name CheckName found non-empty, so a player without a name
// goes through UpdateDisplayName.
std::string DisplayName() {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.displayName) return s.displayName();
    const auto& profile = PlayFabManager::Instance()->playerProfile;
    return profile && profile->DisplayName ? *profile->DisplayName : std::string();
}

// Tries the full override first, then the skin record's own function. With neither installed the
// failure callback runs, so Go stops with its message instead of loading a scene with an unsaved
// choice.
void SaveFirstCharacter(const std::string& id, std::function<void()> ok, UIFirstSetCharacterInfoController::OnFail fail) {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.saveFirstCharacter) return s.saveFirstCharacter(id, std::move(ok), std::move(fail));
    if (s.storeFirstCharacter) return s.storeFirstCharacter(id, std::move(ok), std::move(fail));
    engine::CurrentWorld().GetLog().Error("UIFirstSetCharacterInfoController: no skin record is installed");
    if (fail) fail("");
}

// `name` goes only to the override. The default path does not pass it on, so the caller has to put
// it in the cached profile first.
void Publish(const std::string& name, std::function<void()> ok, UIFirstSetCharacterInfoController::OnFail fail) {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.publish) return s.publish(name, std::move(ok), std::move(fail));
    // The character record takes the new name from the profile before it is published.
    if (s.rebuildCharacterRecord) s.rebuildCharacterRecord();
    UILoginController::RunNamedStep("CharacterDataController.SetPublisherData", std::move(ok), std::move(fail));
}

bool IsTutorialDone(const std::string& tutorial) {
    auto& s = UIFirstSetCharacterInfoController::S();
    return s.isTutorialDone ? s.isTutorialDone(tutorial) : UILoginController::DefaultIsTutorialDone(tutorial);
}

void ShowLoadingAlert(const std::string& text) {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.showLoadingAlert) s.showLoadingAlert(text);
    else DialogController::ShowLoadingAlertDialog(text, false, nullptr);
}

void CloseAllDialogs() {
    auto& s = UIFirstSetCharacterInfoController::S();
    if (s.closeAllDialogs) s.closeAllDialogs();
    else DialogController::CloseAllDialogs();
}

}  // namespace

void UIFirstSetCharacterInfoController::RegisterOps(engine::OpRegistrar<UIFirstSetCharacterInfoController>& ops) {
    ops.Add("ChangeCharacterFirstID", &UIFirstSetCharacterInfoController::ChangeCharacterFirstID);
    ops.Add("GoButtonOnClick", &UIFirstSetCharacterInfoController::GoButtonOnClick);
}

void UIFirstSetCharacterInfoController::RegisterScene(engine::World& world) {
    world.Scenes().Register("FirstSetCharacterInfo", [](engine::World& w, engine::Scene&) {
        using loginui::Button;
        using loginui::Label;
        using loginui::Widget;
        engine::GameObject* canvas = loginui::Canvas(w, "FirstSetCharacterInfoCanvas");
        engine::GameObject* ctlObj = w.CreateObject("UIFirstSetCharacterInfoController");
        auto* ctl = ctlObj->AddComponent<UIFirstSetCharacterInfoController>();
        engine::GameObject* bg = Widget(*canvas, "Background", {0.5f, 0.5f}, {0, 0});
        engine::RectOf(*bg).Stretch();
        bg->AddComponent<engine::Image>()->SetColor(engine::Color(0.07f, 0.09f, 0.13f, 1));
        // Laid out for the 720-pixel-high screen from the top down, each row clear of the next:
        // title 630-710, looks 270-610, label 210-260, field 115-205, alerts 77-113, Go 5-75.
        Label(*canvas, "Title", 56, {0.5f, 670.0f / 720}, {1240, 80}, "FirstSetCharacterInfo/Title");
        // Positions are fractions of the canvas: 440/720 puts the centre 440 up on a 720-high
        // screen, and a height of 340 spans 270 to 610. The std::any value is the argument for
        // ChangeCharacterFirstID, 1 for the left look and 2 for the right.
        engine::GameObject* left = Button(*canvas, *ctlObj, "BtnLeftCharacter", "", {0.35f, 440.0f / 720}, {340, 340},
                                          "ChangeCharacterFirstID", std::any(1));
        engine::GameObject* right = Button(*canvas, *ctlObj, "BtnRightCharacter", "", {0.65f, 440.0f / 720}, {340, 340},
                                           "ChangeCharacterFirstID", std::any(2));
        ctl->btnLeftCharacter = left->GetComponent<engine::Image>();
        ctl->btnRightCharacter = right->GetComponent<engine::Image>();
        for (engine::GameObject* look : {left, right}) look->GetComponent<engine::Image>()->SetColor(engine::Color(1, 1, 1, 1));
        left->GetComponent<engine::Image>()->SetSprite("CharacterSkin_01_Icon");
        right->GetComponent<engine::Image>()->SetSprite("CharacterSkin_02_Icon");

        Label(*canvas, "NickNameLabel", 30, {0.5f, 235.0f / 720}, {600, 50}, "FirstSetCharacterInfo/NickName");
        engine::GameObject* field = Widget(*canvas, "NickNameInput", {0.5f, 160.0f / 720}, {640, 90});
        field->AddComponent<engine::Image>()->SetColor(engine::Color(1, 1, 1, 1));
        auto* input = field->AddComponent<engine::InputField>();
        engine::Text* typed = Label(*field, "Text", 32, {0.5f, 0.5f}, {620, 90});
        typed->SetColor(engine::Color(0, 0, 0, 1));
        input->textComponent = typed;
        ctl->nickNameField = input;
        Button(*canvas, *ctlObj, "GoButton", "FirstSetCharacterInfo/Go", {0.5f, 40.0f / 720}, {300, 70}, "GoButtonOnClick");
        ctl->alertLabel = Label(*canvas, "AlertText", 28, {0.5f, 95.0f / 720}, {1200, 36});
        ctl->alertLabel->SetColor(engine::Color(1, 0.4f, 0.35f, 1));
    });
}

// Cuts blanks and line breaks from both ends and keeps those inside: " Ann Lee " has b = 1 and e =
// 7, so seven characters from index 1 give "Ann Lee".
std::string UIFirstSetCharacterInfoController::CleanName(const std::string& typed) {
    size_t b = typed.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = typed.find_last_not_of(" \t\r\n");
    return typed.substr(b, e - b + 1);
}

namespace {

// Length in 16-bit text units; -1 for text that is not valid UTF-8.
int Utf16Length(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes; 0xE2
        // >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A stray continuation byte such as 0x80
        // matches none and gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A zero length would stall the loop, and a sequence cut off by the end would make the
        // loop below read beyond the string.
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
        // A four-byte character lies above U+FFFF and takes a surrogate pair, so it counts as two
        // units.
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

}  // namespace

std::string UIFirstSetCharacterInfoController::CheckName(const std::string& typed) {
    std::string name = CleanName(typed);
    if (name.empty()) return "Enter your nick name";
    int length = Utf16Length(name);
    // Up to 15 units pass: seven four-byte emoji make 14 and are accepted, eight make 16 and are
    // refused. Invalid UTF-8 has length -1 and falls through to the next test.
    if (length >= 16) return "Too long nick name";
    // Others see the name in rankings and match lists, where markup and control characters
    // would be interpreted.
    if (length < 0) return "Can not set this nick name";
    // Bytes are read as unsigned because a signed char would make the bytes of accented letters
    // negative, hence below 0x20, and such names would be refused. A tab inside the name still
    // fails here, as trimming touches the ends only.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return "Can not set this nick name";
    return {};
}

// Selecting look 1 replaces the initial "CharacterSkin_02" and sets both tints, so the stored id
// and the picture agree before the first press.
void UIFirstSetCharacterInfoController::Start() {
    ShowAlert("");
    if (S().playBackgroundMusic) S().playBackgroundMusic("msc_menu");
    else AudioController::Instance()->PlayBackgroundMusic("msc_menu", -1, false);
    ChangeCharacterFirstID(1);
}

void UIFirstSetCharacterInfoController::ShowAlert(const std::string& term) {
    txt_alert = term.empty() ? std::string() : Term(term);
    if (engine::Text* label = alertLabel.Get()) label->SetText(txt_alert);
}

void UIFirstSetCharacterInfoController::ChangeCharacterFirstID(int id) {
    // The chosen look stays bright and the other one is dimmed: a grey chosen look reads as
    // disabled.
    if (id == 1) {
        firstCharacterID = "CharacterSkin_01";
        leftTinted = false;
        rightTinted = true;
    } else if (id == 2) {
        firstCharacterID = "CharacterSkin_02";
        leftTinted = true;
        rightTinted = false;
    } else {
        // An unknown id leaves the choice, the flags and the colours as they were.
        return;
    }
    const engine::Color white(1, 1, 1, 1);
    if (engine::Image* left = btnLeftCharacter.Get()) left->SetColor(leftTinted ? unselectedColor : white);
    if (engine::Image* right = btnRightCharacter.Get()) right->SetColor(rightTinted ? unselectedColor : white);
}

// Shared end of the failed steps of Go. Closing the dialogs takes down the loading alert, which
// would otherwise stay up with the message.
void UIFirstSetCharacterInfoController::Fail(const std::string& term) {
    busy = false;
    CloseAllDialogs();
    ShowAlert(term);
}

void UIFirstSetCharacterInfoController::GoButtonOnClick() {
    if (busy) return;
    if (engine::InputField* field = nickNameField.Get()) if_nickName = field->GetText();
    std::string problem = CheckName(if_nickName);
    if (!problem.empty()) {
        if (problem == "Too long nick name") CloseAllDialogs();
        ShowAlert(problem);
        return;
    }
    std::string name = CleanName(if_nickName);
    ShowAlert("");
    // Set before the first asynchronous call, so a second press can not start a parallel run. A
    // successful run leaves it set, as the scene is about to be replaced.
    busy = true;
    ShowLoadingAlert(Term("Loading"));
    engine::Ref<UIFirstSetCharacterInfoController> self(this);

    // Everything that follows an accepted name. The callbacks hold a Ref and test it, because the
    // scene may be gone by the time an answer arrives.
    auto afterName = [self, name] {
        UIFirstSetCharacterInfoController* me = self.Get();
        if (!me) return;
        SaveFirstCharacter(
            me->firstCharacterID,
            [self, name] {
                if (!self.Get()) return;
                // The login cache knows the name from now on; the character record takes it
                // from there.
                auto& profile = PlayFabManager::Instance()->playerProfile;
                // Assigning through an empty optional is undefined, so a profile is created first.
                // By default a retry after a failed publish finds the name here and skips the name
                // change.
                if (!profile) profile.emplace();
                profile->DisplayName = name;
                Publish(
                    name,
                    [self] {
                        UIFirstSetCharacterInfoController* m = self.Get();
                        if (!m) return;
                        bool done = IsTutorialDone("Tutorial_Training");
                        m->GetWorld().Scenes().Load(done ? "Menu" : "Map_Training");
                    },
                    [self](const std::string& code) {
                        UIFirstSetCharacterInfoController* m = self.Get();
                        if (!m) return;
                        m->GetWorld().GetLog().Error("UIFirstSetCharacterInfoController: publishing the profile failed: " + code);
                        m->Fail("Error selecting player");
                    });
            },
            [self](const std::string&) {
                if (UIFirstSetCharacterInfoController* m = self.Get()) m->Fail("Error selecting player");
            });
    };
    // A retry after a later step failed keeps the name the player already holds.
    if (DisplayName() == name) {
        afterName();
        return;
    }
    // The look is saved only after the name is accepted, so a refused name leaves the stored look
    // untouched. "TAKEN" gets its own message; other codes are logged and share the general one.
    UpdateDisplayName(name, afterName, [self](const std::string& code) {
        UIFirstSetCharacterInfoController* me = self.Get();
        if (!me) return;
        me->GetWorld().GetLog().Info("ERROR TAKING NICKNAME: " + code);
        me->Fail(code == "TAKEN" ? "Nick name already taken" : "Can not set this nick name");
    });
}

}  // namespace game
