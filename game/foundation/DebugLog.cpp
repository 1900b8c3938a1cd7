/*
 * Hands the text unchanged to the engine's info log.
 */
#include "game/foundation/DebugLog.h"

#include "engine/Log.h"

namespace game {

void DebugLog::Log(std::string_view log) { engine::LogInfo(log); }

}  // namespace game
