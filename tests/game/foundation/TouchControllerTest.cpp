/*
 * Feeds simulated touches into a test world and checks how the touch controller turns them into
 * messages, swipes and phase callbacks, and how buttons turn them into press feedback and clicks.
 * Input is queued first and takes effect when the world steps, so the helpers pair each touch with
 * its frames. Some tests skip the input and ask the controller directly what lies under the
 * pointer.
 */
#include "game/foundation/TouchController.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "engine/physics/Collider.h"
#include "game/foundation/ButtonController.h"

namespace {

using game::ButtonController;
using game::TouchController;

// Writes the touch messages its object receives into a shared list.
class TouchRecorder : public engine::Component {
    VEX_COMPONENT(TouchRecorder, engine::Component)

public:
    // The touch controller addresses its receivers by message name, so these strings have to match
    // the ones it sends.
    static void RegisterOps(engine::OpRegistrar<TouchRecorder>& ops) {
        ops.Add("OnTouchIn", &TouchRecorder::In);
        ops.Add("OnTouching", &TouchRecorder::Touching);
        ops.Add("OnTouchUp", &TouchRecorder::Up);
    }
    std::vector<std::string>* log = nullptr;
    void In() { Write("OnTouchIn"); }
    void Touching() { Write("OnTouching"); }
    void Up() { Write("OnTouchUp"); }

private:
    void Write(const char* m) {
        if (log) log->push_back(GetGameObject().Name() + ":" + m);
    }
};

// A scene with a camera and a touch controller. Every thing made by `Thing` carries a 2D box
// over the whole view, so the engine's own 2D query finds it under the pointer, in the order
// the things were made.
class TouchScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto use = f.tw.Use();
        engine::GameObject* cam = f.tw.Make("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>()->orthographic = true;
        controller = f.tw.Make("Touch")->AddComponent<TouchController>();
    }

    engine::GameObject* Thing(const std::string& name, const std::string& tag = "Untagged") {
        engine::GameObject* go = f.tw.Make(name);
        go->SetTag(tag);
        go->AddComponent<TouchRecorder>()->log = &messages;
        go->AddComponent<engine::BoxCollider2D>()->size = {1.0e5f, 1.0e5f};
        return go;
    }

    // Builds a button on a world collider rather than a widget. The caller keeps `clicks` alive
    // for as long as the button can fire.
    ButtonController* ColliderButton(const std::string& name, int* clicks) {
        f.tw->BeginBatch();  // built as a template is: creation hooks see the whole object
        engine::GameObject* go = Thing(name);
        engine::GameObject* graphic = f.tw.Make("Graphic", &go->GetTransform());
        // A scale of 2 and a colour other than white tell a restore from a reset to defaults:
        // pressed is 2 x 0.9 = 1.8, and released must be 2 again, not 1.
        graphic->GetTransform().SetLocalScale({2, 2, 2});
        auto* sr = graphic->AddComponent<engine::SpriteRenderer>();
        sr->color = engine::Color(0.2f, 0.4f, 0.6f, 1);
        auto* b = go->AddComponent<ButtonController>();
        // Set before the batch ends, so the button's creation hook already finds its graphic.
        b->targetGraphic = graphic;
        f.tw->EndBatch();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    engine::Input& In() { return f.tw->Service<engine::Input>(); }
    void Press(engine::Vec2 at = {500, 500}) {
        In().TouchDown(0, at);
        f.tw.Step();
    }
    void Move(engine::Vec2 to) {
        In().TouchMove(0, to);
        f.tw.Step();
    }
    // Two frames pass, so that reactions one frame after the release have also happened before the
    // caller checks.
    void Release(engine::Vec2 at = {500, 500}) {
        In().TouchUp(0, at);
        f.tw.Step();
        f.tw.Step();
    }
    // Counts the click sounds played, separately from the onClick counters the tests keep.
    int Clicks() {
        int n = 0;
        for (auto& r : f.tw->Service<engine::AudioRecorder>().Records())
            if (r.clip == "Audio/Sounds/snd_click") ++n;
        return n;
    }

    vtest::GameWorld f;
    std::vector<std::string> messages;
    TouchController* controller = nullptr;
};

TEST_F(TouchScene, ACollidersButtonClicksWhenThePressEndsOnIt) {
    int clicks = 0;
    ButtonController* b = ColliderButton("Buy", &clicks);
    engine::Transform& g = b->targetGraphic->GetTransform();
    Press();
    // Within the press frame the hold message comes before the press message; the next held frame
    // adds another OnTouching.
    EXPECT_EQ(messages, (std::vector<std::string>{"Buy:OnTouching", "Buy:OnTouchIn"}));
    EXPECT_TRUE(controller->isTouching);
    EXPECT_EQ(clicks, 0) << "a press that becomes a scroll must not buy";
    EXPECT_FLOAT_EQ(g.LocalScale().x, 1.8f);
    f.tw.Step();
    EXPECT_EQ(messages.back(), "Buy:OnTouching");
    Release();
    EXPECT_EQ(messages.back(), "Buy:OnTouchUp");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f);

