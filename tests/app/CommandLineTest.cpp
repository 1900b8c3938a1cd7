#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

    app::CommandLine none = Parse({});
    EXPECT_EQ(none.frames, -1);
    EXPECT_EQ(none.dataDir, "/home/p/.local/share/vexmora");
    EXPECT_TRUE(Parse({"--help"}).help);
}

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
