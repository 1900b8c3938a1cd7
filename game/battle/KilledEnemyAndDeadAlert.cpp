/*
 * Builds two banner templates in code and fills a copy of one with the details of a kill or a
 * death. RegisterTemplates has to run before a copy can be made by name. The caller then calls
 * SetKilledEnemy or SetDead once on the copy, which sets the texts, starts the clip and schedules
 * the object's removal.
 */
#include "game/battle/KilledEnemyAndDeadAlert.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/HudClips.h"

namespace game {

using engine::GameObject;

namespace {

// The anchors span the parent's width, so a width of 0 means as wide as the banner. The height is
// the font size plus 8: size 24 gives 32, centred y units from the middle.
engine::Text* Line(GameObject& root, const char* name, float y, int size, engine::Color colour) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &root.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetAnchors({0, 0.5f}, {1, 0.5f});
    r.SetPivot({0.5f, 0.5f});
    r.SetSize({0, float(size) + 8});
    r.SetAnchoredPosition({0, y});
    auto* t = go->AddComponent<engine::Text>();
    t->fontSize = size;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->richText = false;
    t->raycastTarget = false;
    t->SetColor(colour);
    return t;
}

// Sizes the root itself, so the lines, which are placed from its centre, have 55 units above and
// below.
GameObject& Banner(GameObject& root, engine::Color back) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSize({360, 110});
    auto* bg = root.AddComponent<engine::Image>();
    bg->SetColor(back);
    bg->raycastTarget = false;
    return root;
}

void KilledTemplate(GameObject& root) {
    Banner(root, engine::Color(0.1f, 0.25f, 0.1f, 0.75f));
    auto* alert = root.AddComponent<KilledEnemyAndDeadAlert>();
    alert->enemyName = Line(root, "EnemyName", 24, 24, engine::Color(1, 0.3f, 0.3f, 1));
    alert->expEarn = Line(root, "ExpEarn", -10, 18, engine::Color(0.5f, 0.8f, 1, 1));
    alert->goldEarn = Line(root, "GoldEarn", -34, 18, engine::Color(1, 0.85f, 0.2f, 1));
    // The clip gets the same length as the delayed destroy, so both end together after 4 seconds.
    HudClips::AddAnimation(root, HudClips::Banner(KilledEnemyAndDeadAlert::kKilledEnemyTemplate, KilledEnemyAndDeadAlert::kLifeSeconds));
}

// The death banner has a name line only; expEarn and goldEarn stay empty, and SetDead does not
// touch them.
void WereKilledTemplate(GameObject& root) {
    Banner(root, engine::Color(0.3f, 0.05f, 0.05f, 0.75f));
    auto* alert = root.AddComponent<KilledEnemyAndDeadAlert>();
    alert->enemyName = Line(root, "EnemyName", 0, 24, engine::Color(1, 0.3f, 0.3f, 1));
    HudClips::AddAnimation(root, HudClips::Banner(KilledEnemyAndDeadAlert::kWereKilledTemplate, KilledEnemyAndDeadAlert::kLifeSeconds));
}

}  // namespace

void KilledEnemyAndDeadAlert::RegisterOps(engine::OpRegistrar<KilledEnemyAndDeadAlert>&) {}

void KilledEnemyAndDeadAlert::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kKilledEnemyTemplate, KilledTemplate);
    resources.RegisterTemplate(kWereKilledTemplate, WereKilledTemplate);
}

// 12.5 becomes "12.5" and 30 becomes "30", without trailing zeros. If the conversion fails, the
// text is "0".
std::string KilledEnemyAndDeadAlert::ExpText(float exp) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, exp);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

void KilledEnemyAndDeadAlert::SetKilledEnemy(const std::string& name, float expEarned, int goldEarned) {
    if (engine::Text* t = enemyName.Get()) t->SetText(name);
    if (engine::Text* t = expEarn.Get()) t->SetText(ExpText(expEarned));
    if (engine::Text* t = goldEarn.Get()) t->SetText(std::to_string(goldEarned));
    if (auto* a = GetComponent<engine::Animation>()) a->Play();
    // The destroy is delayed and takes the whole banner object, so a copy serves one event and
    // must not be kept for the next.
    GetWorld().Destroy(&GetGameObject(), kLifeSeconds);
}

void KilledEnemyAndDeadAlert::SetDead(const std::string& name) {
    if (engine::Text* t = enemyName.Get()) t->SetText(name);
    if (auto* a = GetComponent<engine::Animation>()) a->Play();
    GetWorld().Destroy(&GetGameObject(), kLifeSeconds);
}

}  // namespace game
