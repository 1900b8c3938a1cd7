/*
 * Sends a named operation through an event list, swaps an image's sprite from a button state and
 * from a toggle, and stretches a viewport over its parent. Each test builds its objects in a test
 * world of its own, adds the component to them, and reads the outcome back from the receiver, the
 * image or the rect.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/CustomToggle.h"
#include "game/foundation/HelpTextScript.h"
#include "game/foundation/RunEvent.h"
#include "game/foundation/SpriteSwap.h"
#include "game/foundation/ViewportScrollViewFix.h"
#include "tests/support/Harness.h"

namespace {

class Receiver : public engine::Component {
    VEX_COMPONENT(Receiver, engine::Component)
public:
    // An event entry holds just the text "Boom", so the operation has to be registered under that
    // name to be found.
    static void RegisterOps(engine::OpRegistrar<Receiver>& ops) { ops.Add("Boom", &Receiver::Boom); }
    engine::GameObject* got = nullptr;
    int calls = 0;
    void Boom(engine::GameObject* go) {
        got = go;
        ++calls;
    }
};

}  // namespace

TEST(RunEventTest, SendsTheEntrysOperationToItsTargetsObjectAndIgnoresBadIndexes) {
    vtest::TestWorld tw;
    auto* target = tw.Make("Rock");
    auto* receiver = target->AddComponent<Receiver>();
    auto* runner = tw.Make("Clip")->AddComponent<game::RunEvent>();
    runner->events.push_back({receiver, "Boom"});
    runner->Execute(0);
    EXPECT_EQ(receiver->calls, 1);
    // The operation receives the object that owns the receiver, not the one that owns the runner.
    EXPECT_EQ(receiver->got, target);
    // With a single entry, 3 is past the end and -1 before the start; both leave the count at 1.
    runner->Execute(3);
    runner->Execute(-1);
    EXPECT_EQ(receiver->calls, 1);
}

TEST(WidgetHelpersTest, SpriteSwapAndCustomToggleShowTheirSprites) {
    vtest::TestWorld tw;
    tw->GetResources().RegisterSprite("on");
    tw->GetResources().RegisterSprite("off");
    auto* go = tw.Make("Sound");
    auto* image = go->AddComponent<engine::Image>();
    auto* swap = go->AddComponent<game::SpriteSwap>();
    swap->OnSprite = "on";
    swap->OffSprite = "off";
    swap->OnChangeButton(false);
    EXPECT_EQ(image->SpriteName(), "off");
    swap->OnChangeButton(true);
    EXPECT_EQ(image->SpriteName(), "on");

    auto* tgo = tw.Make("Toggle");
    // The object stays inactive until the target and both sprite names are set, so the component
    // first becomes active with its fields filled in.
    tgo->SetActive(false);
    auto* toggle = tgo->AddComponent<engine::Toggle>();
    auto* custom = tgo->AddComponent<game::CustomToggle>();
    custom->Target = image;
    custom->On = "on";
    custom->Off = "off";
    tgo->SetActive(true);
    // The image still shows "on" from the swap above, so seeing "off" proves that the toggle
    // changed it.
    toggle->SetIsOn(false);
    EXPECT_EQ(image->SpriteName(), "off");
    toggle->SetIsOn(true);
    EXPECT_EQ(image->SpriteName(), "on");
}

TEST(WidgetHelpersTest, ViewportFixStretchesOverItsParent) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Viewport");
    go->AddComponent<game::ViewportScrollViewFix>();
    auto& r = engine::RectOf(*go);
    EXPECT_EQ(r.AnchorMin(), engine::Vec2(0, 0));
    EXPECT_EQ(r.AnchorMax(), engine::Vec2(1, 1));
    EXPECT_EQ(r.Pivot(), engine::Vec2(0, 1));
}
