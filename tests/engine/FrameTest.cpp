// The fixed step, and objects made and destroyed while a frame runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// Notes every FixedUpdate with the clock it saw.
class FixedProbe : public Component {
    VEX_COMPONENT(FixedProbe, Component)
public:
    // A copy of the clock as one fixed step saw it. Values must be copied during the call, because
    // deltaTime reads differently again once the frame's fixed steps are over.
    struct Seen {
        int frame;
        float deltaTime;
        double fixedTime;
    };
    std::vector<Seen> seen;
    void FixedUpdate() override {
        const Time& t = GetWorld().GetTime();
        seen.push_back({t.frameCount, t.deltaTime, t.fixedTime});
    }
    std::vector<int> StepsPerFrame(int frames) const {
        std::vector<int> out(size_t(frames), 0);
        for (const Seen& s : seen)
            if (s.frame >= 1 && s.frame <= frames) ++out[size_t(s.frame - 1)];
        return out;
    }
};

// Members initialise in declaration order, so tw has to stay above probe, whose initialiser
// already makes an object in that world.
struct FixedStepFixture : ::testing::Test {
    vtest::TestWorld tw;
    FixedProbe* probe = tw.Make("Probe")->AddComponent<FixedProbe>();
    std::vector<float> physicsDeltas;  // deltaTime as the physics hooks saw it
    FixedStepFixture() {
        tw->AddPhaseHook(FramePhase::Physics, [this](World& w) { physicsDeltas.push_back(w.GetTime().deltaTime); });
    }
    // Steps one frame per entry of `frames` and returns the fixed steps each one ran.
    std::vector<int> Run(const std::vector<float>& frames) {
        // The probe's list keeps growing over the life of the fixture, so the steps of one frame
        // are the difference in its size around tw.Step. Sizes going 0, 5, 10 give {5, 5}.
        // Starting from the current size lets a test call Run several times and still get counts
        // for the new frames alone.
        size_t before = probe->seen.size();
        std::vector<int> out;
        for (float dt : frames) {
            tw.Step(1, dt);
            out.push_back(int(probe->seen.size() - before));
            before = probe->seen.size();
        }
        return out;
    }
};

}  // namespace

