/*
 * Picks the database path by precedence; an environment variable set to empty text counts as
 * unset, and only the fallback uses the data folder.
 */
#include "platform/backend/BackendPaths.h"

#include <cstdlib>
#include <filesystem>

namespace platform::backend {

std::string ResolveDatabasePath(const std::string& flagValue, const std::string& dataDir) {
    if (!flagValue.empty()) return flagValue;
    if (const char* env = std::getenv(kDatabasePathSetting); env && *env) return env;
    return (std::filesystem::path(dataDir) / kDatabaseFileName).string();
}

}  // namespace platform::backend
