/*
 * Smooths the unscaled frame time in Update and draws it in OnGUI as one line with the frame rate
 * and round trip.
 */
#include "game/foundation/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/device/Screen.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

// Each frame moves a tenth of the way to the new value: from 0.020, one frame of 0.120 gives
// 0.030.
void FPSDisplay::Update() { deltaTime += (GetWorld().GetTime().unscaledDeltaTime - deltaTime) * 0.1f; }

std::string FPSDisplay::Format(float dt, int roundTripMs) {
    char buf[96];
    // The smoothed time is 0 until the first Update.
    double fps = dt > 0 ? 1.0 / double(dt) : 0.0;
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps) - %d", double(dt) * 1000.0, fps, roundTripMs);
    return buf;
}

void FPSDisplay::OnGUI(engine::Gui& gui) {
    const engine::Screen& screen = GetWorld().Service<engine::Screen>();
    int w = screen.width, h = screen.height;
    // The last term is integer arithmetic: a height of 1080 gives a 21-high rectangle at y 1026,
    // and a font size of 43.
    engine::Rect r{0, float(h) - 0.05f * float(h), float(w), float(2 * h / 100)};
    engine::GuiStyle style;
    style.alignment = engine::TextAnchor::UpperLeft;
    style.fontSize = 2 * h / 50;
    style.textColor = engine::Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    int rtt = 0;
    if (auto* rooms = GetWorld().FindService<platform::rooms::RoomsClient>()) rtt = rooms->RoundTripTime();
    gui.Label(r, Format(deltaTime, rtt), style);
}

}  // namespace game