TEST(FixedStep, StepsFollowTheAccumulatedScaledTime) {
    struct Case {
        const char* what;
        float fixedDelta;
        float timeScale;
        std::vector<float> frames;
        std::vector<int> steps;
    };
    // On paper, steps[i] is how many whole fixedDelta fit into what is banked after adding
    // frames[i] * timeScale; the rest stays banked. For frames of 0.03 the bank holds 0.03 (one
    // step, 0.01 left), then 0.04 (two steps, nothing left), and so on. At half speed a 0.02 frame
    // adds 0.01, so a step comes every second frame. Several cases land exactly on a step
    // boundary, so float rounding in the accumulator must not lose or delay a step.
    const std::vector<Case> cases = {
        {"a long frame runs several steps", 0.02f, 1, {0.1f, 0.1f}, {5, 5}},
        {"short frames wait until a step is due", 0.02f, 1, {0.005f, 0.005f, 0.005f, 0.005f, 0.005f, 0.015f}, {0, 0, 0, 1, 0, 1}},
        {"the remainder carries over", 0.02f, 1, {0.03f, 0.03f, 0.03f, 0.03f}, {1, 2, 1, 2}},
        {"half speed halves the steps", 0.02f, 0.5f, {0.02f, 0.02f, 0.02f, 0.02f}, {0, 1, 0, 1}},
        {"double speed doubles them", 0.02f, 2, {0.02f, 0.02f}, {2, 2}},
        {"a step as long as the frame", 1.0f / 30, 1, {1.0f / 30, 1.0f / 30, 1.0f / 30}, {1, 1, 1}},
        {"no step at time scale zero", 0.02f, 0, {0.5f, 0.5f}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new world per case, so no banked time or changed clock setting leaks into the next
        // one.
        vtest::TestWorld w;
        w->GetTime().fixedDeltaTime = c.fixedDelta;
        w->GetTime().timeScale = c.timeScale;
        auto* p = w.Make("P")->AddComponent<FixedProbe>();
        std::vector<int> got;
        for (float dt : c.frames) {
            size_t before = p->seen.size();
            w.Step(1, dt);
            got.push_back(int(p->seen.size() - before));
        }
        EXPECT_EQ(got, c.steps) << c.what;
    }
}

TEST_F(FixedStepFixture, DeltaTimeReadsTheStepInsideAndTheFrameOutside) {
    tw->GetTime().fixedDeltaTime = 0.02f;
    // No frame has a negative length, so -1 left here would show that the end-of-frame hook never
    // ran.
    float afterFrame = -1;
    tw->AddPhaseHook(FramePhase::EndOfFrame, [&](World& w) { afterFrame = w.GetTime().deltaTime; });
    EXPECT_EQ(Run({0.1f}), std::vector<int>{5});
    ASSERT_EQ(probe->seen.size(), 5u);
    for (size_t i = 0; i < probe->seen.size(); ++i) {
        EXPECT_FLOAT_EQ(probe->seen[i].deltaTime, 0.02f);
        // The first step already reads 0.02, not 0: fixedTime moves forward before FixedUpdate is
        // called.
        EXPECT_NEAR(probe->seen[i].fixedTime, 0.02 * double(i + 1), 1e-6) << "fixed time advances by the step";
    }
    EXPECT_EQ(physicsDeltas, std::vector<float>(5, 0.02f)) << "each step: FixedUpdate, then the physics hooks";
    EXPECT_FLOAT_EQ(afterFrame, 0.1f);
    EXPECT_FLOAT_EQ(tw->GetTime().deltaTime, 0.1f);

    // Scaled: the step stays fixedDeltaTime of game time.
    tw->GetTime().timeScale = 0.5f;
    // 0.08 s at half speed is 0.04 s of game time, so deltaTime outside the steps reads 0.04 while
    // the steps themselves keep their 0.02.
    Run({0.08f});
    EXPECT_FLOAT_EQ(probe->seen.back().deltaTime, 0.02f);
    EXPECT_FLOAT_EQ(tw->GetTime().deltaTime, 0.04f);
}

TEST_F(FixedStepFixture, CatchUpIsCappedAndTheSurplusDropped) {
    tw->GetTime().fixedDeltaTime = 0.02f;
    tw->GetTime().maximumFixedStepsPerFrame = 3;
    // One second would owe 50 steps but the cap lets 3 run. The bank is then empty: 0.01 gives no
    // step, the next 0.01 completes one, and 0.02 is one more. Were the surplus kept, the three
    // short frames would run 3 steps apiece.
    EXPECT_EQ(Run({1.0f, 0.01f, 0.01f, 0.02f}), (std::vector<int>{3, 0, 1, 1}))
        << "after the cap the frame's remaining second is gone, not owed";
    // Fixed time counts the steps that ran, 3 + 0 + 1 + 1 = 5, so it reads 0.1 although 1.04 s of
    // frames went by.
    EXPECT_NEAR(probe->seen.back().fixedTime, 0.02 * 5, 1e-6);
}

TEST_F(FixedStepFixture, TimeScaleZeroHoldsTheAccumulatorAndAChangedScaleResumes) {
    tw->GetTime().fixedDeltaTime = 0.02f;
    // Banks 0.015 s, which is 0.005 short of a step; the paused frames below must neither add to
    // it nor clear it.
    EXPECT_EQ(Run({0.015f}), std::vector<int>{0});
    tw->GetTime().timeScale = 0;
    EXPECT_EQ(Run({1.0f, 1.0f}), (std::vector<int>{0, 0}));
    EXPECT_DOUBLE_EQ(tw->GetTime().fixedTime, 0.0);
    tw->GetTime().timeScale = 1;
    EXPECT_EQ(Run({0.005f}), std::vector<int>{1}) << "the time banked before the pause still counts";
    tw->GetTime().timeScale = 4;
    // The step above used up the bank, so 0.01 * 4 = 0.04 s is exactly two steps.
    EXPECT_EQ(Run({0.01f}), std::vector<int>{2});
}

TEST_F(FixedStepFixture, PhysicsIntegratesEveryStepItIsGiven) {
    tw->GetTime().fixedDeltaTime = 0.02f;
    GameObject* ball = tw.Make("Ball");
    auto* body = ball->AddComponent<Rigidbody>();
    tw->Service<Physics>().gravity = Vec3(0, -10, 0);
    // Velocity changes first and the new velocity then moves the body, so the order inside a step
    // shows in the result. Moving first would give y = -0.04, and a single step of 0.1 s would
    // give -0.1, so -0.06 also proves that the frame was split.
    tw.Step(1, 0.1f);
    // Five steps of 0.02 s: v = -10 * 0.1; y = -(0.2 + 0.4 + ... + 1.0) * 0.02.
    EXPECT_NEAR(body->velocity.y, -1.0f, 1e-5);
    EXPECT_NEAR(ball->GetTransform().Position().y, -0.06f, 1e-5);
}

// ---- creation and destruction inside the frame ----

namespace {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    // Compares whole lines, so a caller passes both object name and hook, as in
    // "Second.OnDestroy".
    int Count(const std::string& s) const { return int(std::count(lines.begin(), lines.end(), s)); }
};

// Notes its hooks under its object's name; what it does in Update and OnDestroy is set by the test.
class Actor : public Component {
    VEX_COMPONENT(Actor, Component)
public:
    Journal* journal = nullptr;
    std::function<void(Actor&)> onUpdate;
    std::function<void(Actor&)> onDestroy;
    void Note(const char* hook) {
        if (journal) journal->Add(Name() + "." + hook);
    }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (auto fn = onUpdate) fn(*this);  // a copy: it may free this
    }
    // The note is written before the callback runs, so whatever the callback destroys at once is
    // listed after this object.
    void OnDestroy() override {
        Note("OnDestroy");
        // Copied for the same reason as in Update: the callback may end its own object, and the
        // callable has to live until it returns.
        if (auto fn = onDestroy) fn(*this);
    }
};

