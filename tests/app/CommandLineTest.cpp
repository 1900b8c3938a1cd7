/*
 * Checks the game's command line by feeding argument lists to app::ParseCommandLine and comparing
 * the fields or the exact error text it returns. Parse stands in for main and supplies the program
 * name and a fixed default data folder. The server tests also call ParseServerAddress directly,
 * because CommandLine keeps the address as plain text.
 */
#include "app/CommandLine.h"
#include "platform/net/ServerAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a program name in front, as in a real argv, so the tests list just the flags.
app::CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vexmora");
    return app::ParseCommandLine(int(args.size()), args.data(), "/home/p/.local/share/vexmora");
}

TEST(CommandLine, ReadsEveryFlag) {
    app::CommandLine c = Parse({"--headless", "--frames", "60", "--screenshot", "s.png", "--data-dir", "d", "--backend-db", "b.sqlite"});
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.frames, 60);
    EXPECT_EQ(c.screenshot, "s.png");
    EXPECT_EQ(c.dataDir, "d");
    EXPECT_EQ(c.backendDb, "b.sqlite");
    EXPECT_FALSE(c.help);

    // With no arguments, frames is -1, which stays distinct from any accepted count, and the data
    // folder is the default that Parse passed in.
    app::CommandLine none = Parse({});
    EXPECT_EQ(none.frames, -1);
    EXPECT_EQ(none.dataDir, "/home/p/.local/share/vexmora");
    EXPECT_TRUE(Parse({"--help"}).help);
}

// Separates a missing value from a bad one. "--headless" after "--frames" is taken as the next
// flag, so no value is quoted, whereas "-3" is quoted as a wrong number. An empty folder name
// counts as missing, and a number too large to hold is refused, not cut down.
TEST(CommandLine, AFlagMissingItsValueSaysSo) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    for (const Case& c : {
             Case{{"--frames"}, "--frames needs a whole number of frames"},
             Case{{"--frames", "--headless"}, "--frames needs a whole number of frames"},
             Case{{"--frames", "ten"}, "--frames needs a whole number of frames, not \"ten\""},
             Case{{"--frames", "-3"}, "--frames needs a whole number of frames, not \"-3\""},
             Case{{"--frames", "99999999999999999999999"}, "--frames needs a whole number of frames, not \"99999999999999999999999\""},
             Case{{"--data-dir"}, "--data-dir needs a folder"},
             Case{{"--data-dir", ""}, "--data-dir needs a folder"},
             Case{{"--backend-db"}, "--backend-db needs a file"},
             Case{{"--screenshot", "--headless"}, "--screenshot needs a PNG file name"},
             Case{{"--fullscreen"}, "unknown argument --fullscreen (vexmora --help lists the flags)"},
         })
        EXPECT_EQ(Parse(c.args).error, c.error) << c.args[0];
}

TEST(CommandLine, HelpExplainsEveryFlagAndHowToQuit) {
    const std::string help = app::HelpText();
    for (const char* flag : {"--headless", "--frames N", "--screenshot FILE", "--data-dir DIR", "--backend-db FILE", "--help",
                             "VEXMORA_BACKEND_DB", "close the window to quit", "Ctrl+C"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace

namespace {

TEST(CommandLine, ServerTakesAHostAndAnOptionalPort) {
    EXPECT_EQ(Parse({"--server", "10.1.2.3:7000"}).server, "10.1.2.3:7000");
    EXPECT_EQ(Parse({}).server, "");
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool tls;
    };
    // Without a port the result is 7750, the brackets around an IPv6 host are removed, and https
    // turns tls on.
    for (const Case& c : {Case{"play.example", "play.example", 7750, false}, Case{"127.0.0.1:9000", "127.0.0.1", 9000, false},
                          Case{"[::1]:8000", "::1", 8000, false}, Case{"https://play.example", "play.example", 7750, true}}) {
        platform::net::ServerAddress a;
        std::string why;
        ASSERT_TRUE(platform::net::ParseServerAddress(c.text, a, why)) << c.text << ": " << why;
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.tls, c.tls);
    }
    for (const char* bad : {"host:", "host:0", "host:70000", "host:12ab", ":7750", "ftp://host", "[::1"}) {
        app::CommandLine c = Parse({"--server", bad});
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the reason after it open.
        EXPECT_EQ(c.error.rfind("--server: ", 0), 0u) << bad << " gave \"" << c.error << "\"";
    }
    EXPECT_EQ(Parse({"--server"}).error, "--server needs a server address HOST[:PORT]");
    EXPECT_NE(app::HelpText().find("--server HOST[:PORT]"), std::string::npos);
}

}  // namespace
