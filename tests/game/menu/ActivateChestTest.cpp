// The chest lid: it swings toward its open or closed pose a share of the way each frame, stops
// once there, and a press opens it or, when it may close, flips it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/ActivateChest.h"
#include "support/Harness.h"

using game::menu::ActivateChest;

namespace {

struct Chest {
    vtest::TestWorld tw;
    ActivateChest* chest = nullptr;
    engine::GameObject* lid = nullptr;
    engine::GameObject* lidOpen = nullptr;
    Chest() {
        auto use = tw.Use();
        engine::GameObject* root = tw->CreateObject("Chest");
        lid = tw->CreateObject("Lid", &root->GetTransform());
        lidOpen = tw->CreateObject("LidOpen", &root->GetTransform());
        lidOpen->GetTransform().SetLocalEulerAngles({-100, 0, 0});
        engine::GameObject* lidClose = tw->CreateObject("LidClose", &root->GetTransform());
        chest = root->AddComponent<ActivateChest>();
        chest->lid = &lid->GetTransform();
        chest->lidOpen = &lidOpen->GetTransform();
        chest->lidClose = &lidClose->GetTransform();
    }
    float AngleToOpen() {
        const engine::Quat a = lid->GetTransform().Rotation(), b = lidOpen->GetTransform().Rotation();
        return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
    }
};

}  // namespace

TEST(ActivateChest, APressSwingsTheLidOpenAShareOfTheWayEachFrameAndItStaysOpen) {
    Chest c;
    auto use = c.tw.Use();
    c.tw.StepSeconds(1);
    EXPECT_NEAR(c.AngleToOpen(), 100, 0.01f) << "closed until pressed";
    c.chest->OnPointerDown({});
    c.tw.Step();
    const float first = c.AngleToOpen();
    EXPECT_LT(first, 100);
    EXPECT_GT(first, 70) << "a share of frame time x speed, not the whole way";
    c.tw.StepSeconds(3);
    EXPECT_LT(c.AngleToOpen(), 0.5f);
    // Without canClose a second press keeps it open.
    c.chest->OnPointerDown({});
    c.tw.StepSeconds(3);
    EXPECT_LT(c.AngleToOpen(), 0.5f);
}

TEST(ActivateChest, WithCanCloseAPressFlipsItBetweenOpenAndClosed) {
    Chest c;
    auto use = c.tw.Use();
    c.chest->canClose = true;
    c.chest->OnPointerDown({});
    c.tw.StepSeconds(3);
    EXPECT_TRUE(c.chest->open);
    EXPECT_LT(c.AngleToOpen(), 0.5f);
    c.chest->OnPointerDown({});
    EXPECT_FALSE(c.chest->open);
    c.tw.StepSeconds(3);
    EXPECT_NEAR(c.AngleToOpen(), 100, 0.5f);
    // No lid: nothing to move, nothing breaks.
    c.chest->lid = nullptr;
    c.chest->OnPointerDown({});
    c.tw.Step();
}