struct FrameEdits : ::testing::Test {
    Journal journal;  // outlives the world, whose closing still calls OnDestroy
    vtest::TestWorld tw;
    Actor* Spawn(const std::string& name, std::function<void(Actor&)> onUpdate = {},
                 std::function<void(Actor&)> onDestroy = {}) {
        return Spawn(tw.W(), journal, name, std::move(onUpdate), std::move(onDestroy));
    }
    // Static, with the world and journal passed in, so a callback can spawn into the world of the
    // actor that called it. The overload above fills in the fixture's own two.
    static Actor* Spawn(World& w, Journal& j, const std::string& name, std::function<void(Actor&)> onUpdate = {},
                        std::function<void(Actor&)> onDestroy = {}) {
        GameObject* go = w.CreateObject(name);
        // The batch holds the new component's hooks back until EndBatch, so the journal and both
        // callbacks are in place before a hook can use them.
        w.BeginBatch();
        auto* a = go->AddComponent<Actor>();
        a->journal = &j;
        a->onUpdate = std::move(onUpdate);
        a->onDestroy = std::move(onDestroy);
        w.EndBatch();
        return a;
    }
};

}  // namespace

TEST_F(FrameEdits, ObjectMadeInUpdateStartsOnTheNextFrameBeforeItsFirstUpdate) {
    // Update runs again in the second frame; without this flag Maker would spawn another Child
    // there.
    bool made = false;
    Spawn("Maker", [&](Actor& a) {
        if (made) return;
        made = true;
        Spawn(a.GetWorld(), journal, "Child");
    });
    tw.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Maker.Start", "Maker.Update"}))
        << "no hook of the new object runs in the frame that made it";
    journal.lines.clear();
    tw.Step();
    // Child.Start comes ahead of Maker.Update even though Maker is older: pending Starts run
    // before the frame's Updates begin, and the Updates then follow creation order.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Child.Start", "Maker.Update", "Child.Update"}));
}

TEST_F(FrameEdits, DestroyInsideUpdate) {
    // Deferred: the object still finishes this frame; immediate: it is gone at once, even before its
    // own Update came round; a component may end its own object in its Update.
    Ref<GameObject> later(&Spawn("Later")->GetGameObject());
    // Filled in after Killer is spawned, because Victim has to come later in the update order for
    // Killer to reach it first. The lambda captures the variable by reference and so sees the
    // later value.
    Actor* victim = nullptr;
    Spawn("Killer", [&](Actor& a) {
        if (Actor* v = victim) {
            // Cleared before the destroy, since Killer updates again in the second frame and the
            // raw pointer would then point at a freed component. Later needs no such step: its Ref
            // turns empty by itself.
            victim = nullptr;
            a.GetWorld().DestroyImmediate(&v->GetGameObject());
        }
        if (GameObject* g = later.Get()) a.GetWorld().Destroy(g);
    });
    victim = Spawn("Victim");
    Spawn("Self", [&](Actor& a) { a.GetWorld().DestroyImmediate(&a.GetGameObject()); });
    Spawn("After");
    tw.Step();
    // Victim has a Start but no Update, since Killer ended it first. After still updates although
    // two objects ahead of it vanished during the pass, so removal must not make the loop skip or
    // repeat anyone. Later updates before Killer asks for its end, and its OnDestroy is the last
    // line because that destroy waits for the end of the frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Later.Start", "Killer.Start", "Victim.Start", "Self.Start",
                                                       "After.Start", "Later.Update", "Killer.Update",
                                                       "Victim.OnDestroy", "Self.Update", "Self.OnDestroy",
                                                       "After.Update", "Later.OnDestroy"}));
    EXPECT_EQ(tw->Find("Victim"), nullptr);
    EXPECT_EQ(tw->Find("Self"), nullptr);
    EXPECT_FALSE(later);
    journal.lines.clear();
    tw.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Killer.Update", "After.Update"}));
}

