// The match item bar as a player uses it: taps and drags on its buttons, aimed bombs and
// rockets, what each use takes.
#include <gtest/gtest.h>

#include "Weapons.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/UIMatchController.h"
#include "game/economy/ItemDataController.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

constexpr const char* kBar = "UIMatch/UIMatchController/ListItemInMatchRoot/";

// Fixture that stocks five items, builds the bar from them and replaces the screen-to-map ray, so
// a test chooses where a drag lands by setting `target` and `groundUnderPointer` instead of
// working out screen positions.
class ItemBar : public fightertest::WeaponsInMatch {
protected:
    void SetUp() override {
        WeaponsInMatch::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would run on a half-built match.
        if (HasFatalFailure()) return;
        auto* items = economy::ItemDataController::Instance();
        // Each tuple is ID, single parameter, units held. The tests depend on these numbers: one
        // Item_Health, so a single use empties it, and 5 for Item_Shield, the seconds its overlay
        // takes to run down.
        for (auto [id, value, count] : {std::tuple{"Item_Health", 30.0f, 1}, std::tuple{"Item_Shield", 5.0f, 2},
                                        std::tuple{"Item_Bomb", 50.0f, 2}, std::tuple{"Item_Rocket", 35.0f, 2},
                                        std::tuple{"Item_ENERGY", 10.0f, 3}}) {
            economy::ItemDataController::ItemBaseData row;
            row.ID = id;
            row.Parameters = std::make_shared<std::vector<float>>(std::vector<float>{value});
            items->baseData.listItem.push_back(row);
            economy::ItemDataController::ItemDataOnServer held;
            held.ID = id;
            held.Quantity = count;
            items->dataOnServer.listItem.push_back(held);
        }
        // Runs once both lists are complete; the bar is built after it, so the buttons reflect the
        // items added above.
        items->SetData();
        UIMatchController::Instance()->SetListItemInMatch();
        // Straight down onto the map from above the point the pointer names (screen x, y as
        // map x, z), as the window's top view draws it.
        ItemInMatchUI::S().screenRay = [this](engine::Vec2) -> std::optional<engine::Ray> {
            // Starts above the map and points up, so it can't meet the ground. The optional still
            // holds a ray, which makes this a miss rather than a missing ray.
            if (!groundUnderPointer) return engine::Ray{{0, 50, 0}, {0, 1, 0}};
            return engine::Ray{{target.x, 50, target.z}, {0, -1, 0}};
        };
    }
    void TearDown() override {
        // The lambda captures this fixture, so it has to be dropped before the fixture is
        // destroyed.
        ItemInMatchUI::S().screenRay = nullptr;
        WeaponsInMatch::TearDown();
    }
    // Gives 0 both for an item with no units left and for an unknown ID, so a mistyped ID looks
    // like an empty stock.
    int Held(const std::string& id) {
        auto r = economy::ItemDataController::Instance()->GetItemDataByID(id);
        return r ? r->Quantity : 0;
    }
    ItemInMatchUI* Button(const std::string& id) {
        engine::GameObject* go = ui.Find(kBar + id);
        return go ? go->GetComponent<ItemInMatchUI>() : nullptr;
    }
    // A drag from the button out onto the map, released there.
    void Aim(const std::string& id) {
        const engine::Vec2 from = ui.CenterOf(kBar + id);
        // The 200 units only carry the pointer off the button; the landing point comes from
        // `target`, whatever the drag length.
        ui.Drag(from, from + engine::Vec2(0, 200));
    }
    vtest::Ui ui{tw};
    engine::Vec3 target{6, 0, -10};
    bool groundUnderPointer = true;
};

}  // namespace

TEST_F(ItemBar, OneButtonPerHeldItemEnergyExceptedAndALastUnitGreysIt) {
    std::vector<std::string> ids;
    for (auto* t : UIMatchController::Instance()->assignObjects.listItemInMatchRoot->GetTransform().Children())
        ids.push_back(t->GetGameObject().Name());
    // Compares order as well as content. Item_ENERGY is missing although three units are held.
    EXPECT_EQ(ids, (std::vector<std::string>{"Item_Health", "Item_Shield", "Item_Bomb", "Item_Rocket"}));

    own->data->CurrentHealth = 10;
    ASSERT_TRUE(ui.PressButton(std::string(kBar) + "Item_Health"));
    EXPECT_GT(own->data->CurrentHealth, 10);
    EXPECT_EQ(Held("Item_Health"), 0);
    ItemInMatchUI* health = Button("Item_Health");
    EXPECT_TRUE(health->isDisabled);
    EXPECT_FALSE(health->assignObjects.quantityRoot->ActiveSelf());
    EXPECT_EQ(health->assignObjects.bg->GetColor(), health->disableColor);
    // A grey button ignores presses.
    own->data->CurrentHealth = 10;
    ui.PressButton(std::string(kBar) + "Item_Health");
    EXPECT_FLOAT_EQ(own->data->CurrentHealth, 10);
}

