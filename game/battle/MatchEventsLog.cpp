/*
 * Turns match events into short coloured lines and keeps a bounded stack of them on screen.
 * AddEvent asks LineText for the wording, makes room, instantiates a line from one of the two
 * templates, sets its label and restacks the feed. LineText looks the fighters up in the current
 * match and returns empty text when there is nothing to show, which ends AddEvent early. The
 * templates must be registered before the first event, since AddEvent creates its lines by
 * template name.
 */
#include "game/battle/MatchEventsLog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/GameContrants.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;

namespace {

constexpr float kLineHeight = 34;

void LineTemplate(GameObject& root) {
    auto& rect = engine::RectOf(root);
    // Anchor and pivot both sit at the top left, so the negative y that AddEvent sets moves a line
    // down from the top of the feed root.
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetSize({420, kLineHeight});
    GameObject* content = engine::CurrentWorld().CreateObject("Content", &root.GetTransform());
    auto& r = engine::RectOf(*content);
    r.Stretch();
    auto* text = content->AddComponent<engine::Text>();
    text->fontSize = 20;
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->richText = true;
    text->raycastTarget = false;
}

// A name is shown as written, never read as mark-up: "<" opens no tag.
std::string Harmless(const std::string& name) {
    std::string out;
    // Going byte by byte is sound for UTF-8 names, because the byte for "<" never occurs inside a
    // multi-byte character. "<b>Al" keeps its other characters and merely loses the opening of the
    // tag.
    for (char c : name) {
        if (c == '<')
            out += "\xE2\x80\xB9";  // a single angle quotation mark looks the same and opens nothing
        else
            out += c;
    }
    return out;
}

}  // namespace

void MatchEventsLog::RegisterOps(engine::OpRegistrar<MatchEventsLog>&) {}

void MatchEventsLog::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kKilledEnemyLog, LineTemplate);
    resources.RegisterTemplate(kJoinedLeftLog, LineTemplate);
}

MatchEventsLog* MatchEventsLog::Instance() { return engine::CurrentWorld().FindObjectOfType<MatchEventsLog>(); }

// The fighter and its data are used without a test, so the ID must have passed the check in
// LineText first.
std::string MatchEventsLog::ColouredName(MatchController& match, const std::string& id) const {
    CharacterControllerInMatch* f = match.GetPlayerById(id);
    const auto& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    CharacterControllerInMatch* me = match.characterController.Get();
    const char* colour = GameContrants::Colors::Red_Hex;
    // The own ID is compared before the team, because the own fighter is on its own team too and
    // would otherwise turn green. Without own fighter data a fighter other than the own one stays
    // red.
    if (id == own.ID)
        colour = GameContrants::Colors::Yellow_Hex;
    else if (me && me->data && f->data->Team == me->data->Team)
        colour = GameContrants::Colors::Green_Hex;
    return std::string("<color=") + colour + ">" + Harmless(f->data->Name) + "</color>";
}

std::string MatchEventsLog::LineText(EventType eventType, const std::vector<std::string>& parameters) const {
    MatchController* match = MatchController::Instance();
    if (!match || !match->characterController) return {};
    // A fighter counts as found only with its data present, since ColouredName reads the name and
    // team from it.
    auto found = [&](const std::string& id) {
        CharacterControllerInMatch* f = match->GetPlayerById(id);
        return f && f->data;
    };
    const std::string& ownID = character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID;
    auto& loc = GetWorld().Service<platform::Localization>();
    switch (eventType) {
        case EventType::PlayerLeftMatch:
        case EventType::PlayerJoinedMatch: {
            // The empty test has to come first, as the other two read parameters[0].
            if (parameters.empty() || parameters[0] == ownID || !found(parameters[0])) return {};
            const std::string name = ColouredName(*match, parameters[0]);
            if (eventType == EventType::PlayerLeftMatch) return name + " left match";
            return name + " " + loc.GetTerm("joined match");
        }
        case EventType::KilledEnemy: {
            if (parameters.size() < 2 || !found(parameters[0]) || !found(parameters[1])) return {};
            return ColouredName(*match, parameters[0]) + "<color=" + kKillWordColour + "> " + loc.GetTerm("killed") +
                   " </color>" + ColouredName(*match, parameters[1]);
        }
    }
    return {};
}

void MatchEventsLog::AddEventByNumber(int eventType, const std::vector<std::string>& parameters) {
    // The number may come from another client, so it is checked before the cast; LineText would
    // otherwise switch on a value outside the enum.
    if (eventType < int(EventType::KilledEnemy) || eventType > int(EventType::PlayerLeftMatch)) {
        GetWorld().GetLog().Warning("MatchEventsLog: no event type " + std::to_string(eventType));
        return;
    }
    AddEvent(EventType(eventType), parameters);
}

void MatchEventsLog::DropExpired() {
    // A reference reads as empty once its line has been destroyed. Erasing these first keeps
    // expired lines from taking up places in the count that AddEvent makes next.
    std::erase_if(currentLogs, [](const engine::Ref<GameObject>& line) { return !line; });
}

void MatchEventsLog::AddEvent(EventType eventType, const std::vector<std::string>& parameters) {
    const std::string text = LineText(eventType, parameters);
    // An event that shows nothing leaves the lines on screen alone.
    if (text.empty()) return;
    DropExpired();
    // Room is made before the new line is added: with five lines showing, the front one goes, four
    // stay and the new one is the fifth.
    while (int(currentLogs.size()) >= MaxEventOnScreen) {
        if (GameObject* oldest = currentLogs.front().Get()) GetWorld().Destroy(oldest);
        currentLogs.erase(currentLogs.begin());
    }
    GameObject* root = eventLogRoot.Get();
    GameObject* line = GetWorld().GetResources().Instantiate(
        eventType == EventType::KilledEnemy ? kKilledEnemyLog : kJoinedLeftLog, root ? &root->GetTransform() : nullptr);
    if (!line) return;
    if (engine::Transform* content = line->GetTransform().Find("Content"))
        if (auto* label = content->GetGameObject().GetComponent<engine::Text>()) label->SetText(text);
    currentLogs.emplace_back(line);
    // The timed destroy only empties the reference; the entry itself stays in currentLogs until
    // the next AddEvent drops it.
    GetWorld().Destroy(line, float(TimeShowOnScreen));
    // Each line's place follows from its index: index 0 sits at y 0 and index 2 at -68. Lines move
    // up only here, so one that expires leaves its gap until the next event.
    for (size_t i = 0; i < currentLogs.size(); ++i)
        if (GameObject* g = currentLogs[i].Get()) engine::RectOf(*g).SetAnchoredPosition({0, -kLineHeight * float(i)});
}

std::vector<std::string> MatchEventsLog::Lines() const {
    std::vector<std::string> out;
    for (const auto& line : currentLogs) {
        GameObject* g = line.Get();
        // Expired entries can still be in the list between two events, so they are passed over.
        if (!g) continue;
        engine::Transform* content = g->GetTransform().Find("Content");
        auto* label = content ? content->GetGameObject().GetComponent<engine::Text>() : nullptr;
        if (label) out.push_back(label->GetText());
    }
    return out;
}

}  // namespace game
