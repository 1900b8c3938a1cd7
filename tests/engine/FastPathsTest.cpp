// The engine's shortcuts (remembered searches, per-hook update lists, the Start pass) must give
// exactly what the plain walks give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class Marker : public Component {
    VEX_COMPONENT(Marker, Component)
public:
    int id = 0;
};
// Adds nothing of its own; it lets the tests check that a derived class also changes the answer to
// a search for Marker.
class SubMarker : public Marker {
    VEX_COMPONENT(SubMarker, Marker)
};
class Other : public Component {
    VEX_COMPONENT(Other, Component)
};

// What the remembered search must agree with: the first of the full walk.
Marker* Walked(World& w) {
    auto all = w.FindObjectsOfType<Marker>();
    return all.empty() ? nullptr : all.front();
}

// 0 stands for "none found", so the markers' own ids start at 1.
int IdOf(Marker* m) { return m ? m->id : 0; }

}  // namespace

// The steps build on each other: each starts from the world the one before it left, so moving or
// removing one changes what the later ones expect.
TEST(RememberedSearch, FollowsEveryChangeThatCanMoveTheAnswer) {
    vtest::TestWorld tw;
    tw->Scenes().Register("Next", [](World& w, Scene&) { w.CreateObject("InNext"); });
    GameObject* a = tw.Make("A");
    GameObject* b = tw.Make("B");
    GameObject* b1 = tw.Make("B1", &b->GetTransform());
    b1->AddComponent<Marker>()->id = 1;
    // This first search gives the engine an answer to remember before the edits begin.
    ASSERT_EQ(IdOf(tw->FindObjectOfType<Marker>()), 1);

    // Each step changes the world; the remembered answer must move with it.
    struct Step {
        const char* what;
        std::function<void()> change;
        int expected;
    };
    // Filled by the first step and used by later ones, which is why the lambdas capture it by
    // reference.
    Marker* onA = nullptr;
    std::vector<Step> steps = {
        {"an earlier object gets one", [&] { (onA = a->AddComponent<SubMarker>())->id = 2; }, 2},
        {"a component of another type changes nothing", [&] { b->AddComponent<Other>(); }, 2},
        {"disabled still counts", [&] { onA->SetEnabled(false); }, 2},
        {"its object switched off", [&] { a->SetActive(false); }, 1},
        {"back on", [&] { a->SetActive(true); }, 2},
        {"re-ordered roots", [&] { b->GetTransform().SetAsFirstSibling(); }, 1},
        {"a parent's own component comes before its children's", [&] { b->AddComponent<Marker>()->id = 3; }, 3},
        {"re-parented under a later one", [&] { b->GetTransform().SetParent(&a->GetTransform()); }, 2},
        {"a pending destroy hides it at once", [&] { tw->Destroy(onA); }, 3},
        {"component destroyed", [&] { tw.Step(); }, 3},
        {"object destroyed", [&] { tw->DestroyImmediate(b); }, 0},
        {"a survivor", [&] {
             GameObject* s = tw.Make("S");
             // S gets its marker before A does, yet A is the earlier root, so 5 is found first.
             // The scene change then removes A and leaves the 4 on S.
             s->AddComponent<Marker>()->id = 4;
             tw->DontDestroyOnLoad(s);
             a->AddComponent<Marker>()->id = 5;
         }, 5},
        {"scene change leaves the survivor", [&] {
             tw->Scenes().Load("Next");
             // Load only asks for the scene; the change happens in this step.
             tw.Step();
         }, 4},
    };
    for (auto& s : steps) {
        s.change();
        // Checked twice: the id against the answer worked out by hand, then the pointer against
        // the full walk, so a mistake shared by both searches still shows.
        EXPECT_EQ(IdOf(tw->FindObjectOfType<Marker>()), s.expected) << s.what;
        EXPECT_EQ(tw->FindObjectOfType<Marker>(), Walked(tw.W())) << s.what;
    }
}

