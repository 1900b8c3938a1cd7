#pragma once
// Test helpers for screens: find widgets by path, tap and drag through Input, type into input
// fields, read texts, list the dialogs showing, and reach the audio and animation records.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Ui.h"
#include "support/Harness.h"

namespace vtest {

class Ui {
public:
    explicit Ui(TestWorld& tw) : tw(tw) {}

    // "A/B/C": the first object named A (inactive ones too), then its descendants by name.
    engine::GameObject* Find(const std::string& path);
    // The screen point at the centre of the widget (after a layout pass).
    engine::Vec2 CenterOf(const std::string& path);

    // A touch down in one frame and up in the next, then one more frame.
    void Tap(engine::Vec2 screen, int finger = 0);
    // A touch from `from` to `to` over `frames` frames of movement, released at `to`.
    void Drag(engine::Vec2 from, engine::Vec2 to, int frames = 5, int finger = 0);
    // Taps the centre of the object at `path`; false when there is no such widget.
    bool PressButton(const std::string& path);
    // Taps the input field at `path`, types `text`, and ends the edit with Return when `submit`.
    bool TypeInto(const std::string& path, const std::string& text, bool submit = true);
    // The text of the Text (or the input field's text) at `path`; empty with a test failure
    // when there is none.
    std::string ReadText(const std::string& path);
    // Names of the dialogs showing: active children of "DialogRoot" whose "Main" content, when
    // they have one, is active; in sibling order (the last is on top).
    std::vector<std::string> ShowingDialogs();

    const std::vector<engine::AudioRecord>& AudioLog();
    const std::vector<engine::AnimationRecord>& AnimationLog();
    // The animation records of one object path (kind and name), e.g. {"Play ShowDialog", ...}.
    std::vector<std::string> AnimationCalls(const std::string& objectPath);

    // Building blocks for test screens.
    engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0);
    engine::GameObject* MakeWidget(engine::GameObject* parent, const std::string& name, engine::Vec2 size,
                                   engine::Vec2 position = {0, 0});
    engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vec2 size,
                               engine::Vec2 position, int* clicks = nullptr);

private:
    TestWorld& tw;
};

}  // namespace vtest
