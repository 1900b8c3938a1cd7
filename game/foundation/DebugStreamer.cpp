/*
 * Queues messages in world-wide storage and drains them into a text component on the next Update.
 * AddMessage makes sure a streamer exists, Awake sets up its text, and Update rebuilds the shown
 * lines and lays the text out again when the anchor or offset changes.
 */
#include "game/foundation/DebugStreamer.h"

#include "engine/Engine.h"

namespace game {

using engine::TextAnchor;

DebugStreamer::Statics& DebugStreamer::S() { return engine::CurrentWorld().StaticsOf<DebugStreamer>(); }

void DebugStreamer::AddMessage(const std::string& message) {
    engine::World& w = engine::CurrentWorld();
    if (!w.FindObjectOfType<DebugStreamer>()) w.CreateObject("DebugStreamer")->AddComponent<DebugStreamer>();
    S().messages.push_back(message);
}

void DebugStreamer::Awake() {
    engine::GameObject& go = GetGameObject();
    guiObj = &go;
    go.SetName("DebugStreamer");
    engine::ScreenText* text = go.GetComponent<engine::ScreenText>();
    if (!text) text = go.AddComponent<engine::ScreenText>();
    guiTxt = text;
    go.GetTransform().SetPosition({0, 0, 0});
    go.GetTransform().SetLocalScale({0, 0, 1});
    text->color = engine::Color{0, 1, 0, 1};
    text->fontSize = 50;
    text->fontStyle = engine::FontStyle::Bold;
    // Remembering the current layout here keeps the first Update from repeating the Position call
    // below.
    _anchorAt = anchorAt;
    _pixelOffset = pixelOffset;
    _showLineMovement = showLineMovement;
    GetWorld().DontDestroyOnLoad(&go);
    Position();
}

// Sets the anchor point as a fraction of the screen and a pixel offset that pushes the text
// inward. With pixelOffset 5, LowerRight gives viewport {1, 0} and offset {-5, 5}.
void DebugStreamer::Position() {
    engine::ScreenText* text = guiTxt.Get();
    if (!text) return;
    float po = float(pixelOffset);
    engine::Vec2 viewport{0, 0}, offset{0, 0};
    auto align = engine::ScreenText::Alignment::Left;
    switch (anchorAt) {
    case TextAnchor::UpperLeft: viewport = {0, 1}; offset = {po, -po}; break;
    case TextAnchor::UpperCenter: viewport = {0.5f, 1}; offset = {0, -po}; align = engine::ScreenText::Alignment::Center; break;
    case TextAnchor::UpperRight: viewport = {1, 1}; offset = {-po, -po}; align = engine::ScreenText::Alignment::Right; break;
    case TextAnchor::MiddleLeft: viewport = {0, 0.5f}; offset = {po, 0}; break;
    case TextAnchor::MiddleCenter: viewport = {0.5f, 0.5f}; align = engine::ScreenText::Alignment::Center; break;
    case TextAnchor::MiddleRight: viewport = {1, 0.5f}; offset = {-po, 0}; align = engine::ScreenText::Alignment::Right; break;
    case TextAnchor::LowerLeft: viewport = {0, 0}; offset = {po, po}; break;
    case TextAnchor::LowerCenter: viewport = {0.5f, 0}; offset = {0, po}; align = engine::ScreenText::Alignment::Center; break;
    case TextAnchor::LowerRight: viewport = {1, 0}; offset = {-po, po}; align = engine::ScreenText::Alignment::Right; break;
    }
    engine::Transform& t = GetTransform();
    t.SetPosition({viewport.x, viewport.y, t.Position().z});
    text->alignment = align;
    text->pixelOffset = offset;
    text->anchor = anchorAt;
}

void DebugStreamer::Update() {
    if (anchorAt != _anchorAt || pixelOffset != _pixelOffset) {
        _anchorAt = anchorAt;
        _pixelOffset = pixelOffset;
        Position();
    }
    auto& waiting = S().messages;
    if (waiting.empty()) return;
    // A zero or negative line count keeps no lines, yet the queue is still emptied.
    int keep = numberOfLines > 0 ? numberOfLines : 0;
    for (const std::string& message : waiting) {
        std::string line = message;
        if (showLineMovement) line += "\t" + pattern[size_t(patternIndex)];
        // The index advances even while the marker is off, and wraps at the four entries of
        // pattern.
        patternIndex = (patternIndex + 1) % 4;
        messageHistory.insert(messageHistory.begin(), std::move(line));
        // New lines enter at the front, so shrinking drops the oldest at the back.
        if (int(messageHistory.size()) > keep) messageHistory.resize(size_t(keep));
        messageHistoryLength = int(messageHistory.size());
        displayText.clear();
        // Walking backwards puts the newest line last: with two lines kept, messages a, b, c leave
        // the history {c, b} and the text "b", then "c".
        for (int i = messageHistoryLength - 1; i >= 0; --i) {
            displayText += messageHistory[size_t(i)];
            if (i > 0) displayText += "\n";
        }
        if (engine::ScreenText* text = guiTxt.Get()) text->text = displayText;
    }
    // The queue is shared, so the streamer that updates first takes the waiting messages.
    waiting.clear();
}

}  // namespace game