TEST_F(ItemBar, AShieldRunsItsOverlayDownOverItsDurationAndASecondPressWhileItRunsKeepsTheUnit) {
    ASSERT_TRUE(ui.PressButton(std::string(kBar) + "Item_Shield"));
    EXPECT_TRUE(own->status.UsingShield);
    EXPECT_EQ(Held("Item_Shield"), 1);
    engine::Image* overlay = Button("Item_Shield")->assignObjects.bgSelecing.Get();
    // Half of the shield's 5 seconds, hence a fill near 0.5.
    tw.StepSeconds(2.5f);
    EXPECT_NEAR(overlay->FillAmount(), 0.5f, 0.05f);
    ui.PressButton(std::string(kBar) + "Item_Shield");
    EXPECT_EQ(Held("Item_Shield"), 1);
    // 2.5 + 3 = 5.5 seconds in total, just past the end of the shield.
    tw.StepSeconds(3);
    EXPECT_LE(overlay->FillAmount(), 0.0f);
}

TEST_F(ItemBar, ABombIsThrownAtTheGroundUnderTheFingerAndOnlyAnAcceptedThrowTakesAUnit) {
    struct Case {
        const char* what;
        bool ground, over, dead;
        bool thrown;
    };
    const Case cases[] = {
        {"ground under the finger", true, false, false, true},
        {"no ground: nothing aimed", false, false, false, false},
        {"released after the match", true, true, false, false},
        {"a dead user", true, false, true, false},
    };
    // The cases share one fixture and its two bombs. The first case takes one, so the refused ones
    // still have a unit to lose and an empty stock can't explain the refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Held("Item_Bomb");
        groundUnderPointer = c.ground;
        own->action = c.dead ? CharacterControllerInMatch::Actions::Dead : CharacterControllerInMatch::Actions::Idle;
        ItemInMatchUI* bomb = Button("Item_Bomb");
        engine::PointerEventData e;
        e.position = ui.CenterOf(std::string(kBar) + "Item_Bomb");
        // The handlers are called one by one, not through `ui.Drag`, so that the match status can
        // change between the drag and the release.
        bomb->OnPointerDown(e);
        e.position += engine::Vec2(0, 200);
        bomb->OnPointerDrag(e);
        // The match may end while the bomb is aimed.
        if (c.over) MatchContext::SetStatus(MatchContext::Status::Over);
        bomb->OnPointerUp(e);
        EXPECT_EQ(Held("Item_Bomb"), c.thrown ? before - 1 : before);
        EXPECT_EQ(own->status.ThrowingItem, c.thrown);
        EXPECT_FALSE(own->status.HoldingItem) << "the bomb never stays in the hand";
        EXPECT_FALSE(ui.Find(ItemInMatchUI::kMarkName)->ActiveSelf());
        if (c.thrown) {
            EXPECT_FLOAT_EQ(Button("Item_Bomb")->mousePointOnMap.x, target.x);
            EXPECT_FLOAT_EQ(Button("Item_Bomb")->mousePointOnMap.z, target.z);
        }
        // Lets a throw play out, then restores status, action and flag so that no case leaks into
        // the next.
        tw.StepSeconds(2);
        MatchContext::SetStatus(MatchContext::Status::Started);
        own->action = CharacterControllerInMatch::Actions::Idle;
        own->status.ThrowingItem = false;
    }
}

TEST_F(ItemBar, ARocketFiresOnceAtEachEnemyNearTheMarkOrSaysNoTargetAndKeepsTheUnit) {
    // No enemy has been placed near the mark yet, so the release must be refused with both units
    // kept.
    Aim("Item_Rocket");
    EXPECT_EQ(UIMatchController::Instance()->TextAlertShown(), ItemInMatchUI::kNoTarget);
    EXPECT_EQ(Held("Item_Rocket"), 2);

    auto* enemy = Bot(own->data->Team + 1, "Enemy");
    auto* mate = Bot(own->data->Team, "Mate");
    // The enemy stands about 2.2 from the mark and the mate about 1.4. With the mate nearer, only
    // its team can explain why it isn't locked.
    Place(*enemy, target + engine::Vec3(1, 0, 2));
    Place(*mate, target + engine::Vec3(-1, 0, 1));
    tw.Step(2);
    Aim("Item_Rocket");
    EXPECT_EQ(Held("Item_Rocket"), 1);
    EXPECT_TRUE(enemy->lockedTarget->ActiveSelf());
    EXPECT_FALSE(mate->lockedTarget->ActiveSelf()) << "team-mates are never aimed at";
    tw.StepSeconds(2.1f);
    // Counts rockets in the whole world, so one sent at the mate would fail this too.
    EXPECT_EQ(tw->FindObjectsOfType<ItemRocketController>().size(), 1u) << "one rocket for the enemy's several colliders";
}
