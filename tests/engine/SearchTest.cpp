/*
 * Builds small object trees and checks what the world, object and transform searches find, in
 * which order, and how inactive objects count. Markers carry an id or stand for a type, so a
 * result can be told apart from its siblings. Searches by type walk the active scene depth first
 * and then the survivors. The later tests cover paths through the hierarchy, keeping a world pose
 * when the parent changes, and the rotation helpers.
 */
#include <gtest/gtest.h>

#include "support/Harness.h"

using namespace engine;

namespace {
class Marker : public Component {
    VEX_COMPONENT(Marker, Component)
public:
    int id = 0;
};
// Naming Marker as the base in the macro matters: the tests look this type up as a Marker.
class SpecialMarker : public Marker {
    VEX_COMPONENT(SpecialMarker, Marker)
};
}  // namespace

TEST(Search, DepthFirstInSceneOrderThenSurvivors) {
    vtest::TestWorld tw;
    // Made first and given id 1, so that its last place in the result comes from the scene order
    // and not from its age.
    GameObject* survivor = tw.Make("S");
    tw->DontDestroyOnLoad(survivor);
    GameObject* a = tw.Make("A");
    GameObject* a1 = tw.Make("A1", &a->GetTransform());
    GameObject* a2 = tw.Make("A2", &a->GetTransform());
    GameObject* a11 = tw.Make("A11", &a1->GetTransform());
    GameObject* b = tw.Make("B");
    int next = 1;
    // Ids follow this list: S 1, A 2, A1 3, A2 4, A11 5, B 6. A11 has a higher id than A2 but is
    // found before it, which tells depth first from breadth first.
    for (GameObject* g : {survivor, a, a1, a2, a11, b}) g->AddComponent<Marker>()->id = next++;

    std::vector<int> order;
    for (Marker* m : tw->FindObjectsOfType<Marker>()) order.push_back(m->id);
    // Active scene (A, A1, A11, A2, B), then the survivors (S).
    EXPECT_EQ(order, (std::vector<int>{2, 3, 5, 4, 6, 1}));

    a2->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(a->GetTransform().GetChild(0), &a2->GetTransform());
    // Moving A2 ahead of A1 changes the order below A, but a parent still comes before its
    // children, so A with id 2 is found first.
    EXPECT_EQ(tw->FindObjectOfType<Marker>()->id, 2);
}

TEST(Search, TypeSearchesSeeActiveObjectsOnlyNameSearchesCanSeeAll) {
    vtest::TestWorld tw;
    GameObject* parent = tw.Make("Parent");
    GameObject* hidden = tw.Make("Hidden", &parent->GetTransform());
    hidden->AddComponent<SpecialMarker>();
    hidden->SetActive(false);
    EXPECT_EQ(tw->FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(tw->CountObjectsOfType<Marker>(), 0);
    EXPECT_EQ(tw->Find("Hidden"), nullptr);
    EXPECT_EQ(tw->FindIncludingInactive("Hidden"), hidden);
    // Transform::Find sees inactive children, unlike the world's Find above.
    EXPECT_EQ(parent->GetTransform().Find("Hidden"), &hidden->GetTransform());
    EXPECT_EQ(parent->GetComponentInChildren<Marker>(), nullptr);
    // Passing true includes inactive objects.
    EXPECT_NE(parent->GetComponentInChildren<Marker>(true), nullptr);

    hidden->SetActive(true);
    EXPECT_EQ(tw->CountObjectsOfType<Marker>(), 1);
    EXPECT_NE(tw->FindObjectOfType<SpecialMarker>(), nullptr) << "derived types are found by their base";
    // The search upwards begins at the object itself, so Hidden finds its own marker.
    EXPECT_EQ(hidden->GetComponentInParent<Marker>(), hidden->GetComponent<Marker>());
}

TEST(Search, TransformPathsAndWorldPoseKeptOnReparent) {
    vtest::TestWorld tw;
    GameObject* a = tw.Make("A");
    a->GetTransform().SetPosition({10, 0, 0});
    a->GetTransform().SetEulerAngles({0, 90, 0});
    GameObject* b = tw.Make("B");
    b->GetTransform().SetPosition({10, 0, 5});
    // SetParent keeps the world pose and works out a new local one. B is 5 along world z from A,
    // and A is turned 90 degrees about y, so the local offset becomes -5 on x.
    b->GetTransform().SetParent(&a->GetTransform());
    Vec3 p = b->GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(b->GetTransform().LocalPosition().x, -5, 1e-4) << "a quarter turn maps world +z to local -x";
    EXPECT_NEAR(b->GetTransform().EulerAngles().y, 0, 1e-3);
    GameObject* c = tw.Make("C", &b->GetTransform());
    EXPECT_EQ(a->GetTransform().Find("B/C"), &c->GetTransform());
    EXPECT_EQ(a->GetTransform().Find("B/X"), nullptr);
}

TEST(TransformMath, EulerAnglesRoundTripInZeroTo360) {
    struct Case {
        Vec3 in;
    };
    for (Vec3 e : {Vec3(0, 0, 0), Vec3(30, 45, 60), Vec3(350, 10, 200), Vec3(0, 270, 0), Vec3(80, 120, 5)}) {
        Vec3 out = math::ToEuler(math::FromEuler(e));
        Quat a = math::FromEuler(e), b = math::FromEuler(out);
        // Compares rotations and not angles, because different Euler triples can describe the same
        // rotation. A quaternion and its negative are also the same rotation, hence the absolute
        // value: 1 means equal.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
    }
    // The vectors are 90 degrees apart, so a turn of pi/4 stops halfway, keeping the length of 2.
    // RotateTowards takes radians, while Angle below returns degrees.
    Vec3 v = math::RotateTowards({0, 0, 2}, {2, 0, 0}, math::kPi / 4);
    EXPECT_NEAR(glm::length(v), 2.0f, 1e-5);
    EXPECT_NEAR(math::Angle(v, {0, 0, 1}), 45.0f, 1e-3);
}
