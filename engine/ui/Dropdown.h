#pragma once
// A drop-down: shows the chosen option's text; a tap opens a list of the options above a
// full-screen blocker (both drawn above everything else); tapping an option chooses it, tapping
// the blocker closes the list.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Image;
class Text;

class Dropdown : public Selectable {
    VEX_COMPONENT(Dropdown, Selectable)
public:
    struct OptionData {
        std::string text;
        std::string image;  // sprite resource name, may be empty
    };
    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    UiEvent<int> onValueChanged;
    float itemHeight = 60;
    // The open list's look: dark rows with light text, the chosen row lighter, so the list reads
    // on any screen (the default white image under white text showed nothing).
    Color listColor{0.10f, 0.12f, 0.16f, 1};
    Color itemColor{0.18f, 0.21f, 0.27f, 1};
    Color chosenItemColor{0.26f, 0.42f, 0.66f, 1};
    Color itemTextColor{1, 1, 1, 1};

    int Value() const { return value; }
    void SetValue(int v);  // clamped to the options
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return bool(list); }
    GameObject* List() const { return list.Get(); }

    unsigned PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Hide(); }

private:
    void Set(int v, bool notify);
    int value = 0;
    Ref<GameObject> list;
    Ref<GameObject> blocker;
};

}  // namespace engine
