// Effects look like what they are: every particle system the shipped templates make has a look
// of its own kind (blood is no explosion, a heal no muzzle flash), and the window draws each in
// its own colours where the camera sees it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/frontend/MatchView.h"
#include "app/frontend/SceneView.h"
#include "engine/Engine.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/camera/Camera.h"
#include "OffscreenView.h"
#include "support/GameFixture.h"

using frontend::EffectLook;

namespace {

TEST(EffectLooks, EveryEffectTheTemplatesMakeHasALookOfItsKind) {
    const std::map<std::string, EffectLook> expected{
        {"Eff_BloodExplosion_1", EffectLook::Blood},      {"Eff_BloodPuddle", EffectLook::Puddle},
        {"Eff_BombExplosion", EffectLook::Explosion},     {"Eff_RocketExplosion", EffectLook::Explosion},
        {"Bullet_Explosition_Gun_12", EffectLook::Explosion}, {"MuzzleSplash_Gun_03", EffectLook::Muzzle},
        {"Eff_RockExplosion", EffectLook::Dust},          {"Eff_SmashGroundExplosion", EffectLook::Dust},
        {"Eff_Heal", EffectLook::Heal},                   {"HealingMagic", EffectLook::Magic},
        {"Eff_Shield", EffectLook::Shield},               {"Eff_PowerUpCharacter", EffectLook::PowerUp},
        {"Eff_ItemShowUp", EffectLook::Sparkle},          {"Eff_PickItem", EffectLook::Sparkle},
        {"Eff_CharacterShowUp", EffectLook::ShowUp},      {"SpitFlame", EffectLook::Flame},
        {"Eff_Congratulation", EffectLook::Confetti},     {"Eff_UpgradeExplosion", EffectLook::Confetti},
        {"Eff_Bought", EffectLook::Confetti},             {"MuzzleSplash_Gun_01(Clone)", EffectLook::Muzzle},
        {"Item_Rocket", EffectLook::Trail},               {"Something_Else", EffectLook::Plain},
    };
    for (const auto& [name, look] : expected) EXPECT_EQ(int(frontend::LookOfEffect(name)), int(look)) << name;

    // Every registered template: each particle system in it (children too) is one of the kinds.
    vtest::GameWorld g;
    auto use = g.Use();
    engine::World& w = g.tw.W();
    engine::Resources& res = w.GetResources();
    engine::GameObject* holder = w.CreateObject("Holder");
    holder->SetActive(false);
    int systems = 0;
    std::set<int> looks;
    for (const auto& path : res.TemplatePaths()) {
        engine::GameObject* copy = res.Instantiate(path, &holder->GetTransform());
        if (!copy) continue;
        for (auto* ps : copy->GetComponentsInChildren<engine::ParticleSystem>(true)) {
            ++systems;
            const std::string name = ps->GetGameObject().Name() == copy->Name() ? path : ps->GetGameObject().Name();
            const EffectLook look = frontend::LookOfEffect(name);
            EXPECT_NE(int(look), int(EffectLook::Plain)) << path << ": the effect " << name << " has no look of its own";
            looks.insert(int(look));
        }
    }
    EXPECT_GT(systems, 20);
    EXPECT_GE(looks.size(), 10u) << "the effects do not all look alike";
}

// Blood and a heal burst on the same street look different on screen: red drops against green
// motes, each where the camera sees its burst.
TEST(EffectLooks, BloodAndHealDrawInTheirOwnColoursWhereTheCameraSeesThem) {
    vtest::OffscreenView screen;
    ASSERT_TRUE(screen.Opened()) << screen.Error();
    engine::Vec3 bloodAt(-1.5f, 0, 0), healAt(1.5f, 0, 0);
    {
        auto use = screen.tw.Use();
        engine::GameObject* cam = screen.tw->CreateObject("Camera");
        cam->AddComponent<engine::Camera>()->backgroundColor = engine::Color(0, 0, 0);
        cam->GetTransform().SetPosition({0, 1, -5});
        for (auto [name, at] : {std::pair{"Eff_BloodExplosion_1", bloodAt}, std::pair{"Eff_Heal", healAt}}) {
            engine::GameObject* fx = screen.tw->CreateObject(name);
            fx->GetTransform().SetPosition(at);
            auto* ps = fx->AddComponent<engine::ParticleSystem>();
            ps->duration = 10;
            ps->startLifetime = 10;
        }
    }
    screen.Frames(3);
    ASSERT_TRUE(screen.Snap());
    // What each half of the picture around its burst holds most: red on the left, green on the right.
    auto tally = [&](const engine::Vec3& at, int& red, int& green) {
        red = green = 0;
        auto use = screen.tw.Use();
        const engine::Vec2 c = screen.view.MapPoint(at + engine::Vec3(0, 1, 0));
        for (int y = int(c.y) - 90; y < int(c.y) + 90; ++y)
            for (int x = int(c.x) - 90; x < int(c.x) + 90; ++x) {
                const auto p = screen.AtWindow(x, y);
                red += p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
                green += p[1] > 90 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
            }
    };
    int bloodRed = 0, bloodGreen = 0, healRed = 0, healGreen = 0;
    tally(bloodAt, bloodRed, bloodGreen);
    tally(healAt, healRed, healGreen);
    EXPECT_GT(bloodRed, 20) << "blood drops";
    EXPECT_GT(healGreen, 20) << "heal motes";
    EXPECT_GT(bloodRed, bloodGreen * 3);
    EXPECT_GT(healGreen, healRed * 3);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-effects.png");
}

}  // namespace
