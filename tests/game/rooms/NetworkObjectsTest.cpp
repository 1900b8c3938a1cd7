/*
 * Checks that an object one client instantiates by template name appears on the other client in
 * the room, and that only its owner can remove it everywhere. Both clients register the templates
 * and enter the same room before anything is created. The copy's player then tries to destroy it,
 * which only hides it, and the owner's call removes both.
 */
#include "RoomsGameFixture.h"

using namespace game;
using namespace roomsgame;

namespace {

// Each player's world has its own resources, so this runs once per player. Only Pawn carries a
// NetworkView; Prop is a plain local object.
void RegisterPawn(Player& p) {
    p.W().GetResources().RegisterTemplate("Pawn", [](engine::GameObject& root) {
        root.AddComponent<platform::rooms::NetworkView>();
    });
    p.W().GetResources().RegisterTemplate("Prop", [](engine::GameObject&) {});
}

// Searches inactive objects too, so a hidden copy is still found and null means it is really gone.
engine::GameObject* FindPawn(Player& p) {
    auto use = p.Use();
    return p.W().FindIncludingInactive("Pawn(Clone)");
}

}  // namespace

TEST_F(RoomsGame, NetworkedObjectsAppearForEveryoneAndOnlyTheirOwnerRemovesThem) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    RegisterPawn(a);
    RegisterPawn(b);
    {
        auto use = a.Use();
        RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", 4, 0, true);
    }
    ASSERT_TRUE(RunUntil([&] { return a.Client().InRoom(); }));
    {
        auto use = b.Use();
        PhotonNetworkManager::Instance()->JoinRoom(a.Client().CurrentRoom()->name);
    }
    ASSERT_TRUE(RunUntil([&] { return b.Client().InRoom(); }));
    engine::GameObject* mine = nullptr;
    {
        auto use = a.Use();
        engine::GameObject* parent = a.W().CreateObject("Holder");
        parent->GetTransform().SetPosition({5, 0, 0});
        mine = PhotonNetworkManager::InstantiateGO("Pawn", {1, 2, 3}, engine::math::Identity(), nullptr);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->GetTransform().Parent(), nullptr);
        EXPECT_TRUE(mine->GetComponent<platform::rooms::NetworkView>()->IsInstantiated());
        // The short form always sits at the parent's origin with the template's pose reset.
        engine::GameObject* prop = PhotonNetworkManager::InstantiateGO("Prop", &parent->GetTransform());
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetTransform().Parent(), &parent->GetTransform());
        EXPECT_EQ(prop->GetTransform().LocalPosition(), engine::Vec3(0, 0, 0));
        // Local zero under a parent at x = 5 gives world x = 5.
        EXPECT_EQ(prop->GetTransform().Position(), engine::Vec3(5, 0, 0));
    }
    ASSERT_TRUE(RunUntil([&] { return FindPawn(b) != nullptr; }));
    engine::GameObject* copy = FindPawn(b);
    {
        auto use = b.Use();
        PhotonNetworkManager::DestroyGO(copy);
    }
    Step(5);
    // Checked first, because the pointer may be read further only while the object lives.
    ASSERT_TRUE(copy->IsAlive());
    EXPECT_FALSE(copy->ActiveSelf());  // another player's object is only hidden here
    {
        auto use = a.Use();
        PhotonNetworkManager::DestroyGO(mine);
    }
    ASSERT_TRUE(RunUntil([&] { return FindPawn(a) == nullptr && FindPawn(b) == nullptr; }));
}
