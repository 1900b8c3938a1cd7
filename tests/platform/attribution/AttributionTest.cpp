/*
 * Checks that tracked events can be queried in memory and, when the world has a data folder, are
 * also appended to a file as one JSON object per line. Without a folder tracking still works and
 * logs no error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/attribution/Attribution.h"
#include "support/Harness.h"

using platform::attribution::Attribution;

TEST(Attribution, EventsAreKeptAndAppendedAsJsonLines) {
    // Declared outside both blocks so that the folder outlives the first world and the second
    // finds its file.
    vtest::TempDir data;
    {
        vtest::TestWorld tw(vtest::DefaultOptions("attr", data.Path()));
        auto& a = tw->Service<Attribution>();
        a.TrackEvent("af_login");
        a.TrackEvent("af_purchase", {{"af_currency", "USD"}, {"af_revenue", "0.99"}, {"af_quantity", "100"},
                                     {"af_content_type", "Redurivezid"}});
        a.TrackEvent("af_ad_view");
        EXPECT_EQ(a.Events().size(), 3u);
        EXPECT_EQ(a.Count("af_login"), 1);
        EXPECT_EQ(a.Last("af_purchase")->values.at("af_revenue"), "0.99");
        // An event that was never tracked gives null, so callers must check before reading values.
        EXPECT_EQ(a.Last("af_tutorial_completion"), nullptr);
    }
    {
        // A later run appends to the same file.
        vtest::TestWorld tw(vtest::DefaultOptions("attr", data.Path()));
        tw->Service<Attribution>().TrackEvent("af_login");
    }
    std::ifstream in(data.File("attribution.jsonl"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"event":"af_login","values":{}})");
    auto p = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(p["event"], "af_purchase");
    EXPECT_EQ(p["values"]["af_content_type"], "Redurivezid");
    // Equal events from two runs give identical lines, so a line can carry no time or run number.
    EXPECT_EQ(lines[3], lines[0]);
}

TEST(Attribution, WithoutADataFolderOnlyMemory) {
    vtest::TestWorld tw;
    auto& a = tw->Service<Attribution>();
    a.TrackEvent("af_login");
    EXPECT_EQ(a.FilePath(), "");
    EXPECT_EQ(a.Count("af_login"), 1);
    EXPECT_EQ(tw.Log().Count(engine::LogLevel::Error), 0);
}
