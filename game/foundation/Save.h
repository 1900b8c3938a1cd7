#pragma once
// The local preferences of the current world, written to storage at once on every set.
#include <string>

namespace game {

class Save {
public:
    static void SetInt(const std::string& id, int value);
    static int GetInt(const std::string& id, int defaultValue = 0);
    static void SetString(const std::string& id, const std::string& value);
    static std::string GetString(const std::string& id, const std::string& defaultValue = "");
    // Erases every preference; storage follows at the next save.
    static void DeleteAll();
};

}  // namespace game
