// The game's folders have one order: a folder's files include only their own folder and the
// folders below it. A higher folder reaches into a lower one directly; a lower one reaches a
// higher one only through the seams and events the higher one's Install fills.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

// Lowest first. The files directly in game/ (Game.h/.cpp, the start-up) stand above them all.
const std::vector<std::string> kFolderOrder = {"foundation", "backend", "economy",  "rewards", "weapons",
                                               "character",  "liveops", "battle",   "training", "zombie",
                                               "rooms",      "shop",    "menu"};

int Rank(const std::string& folder) {
    for (size_t i = 0; i < kFolderOrder.size(); ++i)
        if (kFolderOrder[i] == folder) return int(i);
    return -1;
}

fs::path GameDir() { return fs::path(engine::DefaultContentDir()).parent_path() / "game"; }

// Every "a/File -> b" where a file of folder a includes a file of a higher folder b, or the start-up.
std::vector<std::string> UpwardIncludes() {
    const std::regex include(R"re(^\s*#\s*include\s*"game/([^"]+)")re");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(GameDir())) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), GameDir());
        if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // the start-up
        const std::string folder = rel.begin()->string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1].str();
            auto slash = target.find('/');
            const std::string to = slash == std::string::npos ? "" : target.substr(0, slash);
            const std::string edge = rel.generic_string() + " -> " + (to.empty() ? target : to);
            if (to.empty() || Rank(to) > Rank(folder)) {
                found.push_back(edge);
            }
        }
    }
    return found;
}

}  // namespace

TEST(FolderOrder, EveryGameFolderHasARankAndNoFolderIncludesAHigherOne) {
    ASSERT_TRUE(fs::is_directory(GameDir())) << GameDir();
    for (const auto& entry : fs::directory_iterator(GameDir())) {
        if (!entry.is_directory()) continue;
        EXPECT_GE(Rank(entry.path().filename().string()), 0) << entry.path();
    }
    EXPECT_EQ(UpwardIncludes(), std::vector<std::string>{});
}
