// Camera projections: points go to the screen and come back.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// One camera setup, with a name that is printed when a check fails.
struct CameraCase {
    const char* name;
    bool ortho;
    Vec3 position;
    Vec3 euler;
    Rect viewport;
};

TEST(Camera, ProjectionsRoundTrip) {
    const CameraCase cases[] = {
        {"perspective", false, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
        {"tilted from above", false, {3, 12, -8}, {55, 20, 0}, {0, 0, 1, 1}},
        {"orthographic top view", true, {0, 30, 0}, {90, 0, 0}, {0, 0, 1, 1}},
        {"split viewport", false, {1, 2, 3}, {10, 200, 5}, {0.5f, 0.25f, 0.5f, 0.5f}},
    };
    // The points lie off the axes and at different depths, so swapped axes or a lost depth would
    // show.
    const Vec3 points[] = {{0, 0, 0}, {2.5f, -1, 4}, {-6, 3, 9}};
    for (const auto& c : cases) {
        vtest::TestWorld tw;
        GameObject* go = tw.Make("Cam");
        Camera* cam = go->AddComponent<Camera>();
        cam->orthographic = c.ortho;
        cam->orthographicSize = 12;
        cam->rect = c.viewport;
        go->GetTransform().SetPosition(c.position);
        go->GetTransform().SetEulerAngles(c.euler);
        for (const Vec3& p : points) {
            // The screen point's z keeps the depth. Without it the way back would have no single
            // answer.
            Vec3 s = cam->WorldToScreenPoint(p);
            Vec3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(glm::length(back - p), 0.0f, 2e-3f) << c.name;
            Vec3 v = cam->WorldToViewportPoint(p);
            EXPECT_NEAR(glm::length(cam->ViewportToWorldPoint(v) - p), 0.0f, 2e-3f) << c.name;
            // The ray through the point's screen position passes through the point.
            Ray r = cam->ScreenPointToRay(Vec2(s.x, s.y));
            Vec3 toP = p - r.origin;
            // For a unit direction, the cross product's length divided by the distance is the sine
            // of the angle between ray and point. The tolerance is thus the same for near and far
            // points.
            EXPECT_NEAR(glm::length(glm::cross(r.direction, toP)) / glm::length(toP), 0.0f, 1e-3f) << c.name;
        }
    }
}

TEST(Camera, KnownProjections) {
    vtest::TestWorld tw;
    tw->Service<engine::Screen>() = engine::Screen{800, 400, 160};
    Camera* cam = tw.Make("Cam")->AddComponent<Camera>();
    // At 90 degrees the visible half height equals the distance, so the point 5 up and 5 ahead
    // lies on the top edge, at y = 400 of 400.
    cam->fieldOfView = 90;
    // Straight ahead lands in the middle; at 45 degrees up on the top edge.
    EXPECT_EQ(cam->WorldToViewportPoint({0, 0, 5}), Vec3(0.5f, 0.5f, 5));
    Vec3 top = cam->WorldToScreenPoint({0, 5, 5});
    EXPECT_NEAR(top.y, 400, 1e-3);
    EXPECT_NEAR(top.x, 400, 1e-3);
    EXPECT_NEAR(cam->Aspect(), 2.0f, 1e-6);
    cam->orthographic = true;
    // The size is half the height: 10 up and down and, at aspect 2, 20 to each side. The point
    // (20, -10) is therefore the lower right corner, viewport (1, 0).
    cam->orthographicSize = 10;
    EXPECT_NEAR(cam->WorldToViewportPoint({20, -10, 1}).x, 1.0f, 1e-6);
    EXPECT_NEAR(cam->WorldToViewportPoint({20, -10, 1}).y, 0.0f, 1e-6);
    EXPECT_EQ(cam->ScreenPointToRay({400, 200}).direction, Vec3(0, 0, 1));
}

TEST(Camera, MainIsTheFirstTaggedEnabledCamera) {
    vtest::TestWorld tw;
    Camera* other = tw.Make("Other")->AddComponent<Camera>();
    GameObject* m1 = tw.Make("Main1");
    m1->SetTag("MainCamera");
    Camera* c1 = m1->AddComponent<Camera>();
    GameObject* m2 = tw.Make("Main2");
    m2->SetTag("MainCamera");
    Camera* c2 = m2->AddComponent<Camera>();
    // The lower depth does not make this the main camera while the first one is enabled, but it
    // puts it ahead of the untagged camera in AllCameras, which was created earlier. Disabled
    // cameras are missing from that list.
    c2->depth = -1;
    EXPECT_EQ(Camera::Main(tw.W()), c1);
    c1->SetEnabled(false);
    EXPECT_EQ(Camera::Main(tw.W()), c2);
    EXPECT_EQ(Camera::AllCameras(tw.W()), (std::vector<Camera*>{c2, other}));
}

}  // namespace
