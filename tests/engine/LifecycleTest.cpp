#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Harness.h"

using namespace engine;

namespace {

// Records every hook it receives into a shared list.
class Recorder : public Component {
    VEX_COMPONENT(Recorder, Component)
public:
    std::vector<std::string>* out = nullptr;
    std::string tag;
    void Note(const char* hook) {
        if (out) out->push_back(tag + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Awake runs inside AddComponent, so a field set afterwards is too late to see it.
Recorder* AddRecorder(GameObject* go, std::vector<std::string>& out, std::string tag = "") {
    go->GetWorld().BeginBatch();
    auto* r = go->AddComponent<Recorder>();
    r->out = &out;
    r->tag = std::move(tag);
    go->GetWorld().EndBatch();
    return r;
}

}  // namespace

TEST(Lifecycle, HooksRunInOrder) {
    std::vector<std::string> log;  // outlives the world, which still calls hooks as it closes
    vtest::TestWorld tw;
    tw->GetTime().fixedDeltaTime = vtest::kFrame;  // one fixed step a frame
    GameObject* go = tw.Make("A");
    AddRecorder(go, log);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate"}));
    log.clear();
    tw->Destroy(go);
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Update", "LateUpdate", "FixedUpdate", "OnDisable", "OnDestroy"}));
}

TEST(Lifecycle, AwakeWaitsForActivationAndStartForTheNextFrame) {
    std::vector<std::string> log;  // outlives the world, which still calls hooks as it closes
    vtest::TestWorld tw;
    tw->GetTime().fixedDeltaTime = vtest::kFrame;  // one fixed step a frame
    GameObject* parent = tw.Make("Parent");
    parent->SetActive(false);
    GameObject* child = tw.Make("Child", &parent->GetTransform());
    AddRecorder(child, log);
    tw.Step();
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start", "Update",
                                             "LateUpdate", "FixedUpdate"}));
}

TEST(Lifecycle, TimeScaleZeroSkipsThePhysicsStep) {
    std::vector<std::string> log;  // outlives the world, which still calls hooks as it closes
    vtest::TestWorld tw;
    AddRecorder(tw.Make("A"), log);
    tw->GetTime().timeScale = 0;
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdates) {
    std::vector<std::string> log;  // outlives the world, which still calls hooks as it closes
    vtest::TestWorld tw;
    tw->GetTime().fixedDeltaTime = vtest::kFrame;  // one fixed step a frame
    auto* r = AddRecorder(tw.Make("A"), log);
    r->SetEnabled(false);
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "OnDisable"}));
    r->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(log.back(), "FixedUpdate");
    EXPECT_EQ(log[3], "OnEnable");
    EXPECT_EQ(log[4], "Start");
}

TEST(Destroy, DeferredToEndOfFrameAndRefsEmptyAfter) {
    vtest::TestWorld tw;
    GameObject* root = tw.Make("Root");
    GameObject* child = tw.Make("Kid", &root->GetTransform());
    auto* comp = child->AddComponent<Recorder>();
    Ref<GameObject> rootRef(root), childRef(child);
    Ref<Recorder> compRef(comp);
    tw->Destroy(root);
    // Until the frame ends the children are still there and still found by name.
    EXPECT_TRUE(childRef);
    EXPECT_EQ(tw->Find("Kid"), child);
    tw.Step();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(compRef.Get(), nullptr);
    EXPECT_EQ(tw->Find("Kid"), nullptr);
    EXPECT_EQ(tw->ObjectCount(), 0u);
}

TEST(Destroy, AfterADelayOfGameTime) {
    vtest::TestWorld tw;
    Ref<GameObject> go(tw.Make("Temp"));
    tw->Destroy(go.Get(), 1.0f);
    tw.StepSeconds(0.9f);
    EXPECT_TRUE(go);
    tw.StepSeconds(0.2f);
    EXPECT_FALSE(go);
}

TEST(Destroy, ComponentAloneLeavesTheObject) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("A");
    auto* r = go->AddComponent<Recorder>();
    tw->Destroy(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr) << "a component marked for destroy is no longer found";
    tw.Step();
    EXPECT_TRUE(go->IsAlive());
    EXPECT_TRUE(go->Components().empty());
}