// Makes 600 random edits and compares the shortcut with the full walk after each. The seed is
// fixed, so a failing round number comes up again on the next run.
TEST(RememberedSearch, AgreesWithTheWalkUnderRandomEdits) {
    vtest::TestWorld tw;
    std::mt19937 rng(7);
    // Refs and not plain pointers, because destroyed objects stay in this list; Get() gives null
    // for them.
    std::vector<Ref<GameObject>> objects;
    int nextId = 1;
    // Tries up to eight random entries for a live object and may still return null, so the cases
    // below test g and h before using them.
    auto pick = [&]() -> GameObject* {
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries)
            if (GameObject* g = objects[rng() % objects.size()].Get()) return g;
        return nullptr;
    };
    for (int i = 0; i < 6; ++i) objects.emplace_back(tw.Make("R" + std::to_string(i)));
    tw->FindObjectOfType<Marker>();  // remembered from the start: every later change must reach it
    for (int round = 0; round < 600; ++round) {
        GameObject* g = pick();
        GameObject* h = pick();
        switch (rng() % 9) {
            case 0: objects.emplace_back(tw.Make("N", g && rng() % 2 ? &g->GetTransform() : nullptr)); break;
            case 1: if (g) (rng() % 2 ? g->AddComponent<Marker>() : g->AddComponent<SubMarker>())->id = nextId++; break;
            case 2: if (g) g->SetActive(!g->ActiveSelf()); break;
            // Two draws in three put g under h, the third makes it a root. The two are picked
            // separately and can be the same object.
            case 3: if (g && h) g->GetTransform().SetParent(rng() % 3 ? &h->GetTransform() : nullptr); break;
            case 4: if (g) g->GetTransform().SetSiblingIndex(int(rng() % 4)); break;
            // Destroys in only one draw of four, because an object takes its children with it and
            // later rounds need some left to edit.
            case 5: if (g && rng() % 4 == 0) tw->DestroyImmediate(g); break;
            case 6: if (g) if (auto* m = g->GetComponent<Marker>()) tw->DestroyImmediate(m); break;
            // Unlike case 6, this leaves the marker pending until a later Step, so the rounds in
            // between search a world with hidden markers in it.
            case 7: if (g) if (auto* m = g->GetComponent<Marker>()) tw->Destroy(m); break;
            case 8: tw.Step(); break;
        }
        ASSERT_EQ(tw->FindObjectOfType<Marker>(), Walked(tw.W())) << "round " << round;
    }
}

namespace {

// One list shared by all components of a test, so the order of its lines is the order in which the
// hooks ran. Each component's j must be set before the first Step, as the hooks use it unchecked.
struct Journal {
    std::vector<std::string> lines;
};

// Classes that override different frame hooks, directly or through a base.
class UpdateOnly : public Component {
    VEX_COMPONENT(UpdateOnly, Component)
public:
    Journal* j = nullptr;
    std::function<void()> onUpdate;
    void Update() override {
        j->lines.push_back(Name() + ".Update");
        // Calls a copy, so the callback may replace onUpdate or destroy this component without
        // destroying the function that is running.
        if (auto fn = onUpdate) fn();
    }
};
class LateOnly : public Component {
    VEX_COMPONENT(LateOnly, Component)
public:
    Journal* j = nullptr;
    void LateUpdate() override { j->lines.push_back(Name() + ".Late"); }
};
class FixedAndUpdate : public Component {
    VEX_COMPONENT(FixedAndUpdate, Component)
public:
    Journal* j = nullptr;
    void Update() override { j->lines.push_back(Name() + ".Update"); }
    void FixedUpdate() override { j->lines.push_back(Name() + ".Fixed"); }
};
class InheritsUpdate : public UpdateOnly {
    VEX_COMPONENT(InheritsUpdate, UpdateOnly)
};
class Quiet : public Component {
    VEX_COMPONENT(Quiet, Component)
};
// The second overload makes the plain name Update ambiguous, so its hook cannot be told from the
// name alone. It must still be called each frame.
class OverloadedUpdate : public Component {
    VEX_COMPONENT(OverloadedUpdate, Component)
public:
    int calls = 0;
    void Update() override { ++calls; }
    void Update(int) {}
};

// Checked when the file is compiled: a hook missing from the mask would keep a class out of that
// hook's update list.
static_assert(FrameHooksOf<Quiet>() == 0);
static_assert(FrameHooksOf<UpdateOnly>() == kUpdateHook);
static_assert(FrameHooksOf<LateOnly>() == kLateUpdateHook);
static_assert(FrameHooksOf<FixedAndUpdate>() == (kUpdateHook | kFixedUpdateHook));
static_assert(FrameHooksOf<InheritsUpdate>() == kUpdateHook, "an override in a base counts");
// Tests the one bit and not the whole mask, leaving open which other hooks are reported.
static_assert(FrameHooksOf<OverloadedUpdate>() & kUpdateHook, "unclear names count as overridden");

}  // namespace

