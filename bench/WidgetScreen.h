#pragma once
// The screen of 500 widgets the UI and drawing benchmarks share: ten panels in two rows of five,
// each with its image, a grid of 48 buttons with an image and a title text, fitted to the size
// of the world's screen.
#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/Ui.h"

namespace bench {

inline constexpr int kScreenWidgets = 500;

inline engine::GameObject* BuildWidgetScreen(engine::World& world) {
    using namespace engine;
    const Screen& screen = world.Service<Screen>();
    const float panelW = float(screen.width) / 5, panelH = float(screen.height) / 2;
    // Six columns and eight rows of square cells with a little space between.
    const float spacing = std::max(2.0f, panelW / 80);
    const float cell = std::min((panelW - 7 * spacing) / 6, (panelH - 9 * spacing) / 8);

    GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    int widgets = 0;
    for (int p = 0; p < 10; ++p) {
        GameObject* panel = world.CreateObject("Panel" + std::to_string(p), &root->GetTransform());
        RectTransform& pr = RectOf(*panel);
        pr.SetSizeDelta({panelW, panelH});
        pr.SetAnchoredPosition({panelW * (float(p % 5) - 2), p < 5 ? panelH / 2 : -panelH / 2});
        panel->AddComponent<Image>()->SetColor(Color(0.2f, 0.2f, 0.3f));
        panel->AddComponent<CanvasGroup>();
        auto* grid = panel->AddComponent<GridLayoutGroup>();
        grid->cellSize = {cell, cell};
        grid->spacing = {spacing, spacing};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 6;
        ++widgets;
        for (int b = 0; b < 48 && widgets < kScreenWidgets; ++b) {
            GameObject* btn = world.CreateObject("Button" + std::to_string(b), &panel->GetTransform());
            btn->AddComponent<Image>()->SetColor(Color(0.8f, 0.3f + 0.01f * float(b), 0.2f));
            btn->AddComponent<Button>();
            ++widgets;
        }
        if (widgets < kScreenWidgets) {
            GameObject* label = world.CreateObject("Title", &panel->GetTransform());
            label->AddComponent<Text>()->SetText("<color=#FFFF00FF>Panel</color> " + std::to_string(p));
            ++widgets;
        }
    }
    return root;
}

}  // namespace bench
