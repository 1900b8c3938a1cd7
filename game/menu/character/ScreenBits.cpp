/*
 * Gives the screens small helpers that tolerate missing parts: an empty reference or a null parent
 * is skipped, so callers need no checks of their own. Terms and text replacement are passed on to
 * the shop helpers, and templates are looked up in the current world.
 */
#include "game/menu/character/ScreenBits.h"

#include "engine/Engine.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Record.h"
#include "game/shop/ShopUi.h"

namespace game::menu::screens {

std::string NumberText(float value) {
    std::string text = record::FloatText(value);
    // "2.0" is cut to "2", while "206.1" and "2.05" do not end in ".0" and stay whole.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

std::string Term(const std::string& key) { return shop::Term(key); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    return shop::ReplaceAll(std::move(text), from, to);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get()) g->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

void ClearChildren(engine::GameObject* parent) {
    if (!parent) return;
    // The loop works on its own copy of the list, so changes to the parent's children cannot upset
    // it.
    std::vector<engine::Transform*> children = parent->GetTransform().Children();
    for (engine::Transform* child : children) {
        child->GetGameObject().SetActive(false);
        parent->GetWorld().Destroy(&child->GetGameObject());
    }
}

engine::GameObject* AddChild(engine::GameObject* parent, const std::string& name, float scale) {
    auto& w = engine::CurrentWorld();
    if (!w.GetResources().HasTemplate(name)) {
        w.GetLog().Error("Screens: no template \"" + name + "\"");
        return nullptr;
    }
    return Extension::AddChild(parent, name, scale);
}

}  // namespace game::menu::screens