TEST(UpdateLists, EachHookRunsInCreationOrderAndSkipsTheDestroyed) {
    vtest::TestWorld tw;
    Journal j;
    auto* u = tw.Make("U")->AddComponent<UpdateOnly>();
    u->j = &j;
    tw.Make("L")->AddComponent<LateOnly>()->j = &j;
    tw.Make("Q")->AddComponent<Quiet>();
    auto* f = tw.Make("F")->AddComponent<FixedAndUpdate>();
    f->j = &j;
    tw.Make("I")->AddComponent<InheritsUpdate>()->j = &j;
    auto* o = tw.Make("O")->AddComponent<OverloadedUpdate>();
    tw->GetTime().fixedDeltaTime = vtest::kFrame;  // one fixed step a frame

    tw.Step();
    // Hooks are grouped by kind, and within a kind they follow creation order whatever the class:
    // F comes between U and I. Quiet adds no line, and the fixed step comes after LateUpdate.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"U.Update", "F.Update", "I.Update", "L.Late", "F.Fixed"}));
    EXPECT_EQ(o->calls, 1);

    // Destroyed in the middle of the Update pass: skipped now, and the lists close up after.
    j.lines.clear();
    // U runs before F in the pass, so F is gone before its turn: neither its Update nor its
    // FixedUpdate may appear, while I, which comes after it, must still run.
    u->onUpdate = [&] { tw->DestroyImmediate(&f->GetGameObject()); };
    tw.Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"U.Update", "I.Update", "L.Late"}));
    j.lines.clear();
    // Must be cleared before the next Step, since the callback uses f, which no longer exists.
    u->onUpdate = nullptr;
    tw.Make("F2")->AddComponent<FixedAndUpdate>()->j = &j;
    tw.Step();
    // A second frame shows that the order stays the same once F2 has joined at the end of the
    // lists.
    tw.Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"U.Update", "I.Update", "F2.Update", "L.Late", "F2.Fixed",
                                                 "U.Update", "I.Update", "F2.Update", "L.Late", "F2.Fixed"}));
}

namespace {
class Starter : public Component {
    VEX_COMPONENT(Starter, Component)
public:
    Journal* j = nullptr;
    std::function<void()> onStart;
    void Start() override {
        j->lines.push_back(Name() + ".Start");
        // A copy again, so whatever the callback does to this component, the function being run
        // stays alive.
        if (auto fn = onStart) fn();
    }
};
}  // namespace

TEST(StartPass, HooksThatDestroyDisableOrAddOthersAreSeen) {
    vtest::TestWorld tw;
    Journal j;
    // j is set after AddComponent, which works because Start waits for the next Step.
    auto make = [&](const char* name) {
        auto* s = tw.Make(name)->AddComponent<Starter>();
        s->j = &j;
        return s;
    };
    Starter* first = make("First");
    Starter* doomed = make("Doomed");
    Starter* paused = make("Paused");
    Starter* waiting = make("Waiting");
    waiting->SetEnabled(false);
    // Changes the pass while it is running: Doomed and Paused are still ahead in it and must be
    // skipped, and Added joins too late for this frame, so only First starts.
    first->onStart = [&] {
        tw->DestroyImmediate(doomed);
        paused->SetEnabled(false);
        make("Added");
    };
    tw.Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"First.Start"}));
    tw.Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"First.Start", "Added.Start"}));
    // The ones that could not start wait, in their order, until they can.
    j.lines.clear();
    // Enabled in the opposite order to their creation, yet Paused must start first: the order of
    // waiting counts, not that of enabling.
    waiting->SetEnabled(true);
    paused->SetEnabled(true);
    tw.Step();
    // A second frame proves that each Start runs once and is not repeated.
    tw.Step();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Paused.Start", "Waiting.Start"}));
}