    // Disabled: nothing.
    b->Enable(false);
    Press();
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f);
}

TEST_F(TouchScene, BlockersSwallowTouchesExceptForPriorityAndUnblockableObjects) {
    // In this order A lies ahead of the blocker and receives, the blocker itself gets nothing, C
    // passes by its tag, and D is swallowed.
    Thing("A");
    engine::GameObject* blocker = Thing("PanelBlockTouch");
    Thing("C", "CanNotBeBlockTouch");
    Thing("D");
    controller->SendMessengerToObjectsAtMousePosition("OnTouchIn");
    EXPECT_EQ(messages, (std::vector<std::string>{"A:OnTouchIn", "C:OnTouchIn"}));

    // A priority object before C: it receives the message and the walk ends there.
    messages.clear();
    // C and D are made again because the walk follows creation order and P has to stand between
    // the blocker and C.
    f.tw->DestroyImmediate(f.tw->Find("C"));
    f.tw->DestroyImmediate(f.tw->Find("D"));
    Thing("P", "PriorityTouch");
    Thing("C", "CanNotBeBlockTouch");
    Thing("D");
    // P is reached in spite of the blocker, and C is missed despite its exempt tag because the
    // walk has already ended.
    controller->SendMessengerToObjectsAtMousePosition("OnTouchIn");
    EXPECT_EQ(messages, (std::vector<std::string>{"A:OnTouchIn", "P:OnTouchIn"})) << "the walk ends at P";

    // An inactive blocker blocks nothing (and is not under the pointer at all).
    messages.clear();
    blocker->SetActive(false);
    f.tw->DestroyImmediate(f.tw->Find("P"));
    controller->SendMessengerToObjectsAtMousePosition("OnTouchIn");
    EXPECT_EQ(messages, (std::vector<std::string>{"A:OnTouchIn", "C:OnTouchIn", "D:OnTouchIn"}));
}

TEST_F(TouchScene, SwipesFireOncePerPressInsideTheirBand) {
    std::vector<std::string> swipes;
    auto right = TouchController::MakeEvent([&] { swipes.push_back("right"); });
    controller->AddSwipeEvent(TouchController::SwipeType::SwipeRight, right);
    // The same handle added twice is kept once, so the swipe below yields one "right", after the
    // single callback.
    controller->AddSwipeEvent(TouchController::SwipeType::SwipeRight, right);
    controller->SwipeRightEvent = [&] { swipes.push_back("right single"); };
    controller->AddSwipeEvent(TouchController::SwipeType::SwipeUp,
                              TouchController::MakeEvent([&] { swipes.push_back("up"); }));

    Press({100, 100});
    // Travel is 200 across and 199 up, just inside the horizontal band.
    Move({300, 299});
    EXPECT_EQ(swipes, (std::vector<std::string>{"right single", "right"}));
    Move({600, 299});
    Release({600, 299});
    EXPECT_EQ(swipes.size(), 2u) << "once per press";

    swipes.clear();
    Press({100, 100});
    // Now 200 across and 200 up fits neither direction, nor does the later 300 by 250. The last
    // swipe, 50 across and 220 up, counts as upward.
    Move({300, 300});
    Move({400, 350});
    Release({400, 350});
    EXPECT_TRUE(swipes.empty()) << "outside both bands";

    Press({100, 100});
    Move({150, 320});
    Release({150, 320});
    EXPECT_EQ(swipes, (std::vector<std::string>{"up"}));

    // Phase callbacks: one entry per handle, removal by handle.
    int ins = 0;
    auto in = TouchController::MakeEvent([&] { ++ins; });
    controller->AddTouchEvent(TouchController::TouchType::TouchIn, in);
    controller->AddTouchEvent(TouchController::TouchType::TouchIn, in);
    controller->AddTouchEvent(TouchController::TouchType(7), in);
    EXPECT_EQ(controller->TouchInEvents.size(), 1u);
    Press();
    Release();
    EXPECT_EQ(ins, 1);
    controller->RemoveTouchEvent(TouchController::TouchType::TouchIn, in);
    Press();
    Release();
    EXPECT_EQ(ins, 1);
}

