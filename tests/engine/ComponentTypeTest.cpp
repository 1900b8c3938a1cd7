// Look-ups by type: declared classes by their identity, everything else by dynamic_cast, with
// the same answers either way; per-type blocks of several worlds side by side.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class Base : public Component {
    VEX_COMPONENT(Base, Component)
};
class Middle : public Base {
    VEX_COMPONENT(Middle, Base)
};
class Undeclared : public Middle {};  // no VEX_COMPONENT: found by dynamic_cast
// Names Undeclared as its base although that class has no identity of its own, so the declared
// chain has to carry on from Middle.
class Leaf : public Undeclared {
    VEX_COMPONENT(Leaf, Undeclared)
};
// Not a Component, so a look-up for it cannot use declared identities and has to cast across from
// the component to its other base.
struct Shootable {
    virtual ~Shootable() = default;
};
class Target : public Component, public Shootable {
    VEX_COMPONENT(Target, Component)
};
class Other : public Component {
    VEX_COMPONENT(Other, Component)
};

TEST(ComponentType, LookUpsFindDerivedClassesThroughDeclaredAndUndeclaredBases) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("Go");
    // The order of these four lines fixes the answers below: the first match in order of
    // attachment wins. Other comes first for Component, and Leaf comes before Middle for Base and
    // Middle.
    Other* other = go->AddComponent<Other>();
    Leaf* leaf = go->AddComponent<Leaf>();
    Middle* middle = go->AddComponent<Middle>();
    Target* target = go->AddComponent<Target>();

    EXPECT_EQ(go->GetComponent<Component>(), other);
    EXPECT_EQ(go->GetComponent<Base>(), leaf);
    EXPECT_EQ(go->GetComponent<Middle>(), leaf);
    EXPECT_EQ(go->GetComponent<Undeclared>(), leaf);
    EXPECT_EQ(go->GetComponent<Leaf>(), leaf);
    // Shootable is the second base of Target, so its pointer may differ in address from the
    // component's; the cast gives the adjusted one.
    EXPECT_EQ(go->GetComponent<Shootable>(), static_cast<Shootable*>(target));
    EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{leaf, middle}));
    EXPECT_EQ(go->GetComponents<Undeclared>(), (std::vector<Undeclared*>{leaf}));
    EXPECT_EQ(tw->FindObjectOfType<Middle>(), leaf);
    EXPECT_EQ(tw->FindObjectsOfType<Base>(), (std::vector<Base*>{leaf, middle}));
    EXPECT_EQ(tw->CountObjectsOfType<Leaf>(), 1);
    // A Middle is not a Leaf, so casting down to the more derived class gives null.
    EXPECT_EQ(ComponentCast<Leaf>(middle), nullptr);
    EXPECT_EQ(ComponentCast<Other>(leaf), nullptr);

    EXPECT_EQ(leaf->ClassType().name, "Leaf");
    EXPECT_EQ(leaf->ClassType().depth, 3) << "Component, Base, Middle, then Leaf: the undeclared class adds no step";
    EXPECT_TRUE(Leaf::kComponentType.IsA(Base::kComponentType));
    EXPECT_FALSE(Base::kComponentType.IsA(Leaf::kComponentType));

    // A component not yet attached answers from its class.
    Leaf loose;
    EXPECT_EQ(ComponentCast<Middle>(&loose), &loose);
    EXPECT_EQ(ComponentCast<Other>(&loose), nullptr);

    // Takes effect at once, with no frame in between. Middle is then the only Base left, and it is
    // no answer for Undeclared, which derives from it and not the other way round.
    tw->DestroyImmediate(leaf);
    EXPECT_EQ(go->GetComponent<Base>(), middle);
    EXPECT_EQ(tw->FindObjectOfType<Base>(), middle);
    EXPECT_EQ(go->GetComponent<Undeclared>(), nullptr);
}

struct Counter {
    int value = 0;
};

// FindService only looks and gives null while the world has no such block; Service makes it on
// first use. Writing 3 in one world and 5 in the other must leave both values standing.
TEST(ComponentType, BlocksAreOwnedByEachWorld) {
    vtest::TestWorld a("a"), b("b");
    EXPECT_EQ(a->FindService<Counter>(), nullptr);
    a->Service<Counter>().value = 3;
    EXPECT_EQ(b->FindService<Counter>(), nullptr);
    b->Service<Counter>().value = 5;
    EXPECT_EQ(a->Service<Counter>().value, 3);
    EXPECT_EQ(&a->Service<Counter>(), a->FindService<Counter>());
}

// The nearest class's registration of a name wins; a name nobody registered calls nothing.
class Speaker : public Component {
    VEX_COMPONENT(Speaker, Component)
public:
    static void RegisterOps(OpRegistrar<Speaker>& ops) {
        ops.Add("Say", &Speaker::Say);
        ops.Add("Hum", &Speaker::Hum);
    }
    void Say() { said += "speaker "; }
    void Hum() { said += "hum "; }
    std::string said;
};
class Singer : public Speaker {
    VEX_COMPONENT(Singer, Speaker)
public:
    // Binds the name "Say" to a method called Sing. Say is not virtual, so it is this registration
    // alone that leads the message to the derived class.
    static void RegisterOps(OpRegistrar<Singer>& ops) { ops.Add("Say", &Singer::Sing); }
    void Sing() { said += "singer "; }
};

TEST(ComponentType, MessagesReachTheNearestRegistration) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("Go");
    Singer* singer = go->AddComponent<Singer>();
    // SendMessage returns how many methods it called: "Say" reaches Sing, "Hum" falls back to the
    // Speaker registration, and "Shout" reaches none. That leaves "singer hum " in said.
    EXPECT_EQ(go->SendMessage("Say"), 1);
    EXPECT_EQ(go->SendMessage("Hum"), 1);
    EXPECT_EQ(go->SendMessage("Shout"), 0);
    EXPECT_EQ(singer->said, "singer hum ");
    EXPECT_TRUE(Singer::StaticOps().Has("Hum"));
    EXPECT_FALSE(Speaker::StaticOps().Has("Sing"));
}

}  // namespace
