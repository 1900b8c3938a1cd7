/*
 * Creates the UI objects the shop's templates are made of and looks up localized texts. UiObject
 * is the base: the text, image, button and dialog-frame helpers create their objects through it
 * and add components on top. A button names an operation on a target object instead of holding a
 * function, which is why the templates pass their root along.
 */
#include "game/shop/ShopUi.h"

#include "game/foundation/Extension.h"

#include "engine/Engine.h"
#include "platform/i18n/Localization.h"

namespace game::shop {

engine::GameObject* UiObject(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                             engine::Vec2 position) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

engine::Text* AddText(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                      engine::Vec2 position) {
    engine::GameObject* go = UiObject(parent, name, size, position);
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    return text;
}

engine::Image* AddImage(engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 position) {
    return UiObject(parent, name, size, position)->AddComponent<engine::Image>();
}

// `target` is the object whose component has the operation, while `parent` only sets the place in
// the hierarchy: the tabs of ShopDialog sit in Main but call the dialog on the root.
engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                              const std::string& label, const std::string& operation, engine::Vec2 size,
                              engine::Vec2 position) {
    engine::GameObject* go = UiObject(parent, name, size, position);
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.55f, 0.9f, 1));
    auto* button = go->AddComponent<engine::Button>();
    // An empty name leaves the click unbound, so the caller can add its own listener.
    if (!operation.empty()) button->onClick.AddCall(&target, operation);
    engine::GameObject* textObj = UiObject(*go, "Text", size);
    engine::RectOf(*textObj).Stretch();
    auto* text = textObj->AddComponent<engine::Text>();
    text->fontSize = 26;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // The label is stretched over the whole button, so it must not catch the presses meant for the
    // button.
    text->raycastTarget = false;
    // The close glyph is no word; every other label is a term in the player's language.
    if (label == "X")
        text->SetText(label);
    else if (!label.empty())
        textObj->AddComponent<platform::Localize>()->SetTerm(label);
    return go;
}

engine::Text* AddTermText(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                          engine::Vec2 position, const std::string& term) {
    engine::Text* text = AddText(parent, name, fontSize, size, position);
    text->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

// Returns Main for the caller to put its content in. Both Main and the dimming panel start
// inactive, so neither shows until something activates it. The panel covers the root; Main keeps
// the given size.
engine::GameObject* AddDialogFrame(engine::GameObject& root, engine::Vec2 mainSize) {
    engine::RectOf(root).Stretch();
    engine::GameObject* panel = UiObject(root, "BlackPanel");
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = UiObject(root, "Main", mainSize);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    return main;
}

engine::Text* TextOf(engine::GameObject* go) { return Extension::TextOf(go); }

void SetText(engine::GameObject* go, const std::string& text) { Extension::SetText(go, text); }

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// The search resumes after the inserted text, so a `to` that contains `from` cannot loop forever:
// replacing "a" by "aa" in "aa" ends as "aaaa" after two steps. An empty `from` would match at
// every position, so the text comes back unchanged.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace game::shop
