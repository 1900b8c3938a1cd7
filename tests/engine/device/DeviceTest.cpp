// Device: the identifier survives restarts, links are only handed on when they are web links,
// screen captures are PNG files of the screen's size inside the data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// The first world ends with its block, so the second can know the identifier only from the shared
// data folder. The third world has no folder and must make its own.
TEST(Device, IdentifierIsMadeOnceAndKept) {
    vtest::TempDir dir;
    std::string first;
    {
        vtest::TestWorld tw(vtest::DefaultOptions("a", dir.Path()));
        first = tw->Service<Device>().UniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(tw->Service<Device>().UniqueIdentifier(), first);
    }
    vtest::TestWorld again(vtest::DefaultOptions("b", dir.Path()));
    EXPECT_EQ(again->Service<Device>().UniqueIdentifier(), first);
    vtest::TestWorld other(vtest::DefaultOptions("c", ""));
    EXPECT_NE(other->Service<Device>().UniqueIdentifier(), first);
    EXPECT_FALSE(again->Service<Device>().applicationVersion.empty());
}

TEST(Device, OnlyWebLinksReachTheOpener) {
    vtest::TestWorld tw;
    Device& d = tw->Service<Device>();
    std::vector<std::string> handed;
    d.opener = [&](const std::string& url) { handed.push_back(url); };
    // Only http and https pass, in upper or lower case. The others fail for another scheme, a
    // space, a leading dash or a missing host.
    for (const char* url : {"https://play.example.com/store?id=1", "HTTP://example.com", "market://details?id=x",
                            "https://example.com/a b", "file:///etc/passwd", "-https://x", "https://"})
        d.OpenURL(url);
    EXPECT_EQ(handed, (std::vector<std::string>{"https://play.example.com/store?id=1", "HTTP://example.com"}));
    // Refused links are recorded as well, so this list shows what was asked for and not what was
    // opened.
    EXPECT_EQ(d.OpenedUrls().size(), 7u);
}

TEST(Device, ScreenCaptureWritesAPngOfTheScreenSize) {
    vtest::TempDir dir;
    vtest::TestWorld tw(vtest::DefaultOptions("a", dir.Path()));
    tw->Service<engine::Screen>() = engine::Screen{64, 32, 160};
    Device& d = tw->Service<Device>();
    ASSERT_TRUE(d.CaptureScreenshot("shots/capture.png"));
    std::ifstream in(dir.File("shots/capture.png"), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    // A PNG begins with an 8 byte signature and a 25 byte header chunk, 33 bytes in all. The width
    // starts at 8 + 4 + 4 = 16, after the chunk's length and type, and the height at 20.
    ASSERT_GT(data.size(), 33u);
    EXPECT_EQ(data.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        // PNG numbers are big endian. Going through uint8_t keeps bytes above 127 from becoming
        // negative before the shift.
        return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 | uint32_t(uint8_t(data[at + 2])) << 8 |
               uint32_t(uint8_t(data[at + 3]));
    };
    EXPECT_EQ(be32(16), 64u);
    EXPECT_EQ(be32(20), 32u);
    // Paths that climb out of the data folder or are absolute are refused with false.
    EXPECT_FALSE(d.CaptureScreenshot("../outside.png"));
    EXPECT_FALSE(d.CaptureScreenshot("/tmp/abs.png"));
}

}  // namespace