TEST_F(TouchScene, ButtonsIgnoreTouchesUnderABlockerButAlwaysComeBackOnRelease) {
    int clicks = 0;
    ButtonController* b = ColliderButton("Upgrade", &clicks);
    engine::Transform& g = b->targetGraphic->GetTransform();
    Press();
    EXPECT_FLOAT_EQ(g.LocalScale().x, 1.8f);
    // The blocker must cancel the click but not the restoring of the scale, or the button would
    // stay at 1.8.
    TouchController::BlockTouch(true);  // a breakthrough animation starts during the press
    f.tw.Step();
    Release();
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f) << "the press feedback goes";
    EXPECT_EQ(clicks, 0);

    // A press that begins under the blocker gives no feedback at all, so the scale stays at 2.
    Press();
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f);
    Release();
    EXPECT_EQ(clicks, 0);

    TouchController::BlockTouch(false);
    Press();
    Release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchScene, BlockersComeAndGoOneByOneEvenWithinAFrame) {
    TouchController::BlockTouch(false);  // none: nothing happens
    TouchController::BlockTouch(true);
    TouchController::BlockTouch(true);
    EXPECT_NE(f.tw->Find("BlockTouchRoot"), nullptr);
    EXPECT_TRUE(TouchController::IsBlockedAtMousePosition());
    // Two are up, so the first removal leaves one in force. No step runs in between: the answer
    // must be right within the frame.
    TouchController::BlockTouch(false);
    EXPECT_TRUE(TouchController::IsBlockedAtMousePosition());
    TouchController::BlockTouch(false);
    EXPECT_FALSE(TouchController::IsBlockedAtMousePosition()) << "the pointer is free at once";
    f.tw.Step();
    EXPECT_EQ(f.tw->FindIncludingInactive("BlockTouchRoot"), nullptr);
}

TEST_F(TouchScene, PressFeedbackFollowsTheButtonsEffect) {
    int clicks = 0;
    ButtonController* b = ColliderButton("Tile", &clicks);
    auto* sr = b->targetGraphic->GetComponent<engine::SpriteRenderer>();
    engine::Transform& g = b->targetGraphic->GetTransform();

    // Color turns the graphic grey and leaves its scale alone.
    b->clickEffect = ButtonController::ClickEffect::Color;
    Press();
    EXPECT_EQ(sr->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f);
    Release();
    EXPECT_EQ(sr->color, engine::Color(0.2f, 0.4f, 0.6f, 1)) << "its own colour comes back";

    // Without an effect the press changes nothing visible, yet it still clicks: one click from
    // each of the two presses makes 2.
    b->clickEffect = ButtonController::ClickEffect::None;
    Press();
    EXPECT_EQ(sr->color, engine::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FLOAT_EQ(g.LocalScale().x, 2.0f);
    Release();
    EXPECT_EQ(clicks, 2);
}

TEST_F(TouchScene, ASecondControllerDoesNotSendEveryMessageTwice) {
    Thing("A");
    f.tw.Make("Touch 2")->AddComponent<TouchController>();
    // The press frame gives OnTouching and OnTouchIn, the release only OnTouchUp; a second
    // controller sending too would double each entry.
    Press();
    Release();
    EXPECT_EQ(messages, (std::vector<std::string>{"A:OnTouching", "A:OnTouchIn", "A:OnTouchUp"}));
}

TEST_F(TouchScene, AWidgetButtonClicksOnTheToolkitsClick) {
    engine::GameObject* canvas = f.ui.MakeCanvas("Canvas");
    // This button gets no collider, so its click comes through the UI toolkit. The widget is its
    // own graphic, so its scale goes from 1 to 0.9 and back.
    f.tw->BeginBatch();
    engine::GameObject* w = f.ui.MakeWidget(canvas, "Play", {200, 100}, {0, 0});
    w->AddComponent<engine::Image>();
    auto* b = w->AddComponent<ButtonController>();
    b->targetGraphic = w;
    f.tw->EndBatch();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    engine::Vec2 at = f.ui.CenterOf("Canvas/Play");
    In().TouchDown(0, at);
    f.tw.Step();
    EXPECT_FLOAT_EQ(w->GetTransform().LocalScale().x, 0.9f);
    EXPECT_EQ(clicks, 0);
    In().TouchUp(0, at);
    f.tw.Step();
    f.tw.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(w->GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
