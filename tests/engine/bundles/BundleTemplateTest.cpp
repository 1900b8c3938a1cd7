/*
 * Checks how a JSON description becomes an object template. A base template is registered in the
 * world's resources, BuildTemplate lays the description over it, and Instantiate then makes clones
 * whose tags, layers, scale and children are inspected. The base has to be registered before the
 * description is built, since it is looked up by name. Descriptions that cannot be used yield no
 * template and a reason in the error string.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/bundles/BundleTemplate.h"
#include "support/Harness.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// Descriptions give layers by name; this table turns "Zombie" into 9, the number the clone must
// carry. Any other name is unknown, which the "Sky" case relies on.
Layers TestLayers() {
    Layers l;
    l.Define(9, "Zombie");
    return l;
}

}  // namespace

TEST(BundleTemplate, ADescriptionBuildsOnItsRegisteredBaseAndSetsWhatItSays) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    Resources& res = tw->GetResources();
    res.RegisterTemplate("Body", [](GameObject& root) {
        root.SetTag("Body");
        root.GetWorld().CreateObject("Model", &root.GetTransform());
    });
    // Model has the same name as the base's child, so it only receives a position. HitPoint has no
    // match and is created along with its own child. The tag replaces the one set by the base.
    const Json d = Json::parse(R"({"base":"Body","tag":"Zombie","layer":"Zombie","scale":[2,2,2],
        "children":[{"name":"Model","position":[0,1,0]},{"name":"HitPoint","position":[0,1.5,0],
                     "children":[{"name":"Tip","tag":"Tip"}]}]})");
    std::string error;
    auto t = bundles::BuildTemplate(res, TestLayers(), "Zombie/Zombie_01", d, &error);
    ASSERT_TRUE(t) << error;
    // The template takes the last part of its path as its name, and clones add "(Clone)" to it.
    EXPECT_EQ(t->name, "Zombie_01");
    GameObject* a = res.Instantiate(*t);
    GameObject* b = res.Instantiate(*t);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "Zombie_01(Clone)");
    EXPECT_EQ(a->Tag(), "Zombie");
    EXPECT_EQ(a->Layer(), 9);
    EXPECT_EQ(a->GetTransform().LocalScale(), Vec3(2, 2, 2));
    // The base's child is set, not doubled; new children join it.
    ASSERT_EQ(a->GetTransform().ChildCount(), 2);
    EXPECT_EQ(a->GetTransform().Find("Model")->LocalPosition(), Vec3(0, 1, 0));
    ASSERT_TRUE(a->GetTransform().Find("HitPoint/Tip"));
    EXPECT_EQ(a->GetTransform().Find("HitPoint/Tip")->GetGameObject().Tag(), "Tip");
    // Each clone owns its children, so changing one does not touch the other.
    EXPECT_NE(a->GetTransform().Find("Model"), b->GetTransform().Find("Model"));
}

TEST(BundleTemplate, BadDescriptionsAreRefusedWithTheirReason) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    Resources& res = tw->GetResources();
    res.RegisterTemplate("Body", [](GameObject&) {});
    struct Case {
        const char* json;
        const char* reasonPart;
    };
    // Each description has one fault, and the reason is matched by a part of its text. The last
    // case is a list instead of an object: it is refused like a description without a base and
    // does not throw.
    const Case cases[] = {
        {R"({"tag":"Zombie"})", "names no base"},
        {R"({"base":"Nobody"})", "no base template \"Nobody\""},
        {R"({"base":"Body","layer":"Sky"})", "no layer \"Sky\""},
        {R"({"base":"Body","scale":[1,2]})", "\"scale\" must be three numbers"},
        {R"({"base":"Body","children":[{"position":[0,0,0]}]})", "a child needs a name"},
        {R"({"base":"Body","children":{"name":"A"}})", "\"children\" must be a list"},
        {R"(["Body"])", "names no base"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(bundles::BuildTemplate(res, TestLayers(), "T", Json::parse(c.json), &error)) << c.json;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.json << ": " << error;
    }
}
