#pragma once
// A signed-in player with the records the menu reads, the menu's models and detail panels as
// small recording stand-ins, and the "Menu" scene opened as the login opens it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/menu/AlertController.h"
#include "game/menu/UIMenuController.h"
#include "game/shop/TopUpDataController.h"
#include "support/GameFixture.h"

namespace vtest {

// A detail panel: "Show" / "Hide" on its animator, and the selection calls the menu makes on
// the way home.
class RecordingMenuPanel : public engine::Component {
    VEX_COMPONENT(RecordingMenuPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<RecordingMenuPanel>& ops) {
        // Operations are registered by name, and each call lands in the list below with its
        // argument, as in "SetSelectedGun Gun_02".
        ops.Add("SetSelectedGun", &RecordingMenuPanel::SetSelectedGun);
        ops.Add("SetSelectedSecondWeapon", &RecordingMenuPanel::SetSelectedSecondWeapon);
        ops.Add("Show", &RecordingMenuPanel::Show);
    }
    void SetSelectedGun(const std::string& id) { calls.push_back("SetSelectedGun " + id); }
    void SetSelectedSecondWeapon(const std::string& id) { calls.push_back("SetSelectedSecondWeapon " + id); }
    void Show() { calls.push_back("Show"); }
    // In order of arrival over the panel's whole life; nothing here clears it.
    std::vector<std::string> calls;
};

class MenuFixture : public ::testing::Test {
protected:
    static constexpr const char* kPanels[] = {"GunPanel", "SecondWeaponPanel", "CharacterPanel"};

    void SetUp() override {
        auto use = g.Use();
        g.SetBalance("GO", 1234);
        g.SetBalance("GE", 56);
        g.LoadRewardOwners();
        g.Load([](auto ok, auto fail) { game::economy::EnergyDataController::Instance()->GetAndSetData(ok, fail); });
        auto& res = g.W()->GetResources();
        // The templates have to exist before the menu scene loads and builds from them.
        for (const char* name : kPanels)
            res.RegisterTemplate(name, [](engine::GameObject& root) {
                auto ctl = std::make_shared<engine::AnimatorController>();
                auto& layer = ctl->AddLayer("Base Layer");
                layer.AddState("Idle", 1, true);
                layer.AddState("Show", 0.4f);
                layer.AddState("Hide", 0.4f);
                root.AddComponent<engine::Animator>()->SetController(ctl);
                root.AddComponent<RecordingMenuPanel>();
            });
        const auto& c = game::character::CharacterDataController::Instance()->currentCharacterData;
        // Empty objects serve as models, since the tests look only at names, identities and
        // counts. Gun_02 is there for a test that equips another gun; a name that already has a
        // template is skipped, as when it is the equipped one.
        for (const std::string& model : {std::string("CharacterInMenu"), c.EquippedGunID, c.EquippedSecondWeaponID,
                                         std::string("Gun_02")})
            if (!res.HasTemplate(model)) res.RegisterTemplate(model, [](engine::GameObject&) {});
    }

    // Opens the menu; the tournaments notice stays away unless asked for.
    void OpenMenu(bool firstMenuOfRun = false) {
        auto use = g.Use();
        game::shop::TopUpDataController::Instance()->MainMenuFirstTime = firstMenuOfRun;
        g.W()->Scenes().Load("Menu");
        g.W().Step(2);
        // A fatal assertion leaves only this helper; the test that called it runs on.
        ASSERT_NE(Menu(), nullptr);
    }

    game::menu::UIMenuController* Menu() { return game::menu::UIMenuController::Current(); }
    game::menu::AlertController* Alerts() { return game::menu::AlertController::Current(); }
    RecordingMenuPanel* Panel(const char* name) {
        // An instance carries the template's name with "(Clone)" added; the result is null when no
        // such panel is in the canvas.
        engine::GameObject* go = g.ui.Find(std::string("MenuCanvas/") + name + "(Clone)");
        return go ? go->GetComponent<RecordingMenuPanel>() : nullptr;
    }
    // "kind name" of what an animator of the scene was asked, in order.
    std::vector<std::string> Animated(const std::string& path) {
        return g.W()->Service<engine::AnimationRecorder>().Summary(path);
    }
    // The Play calls alone.
    std::vector<std::string> Plays(const std::string& path) {
        std::vector<std::string> out;
        // Keeps entries that begin with "Play ", so triggers and other requests drop out.
        for (const auto& r : Animated(path))
            if (r.rfind("Play ", 0) == 0) out.push_back(r);
        return out;
    }
    bool ActiveSelf(const std::string& path) {
        engine::GameObject* go = g.ui.Find(path);
        // The object's own switch, which can be on under a hidden parent; Active below takes the
        // parents into account. Both give false for a missing path.
        return go && go->ActiveSelf();
    }
    bool Active(const std::string& path) {
        engine::GameObject* go = g.ui.Find(path);
        return go && go->ActiveInHierarchy();
    }
    bool StandPulses(const char* stand) {
        engine::GameObject* go = g.W()->Find(stand);
        auto* a = go ? go->GetComponent<engine::Animation>() : nullptr;
        // A missing stand, or one without an animation, counts as not pulsing, so a false result
        // alone does not prove that the stand exists.
        return a && a->IsPlaying();
    }

    SignedInGame g;
};

}  // namespace vtest
