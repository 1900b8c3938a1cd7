#pragma once
// The program's flags: read once in main(), explained by --help.
#include <string>

namespace app {

struct CommandLine {
    long frames = -1;  // -1: until the window closes
    std::string dataDir;
    std::string backendDb;
    std::string screenshot;
    std::string server;  // HOST[:PORT]: the backend and rooms on that server; empty: embedded
    bool headless = false;
    bool help = false;
    std::string error;  // not empty: the command line is wrong, and this says how
};

// Reads argv[1..argc); `dataDir` starts as `defaultDataDir`.
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& defaultDataDir);

// What --help prints: every flag and what it does.
std::string HelpText();

}  // namespace app
