#pragma once
// A signed-in player in the main menu with the weapon records, balances and character loaded,
// and helpers to reach the weapon panels as the player does.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/GunController.h"
#include "game/battle/SecondWeaponController.h"
#include "game/foundation/DialogController.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/ListGunItem.h"
#include "game/menu/weapons/ListSecondWeaponItem.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/GameFixture.h"

namespace weaponmenutest {

using game::weaponmenus::GunPanelController;
using game::weaponmenus::SecondWeaponPanelController;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;

inline const std::string kGunPanel = "MenuCanvas/GunPanel(Clone)";
inline const std::string kMeleePanel = "MenuCanvas/SecondWeaponPanel(Clone)";

class WeaponMenuFixture : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};
    GunDataController* guns = nullptr;
    SecondWeaponDataController* melee = nullptr;

    void SetUp() override {
        s.LoadRewardOwners();
        guns = GunDataController::Instance();
        melee = SecondWeaponDataController::Instance();
        s.W()->Scenes().Load("Menu");
        s.W().Step(3);
        // The first menu of a run greets with the tournaments; out of the way.
        s.W().StepSeconds(1);
        game::DialogController::CloseAllDialogs();
        s.W().StepSeconds(0.6f);
        ASSERT_NE(Gun(), nullptr) << "the menu holds the gun panel";
        ASSERT_NE(Melee(), nullptr) << "the menu holds the melee panel";
    }

    GunPanelController* Gun() { return GunPanelController::Current(); }
    // The weapon model on a stand ("GunShowRoot", "SecondWeaponShowRoot"), if one stands there.
    engine::GameObject* StandModel(const char* stand) {
        engine::GameObject* root = s.ui.Find(std::string(stand) + "/ShowingObjectRoot");
        if (!root || root->GetTransform().ChildCount() == 0) return nullptr;
        return &root->GetTransform().Children().back()->GetGameObject();
    }
    // The stand's model is a menu model and, after its Start, its body stands as a stand shows it.
    void ExpectMenuModel(const char* stand, const std::string& id) {
        engine::GameObject* model = StandModel(stand);
        ASSERT_NE(model, nullptr) << stand;
        EXPECT_EQ(model->Name(), id + "(Clone)");
        const bool isGun = id.rfind("Gun_", 0) == 0;
        if (isGun) {
            auto* gun = model->GetComponent<game::GunController>();
            ASSERT_NE(gun, nullptr);
            EXPECT_TRUE(gun->isInMenu) << id;
        } else {
            auto* blade = model->GetComponent<game::SecondWeaponController>();
            ASSERT_NE(blade, nullptr);
            EXPECT_TRUE(blade->isInMenu) << id;
        }
        engine::Transform* body = model->GetTransform().Find("Body");
        ASSERT_NE(body, nullptr);
        const engine::Vec3 euler = body->LocalEulerAngles();
        EXPECT_NEAR(euler.z, isGun ? 0.0f : 270.0f, 0.01f) << id << ": the blade stands upright, the gun level";
        EXPECT_NEAR(euler.x, 0.0f, 0.01f) << id;
    }
    SecondWeaponPanelController* Melee() { return SecondWeaponPanelController::Current(); }
    engine::World& W() { return s.W().W(); }

    // The menu's gun button, then the camera flight.
    void OpenGunPanel() {
        ASSERT_TRUE(s.Press("MenuCanvas/Bottom/GunButton"));
        s.W().StepSeconds(1.7f);
        ASSERT_TRUE(s.ui.Find(kGunPanel + "/Main")->ActiveInHierarchy()) << "the gun panel shows";
    }
    void OpenMeleePanel() {
        ASSERT_TRUE(s.Press("MenuCanvas/Bottom/SecondWeaponButton"));
        s.W().StepSeconds(1.7f);
        ASSERT_TRUE(s.ui.Find(kMeleePanel + "/Main")->ActiveInHierarchy()) << "the melee panel shows";
    }

    // The player's frags of a weapon set to `frags` (saved, the panel refreshed as after any change).
    void SetGunFrags(const std::string& id, int frags) {
        guns->AddGunFrags(id, frags - guns->GetGunFrags(id), true);
    }
    void SetMeleeFrags(const std::string& id, int frags) {
        melee->AddSecondWeaponFrags(id, frags - melee->GetSecondWeaponFrags(id), true);
    }

    template <class Panel>
    static std::vector<std::string> TileIDs(Panel* panel) {
        std::vector<std::string> out;
        for (auto& [position, tile] : panel->listItemsByIndex) out.push_back(tile.Get() ? tile->id : "?");
        return out;
    }

    // The dialog on top, or none.
    std::string TopDialog() {
        auto names = s.DialogNames();
        return names.empty() ? std::string() : names.back();
    }
    bool Blocked() { return W().Find("BlockTouchRoot") != nullptr; }
    int Count(const std::vector<std::string>& list, const std::string& what) {
        return int(std::count(list.begin(), list.end(), what));
    }
};

}  // namespace weaponmenutest
