/*
 * Keeps the chosen index and the caption in step, and builds the open list afresh from the options
 * whenever it is shown. Show puts a blocker and a list under the root canvas as two separate
 * objects; a tap on a row sets the value and then hides, a tap on the blocker only hides. `list`
 * doubles as the open flag, so Hide, which also runs on disable and destroy, has to clear it.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
constexpr int kListOrder = 30000;  // above every other canvas
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0; with no options the index is 0.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    bool changed = v != value;
    value = v;
    // Runs even when the index is unchanged, since the option behind it may have new text.
    // Listeners are called afterwards, so they find the caption already updated.
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, ""});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // An index outside the options gives no option, which blanks both the caption and the sprite.
    const OptionData* o = value >= 0 && value < int(options.size()) ? &options[size_t(value)] : nullptr;
    if (Text* t = captionText.Get()) t->SetText(o ? o->text : "");
    if (Image* i = captionImage.Get()) {
        if (o && !o->image.empty()) i->SetSprite(o->image);
        else i->SetSprite(nullptr);
    }
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
    if (!canvas) return;
    Canvas* root = canvas->RootCanvas();
    World& w = GetWorld();
    World::Scope scope(w);
    Transform* rootT = &root->GetTransform();

    GameObject* b = w.CreateObject("Blocker", rootT);
    RectOf(*b).Stretch();
    Canvas* bc = b->AddComponent<Canvas>();
    bc->overrideSorting = true;
    // One below the list, so the blocker covers the other canvases but not the rows.
    bc->SetSortingOrder(kListOrder - 1);
    b->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0));
    Ref<Dropdown> self(this);
    // The listener goes through a `Ref` and checks it, so a tap does nothing once the drop-down is
    // gone.
    b->AddComponent<Button>()->onClick.AddListener([self] {
        if (Dropdown* d = self.Get()) d->Hide();
    });
    blocker = b;

    GameObject* l = w.CreateObject("Dropdown List", rootT);
    Canvas* lc = l->AddComponent<Canvas>();
    lc->overrideSorting = true;
    lc->SetSortingOrder(kListOrder);
    RectTransform& lr = RectOf(*l);
    Rect own = RectOf(GetGameObject()).ScreenRect();
    float scale = root->scaleFactor > 0 ? root->scaleFactor : 1.0f;
    float width = own.width / scale;
    float height = itemHeight * float(options.size());
    // The pivot is the top left corner, so the list hangs down from the point set below.
    lr.SetPivot({0, 1});
    // Under the drop-down, in the root canvas's units (its centre is the screen centre).
    Vec2 rootSize = root->RootSize();
    // On a screen 1000 pixels wide at scale 2, an x of 300 becomes 300 / 2 - 250 = -100.
    lr.SetAnchoredPosition(Vec2(own.x / scale - rootSize.x * 0.5f, own.y / scale - rootSize.y * 0.5f));
    lr.SetSizeDelta({width, height});
    l->AddComponent<Image>()->SetColor(listColor);
    const Text* caption = captionText.Get();
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = w.CreateObject("Item " + std::to_string(i) + ": " + options[i].text, &l->GetTransform());
        RectTransform& ir = RectOf(*item);
        ir.SetAnchors({0, 1}, {1, 1});
        ir.SetPivot({0.5f, 1});
        ir.SetSizeDelta({0, itemHeight});
        // Rows are placed from the list's top edge downwards: at height 60, row 2 sits at -120.
        ir.SetAnchoredPosition({0, -itemHeight * float(i)});
        item->AddComponent<Image>()->SetColor(int(i) == value ? chosenItemColor : itemColor);
        int index = int(i);
        item->AddComponent<Button>()->onClick.AddListener([self, index] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(index);
                d->Hide();
            }
        });
        GameObject* label = w.CreateObject("Item Label", &item->GetTransform());
        RectOf(*label).Stretch();
        Text* t = label->AddComponent<Text>();
        t->SetText(options[i].text);
        t->SetColor(itemTextColor);
        if (caption) {
            t->fontSize = caption->fontSize;
            t->alignment = caption->alignment;
        }
        // The label fills its row and would otherwise take the pointer hit in place of the button.
        t->raycastTarget = false;
    }
    list = l;
}

void Dropdown::Hide() {
    if (GameObject* l = list.Get()) GetWorld().Destroy(l);
    if (GameObject* b = blocker.Get()) GetWorld().Destroy(b);
    list.Reset();
    blocker.Reset();
}

}  // namespace engine
