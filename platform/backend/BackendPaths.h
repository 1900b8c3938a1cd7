#pragma once
// Where the embedded backend keeps its database.
#include <string>

namespace platform::backend {

inline constexpr const char* kDatabaseFileName = "backend.sqlite";
// The setting that moves the database elsewhere (an environment variable).
inline constexpr const char* kDatabasePathSetting = "VEXMORA_BACKEND_DB";
// The command-line flag that does the same; it wins over the setting.
inline constexpr const char* kDatabasePathFlag = "--backend-db";

// `flagValue` when given, else the setting when set, else <dataDir>/backend.sqlite.
std::string ResolveDatabasePath(const std::string& flagValue, const std::string& dataDir);

}  // namespace platform::backend
