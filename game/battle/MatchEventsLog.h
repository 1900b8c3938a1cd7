#pragma once
// The short feed in a corner of the battle screen: who killed whom, who joined or left. Each
// client builds its own from local calls and the remote call "AddEvent"; at most five lines
// show, each for seven seconds.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/Record.h"

namespace engine {
class GameObject;
class Resources;
}  // namespace engine

namespace game {

class MatchController;

class MatchEventsLog : public engine::Component {
    VEX_COMPONENT(MatchEventsLog, engine::Component)

public:
    enum class EventType { KilledEnemy = 0, PlayerJoinedMatch = 1, PlayerLeftMatch = 2 };
    VEX_ENUM_RANGE(EventType, KilledEnemy, PlayerLeftMatch)

    static constexpr int MaxEventOnScreen = 5;
    static constexpr int TimeShowOnScreen = 7;
    static constexpr int kViewId = 124;
    static constexpr const char* kKilledEnemyLog = "MatchEventLog_KilledEnemy";
    static constexpr const char* kJoinedLeftLog = "MatchEventLog_PlayerJoinedLeftMatch";
    static constexpr const char* kKillWordColour = "#FF9900FF";

    static void RegisterOps(engine::OpRegistrar<MatchEventsLog>& ops);
    // The two line templates, each with a "Content" child holding the text.
    static void RegisterTemplates(engine::Resources& resources);
    // The scene's feed; none outside a battle map.
    static MatchEventsLog* Instance();

    engine::Ref<engine::GameObject> eventLogRoot;
    // The lines on screen, oldest first; a line leaves when it expires or is pushed out.
    std::vector<engine::Ref<engine::GameObject>> currentLogs;

    // Adds a line: [playerID] for a join or leave, [killerID, victimID] for a kill. Nothing
    // shows before the own fighter exists, for the own join or leave, for a fighter that is not
    // in the match, or for a parameter list too short for its type.
    void AddEvent(EventType eventType, const std::vector<std::string>& parameters);
    // The remote form: the type travels as its number.
    void AddEventByNumber(int eventType, const std::vector<std::string>& parameters);

    // The text a line shows, or empty when it shows none.
    std::string LineText(EventType eventType, const std::vector<std::string>& parameters) const;
    // The texts on screen, oldest first.
    std::vector<std::string> Lines() const;

private:
    // A fighter's name in the colour of the side it is on, its mark-up made harmless.
    std::string ColouredName(MatchController& match, const std::string& id) const;
    void DropExpired();
};

}  // namespace game
