// Dressing a character object with a skin: the renderers take the displayed skin's meshes and
// materials from "CharacterMeshPrefab", surplus renderers go off, the first-character swap picks
// the other look, and saving stores the unswapped identifier.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/character/CharacterSkinDataController.h"
#include "support/GameFixture.h"

namespace {

using game::character::CharacterMeshTemplates;
using game::character::CharacterSkinDataController;

// A copy of what one renderer shows, so looks can be kept and compared after the model changes.
// Equality covers the mesh, the materials in their order and the active flag.
struct Part {
    std::string mesh;
    std::vector<std::string> materials;
    bool on = false;
    bool operator==(const Part&) const = default;
};

class SkinDressing : public ::testing::Test {
protected:
    SkinDressing() : use(s.Use()) {
        skins = CharacterSkinDataController::Instance();
        s.Load([&](auto ok, auto fail) { skins->GetAndSetData(ok, fail); });
        s.Settle();
        // The model is created once the skin data has settled, so each test starts from the
        // template's own look and not from one applied by a load.
        model = s.tw->GetResources().Instantiate(CharacterMeshTemplates::kCharacterModel);
    }
    // Every renderer of the model, inactive ones included, in hierarchy order.
    std::vector<Part> Look() const {
        std::vector<Part> out;
        // The order is what gives an index its meaning in the tests: the model's own four parts
        // come first, and anything attached later follows. The flag read is the object's own,
        // whatever the state of its parents.
        for (auto* r : model->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
            out.push_back({r->sharedMesh, r->sharedMaterials, r->GetGameObject().ActiveSelf()});
        return out;
    }
    // Builds the expected state of a lit part: On("Character_03", "Body") is mesh
    // "Mesh_Character_03_Body" with the single material "Mat_Character_03_Body", switched on.
    static Part On(const std::string& look, const std::string& part) {
        return {"Mesh_" + look + "_" + part, {"Mat_" + look + "_" + part}, true};
    }
    nlohmann::json Stored() { return nlohmann::json::parse(s.Stored("CharacterSkins")); }

    vtest::SignedInGame s;
    engine::World::Scope use;
    CharacterSkinDataController* skins = nullptr;
    engine::GameObject* model = nullptr;
};

TEST_F(SkinDressing, SurplusRenderersGoOffAndComeBackForASkinWithMoreParts) {
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(Look().size(), 4u);
    EXPECT_FALSE(Look()[3].on) << "the model starts in the first look, its fourth part off";

    // This skin has four parts, so the fourth renderer, off until now, must be found and switched
    // on. The return value is the identifier that was asked for.
    EXPECT_EQ(skins->SetCharacterSkin(model, "CharacterSkin_03", false), "CharacterSkin_03");
    EXPECT_EQ(Look(), (std::vector<Part>{On("Character_03", "Body"), On("Character_03", "Head"),
                                         On("Character_03", "Helmet"), On("Character_03", "Backpack")}))
        << "an inactive renderer is a target too";

    // Two parts for four renderers: the first two are filled and the remaining two go off, so that
    // no helmet or backpack of the previous skin stays visible.
    skins->SetCharacterSkin(model, "CharacterSkin_06", false);
    auto look = Look();
    EXPECT_EQ(look[0], On("Character_06", "Body"));
    EXPECT_EQ(look[1], On("Character_06", "Head"));
    EXPECT_FALSE(look[2].on);
    EXPECT_FALSE(look[3].on);

    // Parts are handed out by position: the fourth renderer, which showed a backpack two skins
    // ago, now takes the cape. Both renderers switched off by the previous skin have to come back.
    skins->SetCharacterSkin(model, "CharacterSkin_07", false);
    EXPECT_EQ(Look(), (std::vector<Part>{On("Character_07", "Body"), On("Character_07", "Head"),
                                         On("Character_07", "Helmet"), On("Character_07", "Cape")}));
    // Checked without settling first, so the copy must be gone by the time the dressing call
    // returns.
    EXPECT_EQ(s.tw->FindIncludingInactive("CharacterMeshPrefab(Clone)"), nullptr)
        << "the resource copy read for the meshes is gone";
}

// A fighter is dressed with its weapon in hand: the weapon and a held item keep their models.
TEST_F(SkinDressing, WhatTheCharacterHoldsKeepsItsOwnModel) {
    engine::World& w = s.tw.W();
    engine::GameObject* mounts = w.CreateObject("WeaponRoot", &model->GetTransform());
    engine::GameObject* gunRoot = w.CreateObject("GunRoot", &mounts->GetTransform());
    // The gun sits two levels below the model and the bomb one level below it, so both are found
    // by the same search for child renderers that finds the body parts.
    engine::GameObject* gun = w.GetResources().Instantiate("Gun_01", &gunRoot->GetTransform());
    ASSERT_NE(gun, nullptr);
    engine::GameObject* item = w.CreateObject("ItemRoot", &model->GetTransform());
    engine::GameObject* bomb = w.GetResources().Instantiate("Item_Bomb", &item->GetTransform());
    ASSERT_NE(bomb, nullptr);

    // A two-part skin is the hard case: if held objects counted as body parts, the gun and the
    // bomb would be surplus and go off.
    skins->SetCharacterSkin(model, "CharacterSkin_06", false);
    auto look = Look();
    // Four parts of the model, then the gun, then the bomb, in the order they were attached.
    ASSERT_EQ(look.size(), 6u);
    EXPECT_EQ(look[0], On("Character_06", "Body"));
    EXPECT_FALSE(look[2].on);
    EXPECT_FALSE(look[3].on);
    EXPECT_EQ(look[4], (Part{"Mesh_Gun_01", {"Mat_Gun_01"}, true})) << "the gun in hand";
    EXPECT_EQ(look[5], (Part{"Mesh_Item_Bomb", {"Mat_Item_Bomb"}, true})) << "the bomb in hand";

    // The opposite case: with four parts to hand out, the last goes to the model's fourth renderer
    // and the gun keeps its mesh.
    skins->SetCharacterSkin(model, "CharacterSkin_03", false);
    EXPECT_EQ(Look()[3], On("Character_03", "Backpack"));
    EXPECT_EQ(Look()[4], (Part{"Mesh_Gun_01", {"Mat_Gun_01"}, true}));
}

TEST_F(SkinDressing, OnlyActiveRenderersOfTheSkinAreSources) {
    // Registering under the same name replaces the shipped resource for this test, so the next
    // dressing reads these three parts.
    s.tw->GetResources().RegisterTemplate("CharacterMeshPrefab", [](engine::GameObject& root) {
        auto& w = root.GetWorld();
        engine::GameObject* skin = w.CreateObject("Character_06", &root.GetTransform());
        // The inactive part stands between the two active ones on purpose. If it were used as a
        // source, it would take the second renderer and push the head to the third.
        for (const char* name : {"Body", "Old", "Head"}) {
            engine::GameObject* part = w.CreateObject(name, &skin->GetTransform());
            auto* r = part->AddComponent<engine::SkinnedMeshRenderer>();
            r->sharedMesh = std::string("Mesh_Character_06_") + name;
            r->sharedMaterials = {std::string("Mat_Character_06_") + name};
            part->SetActive(std::string(name) != "Old");
        }
    });
    skins->SetCharacterSkin(model, "CharacterSkin_06", false);
    auto look = Look();
    EXPECT_EQ(look[0], On("Character_06", "Body"));
    EXPECT_EQ(look[1], On("Character_06", "Head"));
    EXPECT_FALSE(look[2].on);
}

TEST_F(SkinDressing, TheSecondFirstLookSwapsTheMeshesButNotTheStoredSkin) {
    // With the second look chosen, identifiers 01 and 02 trade places for display, in both
    // directions.
    skins->dataOnServer.FirstCharacterID = "CharacterSkin_02";
    // Asked for 01, the model shows 02, yet the call returns and saves 01. Storing the swapped
    // identifier would make the next dressing swap it again.
    EXPECT_EQ(skins->SetCharacterSkin(model, "CharacterSkin_01", true), "CharacterSkin_01");
    EXPECT_EQ(Look()[0], On("Character_02", "Body"));
    s.Settle();
    EXPECT_EQ(skins->dataOnServer.UsedCharacterSkinID, "CharacterSkin_01");
    EXPECT_EQ(Stored()["UsedCharacterSkinID"], "CharacterSkin_01") << "the unswapped identifier is stored";
    EXPECT_EQ(Stored()["FirstCharacterID"], "CharacterSkin_02");

    // The reverse direction, without saving, so 01 stays the skin in use for the empty identifier
    // below.
    skins->SetCharacterSkin(model, "CharacterSkin_02", false);
    EXPECT_EQ(Look()[0], On("Character_01", "Body"));
    skins->SetCharacterSkin(model, "CharacterSkin_03", false);
    EXPECT_EQ(Look()[0], On("Character_03", "Body")) << "other skins are never swapped";

    // Empty: the skin in use, shown swapped.
    EXPECT_EQ(skins->SetCharacterSkin(model, "", false), "CharacterSkin_01");
    EXPECT_EQ(Look()[0], On("Character_02", "Body"));
}

TEST_F(SkinDressing, DressingWithoutSavingWritesNothing) {
    // The raw text is kept, so any rewrite that alters it would show.
    const std::string before = s.Stored("CharacterSkins");
    skins->SetCharacterSkin(model, "CharacterSkin_05", false);
    // A save would still be on its way here; without settling, the comparison could pass too
    // early.
    s.Settle();
    EXPECT_EQ(s.Stored("CharacterSkins"), before);
    EXPECT_EQ(skins->dataOnServer.UsedCharacterSkinID, "CharacterSkin_01");

    // The same call with only the flag changed shows that it is the flag that decides about
    // saving.
    skins->SetCharacterSkin(model, "CharacterSkin_05", true);
    s.Settle();
    EXPECT_EQ(Stored()["UsedCharacterSkinID"], "CharacterSkin_05");
}

TEST_F(SkinDressing, ASkinWithoutMeshesLogsAndLeavesTheObjectAsItWas) {
    const auto before = Look();
    // The identifier comes back even though nothing could be shown, so the return value does not
    // tell whether the dressing worked; the log does.
    EXPECT_EQ(skins->SetCharacterSkin(model, "CharacterSkin_09", false), "CharacterSkin_09");
    EXPECT_TRUE(s.tw.Log().HasPart("no mesh for skin \"CharacterSkin_09\""));
    EXPECT_EQ(Look(), before);

    // A resource without the skin's child.
    s.tw->GetResources().RegisterTemplate("CharacterMeshPrefab", [](engine::GameObject&) {});
    // This skin is known, but its child is absent from the replaced resource, which is a second
    // way to fail. The look taken at the start still serves, since the first failure changed
    // nothing.
    skins->SetCharacterSkin(model, "CharacterSkin_04", false);
    EXPECT_TRUE(s.tw.Log().HasPart("the mesh resource has no \"Character_04\""));
    EXPECT_EQ(Look(), before);
}

}  // namespace
