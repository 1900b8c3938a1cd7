/*
 * Checks the ways a component can run code later: delayed lambdas, calls by name, and coroutine
 * routines. All three are driven by stepping the world, so nothing happens until a frame runs,
 * apart from a routine's first stretch, which runs inside StartRoutine. Delays count game time
 * unless real time is asked for. Destroying an object drops its pending calls, and deactivating it
 * ends its routines. Named calls go through the table that Ticker fills in RegisterOps, which
 * SendMessage uses too.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class Ticker : public Component {
    VEX_COMPONENT(Ticker, Component)
public:
    // Links the names used by Invoke and SendMessage to methods. The name is free to differ from
    // the method, as "Name" for SetLabel shows, and the method's parameter sets which argument
    // type is accepted.
    static void RegisterOps(OpRegistrar<Ticker>& ops) {
        ops.Add("Tick", &Ticker::Tick);
        ops.Add("Hit", &Ticker::Hit);
        ops.Add("Name", &Ticker::SetLabel);
    }
    int ticks = 0;
    int damage = 0;
    std::string label;
    void Tick() { ++ticks; }
    void Hit(int d) { damage += d; }
    void SetLabel(const std::string& s) { label = s; }
};

// Adds one at the start, one on the next frame and one a second later, so the counter tells how
// far the routine got. It reports through pointers because it outlives the call that made it; what
// they point to must live until the routine ends or is stopped.
Routine CountFrames(int* counter, bool* finished) {
    ++*counter;  // runs during StartRoutine
    co_await NextFrame();
    ++*counter;
    co_await WaitForSeconds(1.0f);
    ++*counter;
    *finished = true;
}

Routine Child(int* steps) {
    co_await NextFrame();
    ++*steps;
}

Routine Parent(int* steps, bool* done) {
    // Parent goes on after Child has finished, so its own increment is the second.
    co_await Child(steps);
    ++*steps;
    *done = true;
}

}  // namespace

TEST(Scheduling, GameTimeStandsStillAtScaleZeroRealTimeGoesOn) {
    vtest::TestWorld tw;
    auto* t = tw.Make("A")->AddComponent<Ticker>();
    bool scaled = false, real = false, zero = false;
    t->Delay(2.0f, [&] { scaled = true; });
    // The last argument picks real time, which keeps running while timeScale is 0.
    t->Delay(2.0f, [&] { real = true; }, true);
    t->Delay(0.0f, [&] { zero = true; });
    EXPECT_FALSE(zero) << "never during the call";
    tw->GetTime().timeScale = 0;
    tw.Step();
    EXPECT_TRUE(zero) << "a zero delay runs on the next frame";
    tw.StepSeconds(2.1f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    tw->GetTime().timeScale = 1;
    // The scaled delay gained nothing during the pause, so it needs its full 2 s from here.
    tw.StepSeconds(2.1f);
    EXPECT_TRUE(scaled);
}

TEST(Scheduling, InvokeByNameAndCancelByName) {
    vtest::TestWorld tw;
    auto* t = tw.Make("A")->AddComponent<Ticker>();
    // Both calls share one name: the repeat is due at 1.0, 1.5, 2.0 and so on, the single call at
    // 0.25. CancelInvoke below works by that name.
    t->InvokeRepeating("Tick", 1.0f, 0.5f);
    t->Invoke("Tick", 0.25f);
    EXPECT_TRUE(t->IsInvoking("Tick"));
    tw.StepSeconds(0.3f);
    EXPECT_EQ(t->ticks, 1);
    tw.StepSeconds(1.0f);  // at 1.0 and 1.5 of the repeat? only 1.0 has passed (t = 1.3)
    EXPECT_EQ(t->ticks, 2);
    tw.StepSeconds(1.0f);  // t = 2.3: 1.5 and 2.0
    EXPECT_EQ(t->ticks, 4);
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking("Tick"));
    tw.StepSeconds(2.0f);
    EXPECT_EQ(t->ticks, 4);
}

TEST(Scheduling, LongFrameCatchesUpRepeatingCalls) {
    vtest::TestWorld tw;
    auto* t = tw.Make("A")->AddComponent<Ticker>();
    t->InvokeRepeating("Tick", 1.0f, 1.0f);
    // One frame covers the calls due at 1, 2, 3, 4 and 5 s. All five run in it, including the one
    // due exactly as the frame ends.
    tw.Step(1, 5.0f);
    EXPECT_EQ(t->ticks, 5);
}

TEST(Scheduling, UnknownInvokeWarnsAndEverythingStopsOnDestroy) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("A");
    auto* t = go->AddComponent<Ticker>();
    t->Invoke("Nope", 0.0f);
    tw.Step(2);
    EXPECT_TRUE(tw.Log().Has(LogLevel::Warning, "Trying to Invoke method: Ticker.Nope couldn't be called."));
    bool ran = false;
    t->Delay(0.5f, [&] { ran = true; });
    t->InvokeRepeating("Tick", 0.1f, 0.1f);
    // The destroy takes effect at the end of the first short frame, before the 0.1 s and 0.5 s
    // calls are due, so neither gets to run.
    tw->Destroy(go);
    tw.StepSeconds(1.0f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(tw->GetScheduler().PendingCount(), 0u);
}

TEST(Routines, RunToFirstWaitThenPerFrameAndStopOnDeactivate) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("A");
    auto* t = go->AddComponent<Ticker>();
    int counter = 0;
    bool finished = false;
    t->StartRoutine(CountFrames(&counter, &finished));
    EXPECT_EQ(counter, 1);
    tw.Step();
    EXPECT_EQ(counter, 2);
    go->SetActive(false);
    // Activating the object again does not bring the stopped routine back; it has to be started
    // anew.
    go->SetActive(true);
    tw.StepSeconds(2.0f);
    EXPECT_EQ(counter, 2) << "deactivation stopped the routine";
    EXPECT_FALSE(finished);

    counter = 0;
    t->StartRoutine(CountFrames(&counter, &finished));
    // The next-frame wait and the one-second wait fit into 1.2 s together.
    tw.StepSeconds(1.2f);
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(finished);
}

TEST(Routines, ChildRoutineAndStartOnInactiveObject) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("A");
    auto* t = go->AddComponent<Ticker>();
    int steps = 0;
    bool done = false;
    t->StartRoutine(Parent(&steps, &done));
    // Child waits before it counts, so starting Parent changes nothing yet.
    EXPECT_EQ(steps, 0);
    tw.Step(3);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);

    go->SetActive(false);
    // 0 in place of a routine id means that it was not started.
    EXPECT_EQ(t->StartRoutine(Child(&steps)), 0u);
    EXPECT_TRUE(tw.Log().HasPart("is inactive"));
}

TEST(Routines, WaitUntilAndAsyncOperation) {
    vtest::TestWorld tw;
    auto* t = tw.Make("A")->AddComponent<Ticker>();
    auto op = std::make_shared<AsyncOperation>();
    bool flag = false, after = false;
    // State comes in as parameters, not captures. The lambda is a temporary that dies at the end
    // of this statement, and a coroutine would reach captures through the dead lambda, while
    // parameters are copied into the coroutine's own frame.
    t->StartRoutine([](bool* flag, std::shared_ptr<AsyncOperation> op, bool* after) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        co_await op;
        *after = true;
    }(&flag, op, &after));
    tw.Step(3);
    flag = true;
    // The flag lets the routine past WaitUntil, and it now waits on op, which is not complete yet.
    tw.Step(2);
    EXPECT_FALSE(after);
    op->Complete();
    tw.Step();
    EXPECT_TRUE(after);
}

TEST(NamedOperations, SendMessageReachesRegisteredComponentsOnly) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("A");
    auto* a = go->AddComponent<Ticker>();
    auto* b = go->AddComponent<Ticker>();
    // The return value is the number of components that took the message; both Tickers sit on the
    // same object.
    EXPECT_EQ(go->SendMessage("Hit", 5), 2);
    EXPECT_EQ(a->damage, 5);
    EXPECT_EQ(b->damage, 5);
    // A name nobody registered gives 0 without an error: the error count below covers the
    // wrong-type call alone.
    EXPECT_EQ(go->SendMessage("Nobody", 1), 0);
    EXPECT_EQ(go->SendMessage("Name", std::string("x")), 2);
    EXPECT_EQ(a->label, "x");
    // A wrong argument type is an error, not a crash.
    EXPECT_EQ(go->SendMessage("Hit", std::string("five")), 0);
    // One error from each of the two Tickers.
    EXPECT_EQ(tw.Log().Count(LogLevel::Error), 2);
    EXPECT_EQ(a->damage, 5);
}
