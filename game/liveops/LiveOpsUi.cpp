/*
 * Builds the small pieces from which live-ops screens are put together in code: plain rectangles,
 * labels, pictures, buttons and a dialog frame. Object makes the rectangle under a parent, and the
 * other builders add their components to it. The last two helpers change a piece that may be
 * absent and then do nothing.
 */
#include "game/liveops/LiveOpsUi.h"

#include "engine/Engine.h"
#include "game/foundation/ButtonController.h"
#include "platform/i18n/Localization.h"

namespace game::liveops::ui {

engine::GameObject* Object(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                           engine::Vec2 position) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

engine::Text* Label(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                    engine::Vec2 position) {
    auto* text = Object(parent, name, size, position)->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // Takes no pointer hits, so a label lying on a button does not catch the press meant for it.
    text->raycastTarget = false;
    return text;
}

engine::Text* TermLabel(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                        engine::Vec2 position, const std::string& term) {
    engine::Text* text = Label(parent, name, fontSize, size, position);
    // The text comes from the localization term, so callers pass a key here and not the words to
    // show.
    text->GetGameObject().AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

engine::Image* Picture(engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 position,
                       engine::Color color) {
    auto* image = Object(parent, name, size, position)->AddComponent<engine::Image>();
    image->SetColor(color);
    // Decoration only: pointer hits pass through to what lies behind.
    image->raycastTarget = false;
    return image;
}

engine::GameObject* Button(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                           const std::string& term, const std::string& operation, engine::Vec2 size,
                           engine::Vec2 position, engine::Color color) {
    engine::GameObject* go = Object(parent, name, size, position);
    go->AddComponent<engine::Image>()->SetColor(color);
    auto* button = go->AddComponent<ButtonController>();
    // The press calls `operation` by name on `target`; an empty name leaves the button without a
    // call.
    if (!operation.empty()) button->onClick.AddCall(&target, operation);
    // "X" is the close mark and is shown as it stands, not looked up as a term. An empty term
    // gives a button without text.
    if (term == "X") {
        Label(*go, "Text", 30, size)->SetText(term);
    } else if (!term.empty()) {
        TermLabel(*go, "Text", 26, size, {0, 0}, term);
    }
    return go;
}

engine::GameObject* DialogFrame(engine::GameObject& root, engine::Vec2 mainSize) {
    engine::RectOf(root).Stretch();
    // Created before Main, so the dark panel lies behind the dialog. Both start inactive, and the
    // caller has to switch each on; only Main is returned.
    engine::GameObject* panel = Object(root, "BlackPanel", {100, 100});
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = Object(root, "Main", mainSize);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    return main;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.Get()) g->SetActive(on);
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace game::liveops::ui
