// The match with mouse and keys: the left button held on the street aims at the pointer and
// fires, the arrows still win over it, a press on a widget is no shot, the number keys use the
// item bar and Space the power-up once the energy is full.
#include "MatchViewFixture.h"
#include "game/battle/BulletController.h"
#include "game/battle/GunController.h"
#include "game/foundation/Payload.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/JoystickController.h"
#include "game/battle/UIMatchController.h"
#include "game/economy/ItemDataController.h"

using namespace engine;

namespace {

using vtest::MatchOnScreen;

class Controls : public MatchOnScreen {
protected:
    Vec3 Facing() {
        auto use = screen.tw.Use();
        return own->GetTransform().Forward();
    }
    int BulletsFlying() {
        auto use = screen.tw.Use();
        int n = 0;
        for (auto* b : screen.tw->FindObjectsOfType<game::BulletController>()) n += b->isSet;
        return n;
    }
    // The window point `units` map units from the own fighter along (x, z).
    Vec2 FromOwn(float x, float z) {
        const Vec3 at = OwnAt();
        return screen.view.MapPoint(at + Vec3(x, 0, z));
    }
    game::CharacterControllerInMatch::CharacterDataInMatch& Record() { return *own->data; }
    void SetUp() override {
        MatchOnScreen::SetUp();
        if (HasFatalFailure()) return;
        // A gun in hand, as the player's loadout gives one.
        auto use = screen.tw.Use();
        game::weapons::GunDataController::GunData gun;
        gun.ID = "Gun_01";
        gun.FireRate.Final = 60;
        gun.Damage.Final = 40;
        gun.Accuracy.Final = 70;
        own->RPC_SetWeapon(int(game::GameContrants::WeaponTypes::Gun), game::EncodePayload(gun));
    }
};

TEST_F(Controls, TheMouseHeldOnTheStreetAimsAtThePointerAndFires) {
    screen.Frames(3);
    // To the right, along the street: the fighter turns there and its bullets fly.
    Mouse(FromOwn(5, 0), true);
    screen.Frames(1);
    EXPECT_GT(Facing().x, 0.99f);
    EXPECT_GT(BulletsFlying(), 0) << "the gun fires while the button is held";
    ASSERT_TRUE(screen.Snap());
    {
        // A flying bullet is drawn where it is.
        auto use = screen.tw.Use();
        int drawn = 0;
        for (auto* b : screen.tw->FindObjectsOfType<game::BulletController>()) {
            if (!b->isSet) continue;
            const Vec2 p = screen.view.MapPoint(b->GetTransform().Position());
            drawn += Near(screen.AtWindow(int(p.x), int(p.y)), Rgb(Color(1.0f, 0.93f, 0.35f)), 10);
        }
        EXPECT_GT(drawn, 0);
    }
    // The pointer moves down and left while held: the aim follows it.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    const Vec2 to = FromOwn(-3, -3);
    move.motion.x = int(to.x);
    move.motion.y = int(to.y);
    SDL_PushEvent(&move);
    screen.Frames(3);
    const Vec3 f = Facing();
    EXPECT_NEAR(f.x, -0.7071f, 0.02f);
    EXPECT_NEAR(f.z, -0.7071f, 0.02f);
    // The up arrow wins over the mouse while held.
    screen.Key(SDLK_UP, true);
    screen.Frames(2);
    EXPECT_GT(Facing().z, 0.99f);
    screen.Key(SDLK_UP, false);
    screen.Frames(2);
    EXPECT_LT(Facing().z, -0.69f) << "let go: the mouse aims again";
    Mouse(to, false);
    screen.Frames(2);
    auto use = screen.tw.Use();
    EXPECT_FALSE(game::JoystickController::S().isPressingAttack) << "released: the attack stick is up";
}

TEST_F(Controls, APressOnAWidgetIsNoShot) {
    // A button laid over the street takes the press as a finger; the fighter does not fire at it.
    int clicks = 0;
    {
        auto use = screen.tw.Use();
        GameObject* canvas = screen.tw->CreateObject("Overlay");
        canvas->AddComponent<Canvas>();
        GameObject* b = screen.tw->CreateObject("Button", &canvas->GetTransform());
        RectOf(*b).SetSize({200, 200});
        RectOf(*b).SetAnchoredPosition({-300, 0});
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    }
    screen.Frames(2);
    const Rect r = screen.ScreenRectOf("Overlay/Button");
    ASSERT_TRUE(screen.Snap());
    const Vec2 middle{r.x + r.width / 2, float(screen.height) - (r.y + r.height / 2)};  // window rows run down
    Mouse(middle, true);
    screen.Frames(6);
    EXPECT_EQ(BulletsFlying(), 0);
    {
        auto use = screen.tw.Use();
        EXPECT_FALSE(game::JoystickController::S().isPressingAttack);
    }
    Mouse(middle, false);
    screen.Frames(2);
    EXPECT_EQ(clicks, 1) << "the mouse is still the finger that presses widgets";
}

TEST_F(Controls, NumberKeysUseTheItemBarAndSpaceThePowerUp) {
    // The player's match items, as a match start builds them, and the item bar over them.
    auto held = [&](const char* id) {
        auto use = screen.tw.Use();
        auto r = game::economy::ItemDataController::Instance()->GetItemDataByID(id);
        return r ? r->Quantity : 0;
    };
    {
        auto use = screen.tw.Use();
        auto* items = game::economy::ItemDataController::Instance();
        for (auto [id, value, count] : {std::tuple{"Item_Health", 30.0f, 1}, std::tuple{"Item_Bomb", 50.0f, 2}}) {
            game::economy::ItemDataController::ItemBaseData row;
            row.ID = id;
            row.Parameters = std::make_shared<std::vector<float>>(std::vector<float>{value});
            items->baseData.listItem.push_back(row);
            game::economy::ItemDataController::ItemDataOnServer have;
            have.ID = id;
            have.Quantity = count;
            items->dataOnServer.listItem.push_back(have);
        }
        items->SetData();
        game::UIMatchController::Instance()->SetListItemInMatch();
        Record().CurrentHealth = Record().MaxHealth / 4;
    }
    // 1: the heal, once; the second press finds none left.
    screen.Key(SDLK_1, true);
    screen.Key(SDLK_1, false);
    float healed = 0;
    EXPECT_EQ(held("Item_Health"), 0);
    {
        auto use = screen.tw.Use();
        healed = Record().CurrentHealth;
        EXPECT_GT(healed, Record().MaxHealth / 4);
        Record().CurrentHealth = Record().MaxHealth / 4;
    }
    screen.Key(SDLK_1, true);
    screen.Key(SDLK_1, false);
    {
        auto use = screen.tw.Use();
        EXPECT_EQ(Record().CurrentHealth, Record().MaxHealth / 4) << "no heal left";
    }
    // 2: a bomb thrown at the pointer on the street, to the fighter's right.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    const Vec2 target = FromOwn(6, 0);
    move.motion.x = int(target.x);
    move.motion.y = int(target.y);
    SDL_PushEvent(&move);
    screen.Frames();
    const Vec3 start = OwnAt();
    screen.Key(SDLK_2, true);
    screen.Key(SDLK_2, false);
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            for (auto* i : screen.tw->FindObjectsOfType<game::ItemInMatchController>())
                if (i->forThrowableItem.isThrow) return true;
            return false;
        },
        60, "the bomb in flight"));
    EXPECT_EQ(held("Item_Bomb"), 1);
    {
        auto use = screen.tw.Use();
        for (auto* i : screen.tw->FindObjectsOfType<game::ItemInMatchController>()) {
            if (!i->forThrowableItem.isThrow) continue;
            const Vec3 end = i->forThrowableItem.throwMovementPoints.back();
            EXPECT_NEAR(end.x, start.x + 6, 0.3f);
            EXPECT_NEAR(end.z, start.z, 0.3f);
        }
    }

    // Space: refused until the energy is full, then the power-up runs.
    screen.Key(SDLK_SPACE, true);
    screen.Key(SDLK_SPACE, false);
    {
        auto use = screen.tw.Use();
        EXPECT_FALSE(own->status.UsingPowerUp);
        Record().CurrentEnergy = Record().MaxEnergyToPowerUp;
    }
    screen.Key(SDLK_SPACE, true);
    screen.Key(SDLK_SPACE, false);
    {
        auto use = screen.tw.Use();
        EXPECT_TRUE(own->status.UsingPowerUp);
        EXPECT_EQ(Record().CurrentEnergy, 0);
    }
}

}  // namespace
