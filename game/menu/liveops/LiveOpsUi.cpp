/*
 * Holds the helpers shared by the live-ops screens. Two build widgets, a fill bar and a masked
 * scrolling column, and FitColumn later sizes that column to its rows. The rest turn identifiers
 * and progress into sprite names and fractions, or update a referenced object and quietly do
 * nothing when the reference is empty.
 */
#include "game/menu/liveops/LiveOpsUi.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

engine::Image* AddFillBar(engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at,
                          engine::Color fill) {
    engine::Image* back = shop::AddImage(parent, name, size, at);
    back->SetColor(engine::Color(0.2f, 0.2f, 0.24f, 1));
    engine::Image* bar = shop::AddImage(back->GetGameObject(), "Fill", size);
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->SetColor(fill);
    // The bar starts empty; the caller moves it through the returned image, for which Fraction
    // gives a value already within 0..1.
    bar->SetFillAmount(0);
    bar->raycastTarget = false;
    return bar;
}

engine::GameObject* AddScrollColumn(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                                    engine::Vec2 at, float spacing) {
    engine::GameObject* view = shop::UiObject(parent, name, size, at);
    view->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.15f));
    view->AddComponent<engine::RectMask2D>();
    engine::GameObject* content = shop::UiObject(*view, "Content", size);
    auto& rect = engine::RectOf(*content);
    // Anchored along the viewport's top edge with a top pivot, the content keeps the viewport's
    // width (a size delta of 0) and grows downwards as its height increases.
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({0, size.y});
    auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = spacing;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = &rect;
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    scroll->scrollSensitivity = 30;
    return content;
}

// The height never drops below the viewport's. Five rows of 80 with spacing 10 need 5 * 80 + 4 *
// 10 = 440, which scrolls by 40 in a 400 high view; three rows need 260 and get 400.
void FitColumn(engine::GameObject* content, int rows, float rowHeight, float spacing) {
    if (!content) return;
    auto& rect = engine::RectOf(*content);
    // Spacing lies between rows, hence rows - 1; the guard keeps an empty list from giving a
    // negative height.
    float height = rows > 0 ? rows * rowHeight + (rows - 1) * spacing : 0;
    float viewHeight = 0;
    if (engine::Transform* parent = content->GetTransform().Parent()) viewHeight = engine::RectOf(parent->GetGameObject()).Size().y;
    rect.SetSizeDelta({0, std::max(height, viewHeight)});
}

// The cut keeps its underscore. An identifier without one is used whole, so "Login" gives
// "Quest_Login_Icon".
std::string QuestIconSprite(const std::string& id) {
    size_t cut = id.find('_');
    return "Quest" + (cut == std::string::npos ? std::string("_") + id : id.substr(cut)) + "_Icon";
}

// 3 of 4 gives 0.75 and 7 of 5 is held at 1. The early return also keeps a zero maximum out of the
// division.
float Fraction(int value, int maximum) {
    if (maximum <= 0) return 1.0f;
    return std::clamp(float(value) / float(maximum), 0.0f, 1.0f);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get()) g->SetActive(active);
}

void SetLabel(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

void SetInteractable(const engine::Ref<engine::GameObject>& button, bool interactable) {
    if (auto* g = button.Get())
        if (auto* b = g->GetComponent<engine::Button>()) b->SetInteractable(interactable);
}

}  // namespace game::menu