TEST_F(FrameEdits, OnDestroyChainsDestroyAndCreateOthers) {
    Ref<GameObject> second(&Spawn("Second")->GetGameObject());
    Spawn("First", {}, [&](Actor& a) {
        if (GameObject* g = second.Get()) a.GetWorld().Destroy(g);
        Spawn(a.GetWorld(), journal, "Heir");
    });
    // Gets the Starts and first Updates out of the way, so the journal can be cleared and then
    // holds just what the destroy causes.
    tw.Step();
    journal.lines.clear();
    tw->Destroy(tw->Find("First"));
    // First's OnDestroy runs at the end of this frame. There it queues Second, which must still go
    // in the same pass, and makes Heir, which is too late to start before the next frame.
    tw.Step();
    EXPECT_FALSE(second) << "a destroy made by OnDestroy finishes in the same frame";
    EXPECT_EQ(journal.Count("Second.OnDestroy"), 1);
    EXPECT_NE(tw->Find("Heir"), nullptr);
    EXPECT_EQ(journal.Count("Heir.Start"), 0);
    tw.Step();
    EXPECT_EQ(journal.Count("Heir.Start"), 1);
    EXPECT_EQ(journal.Count("Heir.Update"), 1);
}

TEST_F(FrameEdits, OnDestroyThatEndsItsOwnObjectRunsOnce) {
    // Once by the object's own destroy, once by DestroyImmediate of the component alone.
    Spawn("Whole", {}, [](Actor& a) { a.GetWorld().DestroyImmediate(&a.GetGameObject()); });
    // Here the component is destroyed, not its object, so the callback asks for the end of an
    // object that is in the middle of losing this very component.
    Actor* part = Spawn("Part", {}, [](Actor& a) { a.GetWorld().DestroyImmediate(&a.GetGameObject()); });
    tw.Step();
    // The callback calls DestroyImmediate on an object already being destroyed. That nested call
    // must return without a second OnDestroy, or the two would call each other without end.
    tw->DestroyImmediate(tw->Find("Whole"));
    tw->DestroyImmediate(part);
    EXPECT_EQ(journal.Count("Whole.OnDestroy"), 1);
    EXPECT_EQ(journal.Count("Part.OnDestroy"), 1);
    EXPECT_EQ(tw->Find("Whole"), nullptr);
    tw.Step();
    EXPECT_EQ(tw->FindIncludingInactive("Part"), nullptr) << "the object goes once its last component is done";
    EXPECT_EQ(tw->ObjectCount(), 0u);
}

TEST_F(FrameEdits, RunawayDestroyChainStopsWithAWarning) {
    // Every victim's OnDestroy makes and destroys a successor: a chain without end.
    bool stop = false;
    // breed captures itself by reference and hands a copy of itself to the next Link. Those copies
    // still refer to the local variables here, so a Link may not run its OnDestroy after this test
    // body has returned unless the chain has ended.
    std::function<void(Actor&)> breed = [&](Actor& a) {
        if (stop) return;
        Actor* next = Spawn(a.GetWorld(), journal, "Link", {}, breed);
        a.GetWorld().Destroy(&next->GetGameObject());
    };
    tw->Destroy(&Spawn("Link", {}, breed)->GetGameObject());
    tw.Step();
    EXPECT_TRUE(tw.Log().HasPart("destroy chain")) << "a runaway chain is named in the log";
    // The exact limit is left open: more than one Link has to go in a frame, and the next frame
    // has to add more.
    int firstFrame = journal.Count("Link.OnDestroy");
    EXPECT_GT(firstFrame, 1);
    tw.Step();
    EXPECT_GT(journal.Count("Link.OnDestroy"), firstFrame) << "what is left goes on in the next frame";
    // The chain ends while what it captures still lives (the world's closing would call it).
    stop = true;
    // The Link left over is destroyed now and makes no successor, so the world ends up empty.
    tw.Step();
    EXPECT_EQ(tw->ObjectCount(), 0u);
}
