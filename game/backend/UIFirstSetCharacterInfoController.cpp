#include "game/backend/UIFirstSetCharacterInfoController.h"

namespace game {

void UIFirstSetCharacterInfoController::RegisterOps(engine::OpRegistrar<UIFirstSetCharacterInfoController>& ops) {
    ops.Add("ChangeCharacterFirstID", &UIFirstSetCharacterInfoController::ChangeCharacterFirstID);
    ops.Add("GoButtonOnClick", &UIFirstSetCharacterInfoController::GoButtonOnClick);
}

void UIFirstSetCharacterInfoController::RegisterScene(engine::World& world) {
    world.Scenes().Register("FirstSetCharacterInfo", [](engine::World& w, engine::Scene&) {
        w.CreateObject("UIFirstSetCharacterInfoController")->AddComponent<UIFirstSetCharacterInfoController>();
    });
}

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
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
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
    if (length >= 16) return "Too long nick name";
    // Others see the name in rankings and match lists, where markup and control characters
    // would be interpreted.
    if (length < 0) return "Can not set this nick name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return "Can not set this nick name";
    return {};
}

void UIFirstSetCharacterInfoController::Start() {
    txt_alert.clear();
    if (S().playBackgroundMusic) S().playBackgroundMusic("msc_menu");
    ChangeCharacterFirstID(1);
}

void UIFirstSetCharacterInfoController::ChangeCharacterFirstID(int id) {
    if (id == 1) {
        firstCharacterID = "CharacterSkin_01";
        leftTinted = true;
        rightTinted = false;
    } else if (id == 2) {
        firstCharacterID = "CharacterSkin_02";
        leftTinted = false;
        rightTinted = true;
    }
}

void UIFirstSetCharacterInfoController::Fail(const std::string& term) {
    busy = false;
    if (S().closeAllDialogs) S().closeAllDialogs();
    txt_alert = term;
}

void UIFirstSetCharacterInfoController::GoButtonOnClick() {
    if (busy) return;
    std::string problem = CheckName(if_nickName);
    if (!problem.empty()) {
        if (problem == "Too long nick name" && S().closeAllDialogs) S().closeAllDialogs();
        txt_alert = problem;
        return;
    }
    Statics& s = S();
    if (!s.updateDisplayName || !s.saveFirstCharacter || !s.publish) {
        GetWorld().GetLog().Error("UIFirstSetCharacterInfoController: the account services are not set up");
        Fail("Can not set this nick name");
        return;
    }
    std::string name = CleanName(if_nickName);
    txt_alert.clear();
    busy = true;
    if (s.showLoadingAlert) s.showLoadingAlert("Loading");
    engine::Ref<UIFirstSetCharacterInfoController> self(this);

    auto afterName = [self, name] {
        UIFirstSetCharacterInfoController* me = self.Get();
        if (!me) return;
        S().saveFirstCharacter(
            me->firstCharacterID,
            [self, name] {
                if (!self.Get()) return;
                S().publish(
                    name,
                    [self] {
                        UIFirstSetCharacterInfoController* m = self.Get();
                        if (!m) return;
                        bool done = S().isTutorialDone && S().isTutorialDone("Tutorial_Training");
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
    if (s.displayName && s.displayName() == name) {
        afterName();
        return;
    }
    s.updateDisplayName(name, afterName, [self](const std::string& code) {
        UIFirstSetCharacterInfoController* me = self.Get();
        if (!me) return;
        me->GetWorld().GetLog().Info("ERROR TAKING NICKNAME: " + code);
        me->Fail(code == "TAKEN" ? "Nick name already taken" : "Can not set this nick name");
    });
}

}  // namespace game
