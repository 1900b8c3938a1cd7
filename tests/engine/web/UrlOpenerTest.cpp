/*
 * Checks that web and store addresses are accepted, handed to the handler and remembered in call
 * order, while an empty, file, script, intent or malformed address is refused.
 */
#include <gtest/gtest.h>

#include "engine/web/UrlOpener.h"
#include "support/Harness.h"

TEST(UrlOpener, OpensOnlyWebLinks) {
    vtest::TestWorld tw;
    auto& o = tw->Service<engine::web::UrlOpener>();
    std::vector<std::string> handed;
    o.SetHandler([&](const std::string& u) { handed.push_back(u); });
    EXPECT_TRUE(o.OpenURL("https://play.example/store/apps/details?id=vexmora"));
    for (std::string bad : {"", "file:///etc/passwd", "javascript:alert(1)", "intent://x", "https://a b"})
        EXPECT_FALSE(o.OpenURL(bad)) << bad;
    EXPECT_TRUE(o.OpenURL("market://details?id=vexmora"));
    EXPECT_EQ(o.Opened(), (std::vector<std::string>{"https://play.example/store/apps/details?id=vexmora",
                                                    "market://details?id=vexmora"}));
    // The handler saw exactly the remembered list, so a refused address reached neither.
    EXPECT_EQ(handed, o.Opened());
    EXPECT_TRUE(tw.Log().Has("OpenURL: https://play.example/store/apps/details?id=vexmora"));
}
