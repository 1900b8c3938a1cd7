/*
 * Turns the command-line arguments into a CommandLine record and supplies the text for --help.
 * ParseCommandLine walks the arguments once, left to right, and reports trouble through the
 * record's error field instead of printing or exiting. Acting on help, headless and the rest is
 * left to the caller. HelpText is written by hand, so a flag added to the parser needs its own
 * lines there.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "platform/backend/BackendPaths.h"
#include "platform/net/ServerAddress.h"

namespace app {

// Stops at the first error. Fields read before it keep their values, so check error before using
// anything else. A flag given twice keeps its last value.
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& defaultDataDir) {
    CommandLine c;
    c.dataDir = defaultDataDir;
    const std::string dbFlag = platform::backend::kDatabasePathFlag;
    for (int i = 1; i < argc && c.error.empty(); ++i) {
        const std::string a = argv[i];
        // A flag that takes a value: the next argument, which must be there and not be a flag.
        auto value = [&](std::string& out, const char* what) {
            // "--data-dir --headless" is therefore an error, not a folder called --headless. A
            // single dash passes: "--frames -5" gets through here and is refused later as
            // negative.
            if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
                c.error = a + " needs " + what;
                return false;
            }
            // Moves the loop's own index, so the value is not read again as a flag.
            out = argv[++i];
            if (out.empty()) c.error = a + " needs " + what;
            return c.error.empty();
        };
        if (a == "--frames") {
            std::string n;
            if (!value(n, "a whole number of frames")) break;
            char* end = nullptr;
            errno = 0;
            // "12x" leaves end at the x and is refused; "0" is accepted. strtol reports overflow
            // only through errno, hence the reset before the call.
            long v = std::strtol(n.c_str(), &end, 10);
            if (!end || *end || v < 0 || errno == ERANGE) c.error = "--frames needs a whole number of frames, not \"" + n + "\"";
            else c.frames = v;
        } else if (a == "--data-dir") {
            value(c.dataDir, "a folder");
        } else if (a == dbFlag) {
            value(c.backendDb, "a file");
        } else if (a == "--server") {
            if (!value(c.server, "a server address HOST[:PORT]")) break;
            // Parsed just to check it now: c.server keeps the text, and StartGame parses it again.
            platform::net::ServerAddress address;
            std::string why;
            if (!platform::net::ParseServerAddress(c.server, address, why)) c.error = "--server: " + why;
        } else if (a == "--screenshot") {
            value(c.screenshot, "a PNG file name");
        } else if (a == "--headless") {
            c.headless = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else {
            c.error = "unknown argument " + a + " (vexmora --help lists the flags)";
        }
    }
    return c;
}

// The setting's name comes from its constant, but --backend-db is spelled out here while the
// parser compares with kDatabasePathFlag, so the two must be kept equal.
std::string HelpText() {
    return std::string(
               "usage: vexmora [--headless] [--frames N] [--screenshot FILE.png] [--data-dir DIR] [--backend-db FILE]\n"
               "               [--server HOST[:PORT]]\n"
               "  --headless         run without a window or sound (with --screenshot, drawn offscreen)\n"
               "  --frames N         stop after N frames (30 a second in a window); without it the game runs\n"
               "                     until its window is closed, or, headless, until it is interrupted (Ctrl+C)\n"
               "  --screenshot FILE  write a PNG of the picture after the last frame\n"
               "  --data-dir DIR     where preferences, the log (vexmora.log) and the local backend database go\n"
               "                     (default $XDG_DATA_HOME/vexmora, else ~/.local/share/vexmora)\n"
               "  --backend-db FILE  the local backend database file (default DIR/backend.sqlite; the setting\n"
               "                     ") +
           platform::backend::kDatabasePathSetting +
           " does the same, this flag wins)\n"
           "  --server HOST[:PORT]  play through a vexmora-server (port 7750 unless given; https://HOST[:PORT]\n"
           "                     for the backend over TLS): accounts, data and rooms live there, not in DIR\n"
           "  --help             this text\n"
           "In the window: the mouse is the first finger (Ctrl for a second), the wheel scrolls, W A S D move,\n"
           "the arrow keys aim and fire, Escape is back; close the window to quit.\n";
}

}  // namespace app
