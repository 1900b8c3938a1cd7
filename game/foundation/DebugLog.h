#pragma once
// A line to the engine log, as it is (the offer wall logs through it).
#include <string_view>

namespace game {

struct DebugLog {
    static void Log(std::string_view log);
};

}  // namespace game
