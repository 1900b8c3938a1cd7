#pragma once
// The match settings that travel from the menu to a battle map: which map (also its scene
// name), which sub-mode, and how bots are made. The battle dialog, the room layer and
// matchmaking write them before the map loads; the match reads them throughout. The match
// itself (spawns, clock, fighters) is built on top of this class.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class MatchController : public engine::Component {
    VEX_COMPONENT(MatchController, engine::Component)

public:
    // The value names are the texts of the room property "GameMode" and the mode list's IDs.
    enum class GameMode { Random = 0, FreeKilling = 1, TeamDeathmatch = 2 };
    VEX_ENUM_RANGE(GameMode, Random, TeamDeathmatch)
    enum class Status { Ready = 0, Started = 1, Over = 2 };
    VEX_ENUM_RANGE(Status, Ready, Over)

    struct Statics {
        std::string currentMapID = "Map_City";
        GameMode currentGameMode = GameMode::FreeKilling;
        bool useAI = false;
        bool isCreateAIFromStartMatch = false;
        Status status = Status::Ready;
    };
    static Statics& S() { return StaticsOf<MatchController>(); }

    static const char* GameModeName(GameMode mode) {
        switch (mode) {
            case GameMode::FreeKilling: return "FreeKilling";
            case GameMode::TeamDeathmatch: return "TeamDeathmatch";
            default: return "Random";
        }
    }
    // Exact names only: a text from another client or from title data that names no mode is none.
    static std::optional<GameMode> ParseGameMode(std::string_view name) {
        if (name == "Random") return GameMode::Random;
        if (name == "FreeKilling") return GameMode::FreeKilling;
        if (name == "TeamDeathmatch") return GameMode::TeamDeathmatch;
        return std::nullopt;
    }
    static const char* StatusName(Status s) {
        switch (s) {
            case Status::Started: return "Started";
            case Status::Over: return "Over";
            default: return "Ready";
        }
    }
};

}  // namespace game
