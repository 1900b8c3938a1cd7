/*
 * Feeds the notice dialog fixed web answers and checks which of its parts show: the text, the
 * picture and the loading alert. A notice is three strings: the text, the picture's address and
 * the address a click on the picture opens. The first test calls the component directly and reads
 * its flags; the second shows the dialog by name and reads the real widgets.
 */
#include <gtest/gtest.h>

#include "engine/web/WebClient.h"
#include "game/backend/NoticeDialog.h"
#include "game/backend/UILoginController.h"
#include "game/foundation/DialogController.h"
#include "game/Game.h"
#include "game/foundation/Master.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

using namespace game;

// One dialog object serves all the notices, so each OnShowDialog must also clear what the one
// before it left.
TEST(NoticeDialog, TextImageAndTheirFailures) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    auto& web = tw->Service<engine::web::WebClient>();
    // The length 12 is passed explicitly: 8 bytes of PNG signature and 4 dots as filler.
    web.RouteFixed("https://img.example/ok.png", {200, std::string("\x89PNG\r\n\x1a\n....", 12), ""});
    web.RouteFixed("https://img.example/err.png", {404, "<html>not found</html>", "HTTP 404"});
    // The status 200 alone is no proof of a picture; this body must count as a failure.
    web.RouteFixed("https://img.example/html.png", {200, "<html>moved</html>", ""});
    std::vector<std::string> opened;
    // Records the address instead of opening it.
    Master::S().openUrl = [&](const std::string& url) { opened.push_back(url); };
    auto* d = tw->CreateObject("NoticeDialog")->AddComponent<NoticeDialog>();

    d->OnShowDialog({"Hello", "", "https://news.example"});
    tw.Step(3);
    EXPECT_TRUE(d->contentShown);
    EXPECT_FALSE(d->imageShown);
    EXPECT_FALSE(d->loadingAlertShown);
    // An empty picture address sends no request.
    EXPECT_EQ(web.PendingCount(), 0u);

    // A text of spaces only counts as no text.
    d->OnShowDialog({"  ", "https://img.example/ok.png", "https://news.example"});
    EXPECT_TRUE(d->loadingAlertShown);
    tw.Step(3);
    EXPECT_FALSE(d->contentShown);
    EXPECT_TRUE(d->imageShown);
    EXPECT_FALSE(d->loadingAlertShown);
    d->ImageClick();
    EXPECT_EQ(opened, std::vector<std::string>{"https://news.example"});

    for (const char* bad : {"https://img.example/err.png", "https://img.example/html.png"}) {
        // A failed picture must not take the text down with it.
        d->OnShowDialog({"Text", bad, "javascript:alert(1)"});
        tw.Step(3);
        EXPECT_FALSE(d->imageShown) << bad;
        EXPECT_FALSE(d->loadingAlertShown) << bad;
        EXPECT_TRUE(d->contentShown) << bad;
    }
    d->ImageClick();
    // Still the one address from the good notice.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(NoticeDialog, ShownByNameItsWidgetsFollowTheNotice) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    // Registers the dialog under the name that Show looks up.
    game::Game::Install(tw.W());
    auto& web = tw->Service<engine::web::WebClient>();
    web.RouteFixed("https://img.example/ok.png", {200, std::string("\x89PNG\r\n\x1a\n....", 12), ""});
    ASSERT_TRUE(DialogController::Show("NoticeDialog", {"Double gold this weekend", "https://img.example/ok.png", ""}));
    tw.StepSeconds(0.5f);
    vtest::Ui ui(tw);
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"NoticeDialog"});
    EXPECT_EQ(ui.ReadText("NoticeDialog/Main/Content"), "Double gold this weekend");
    EXPECT_TRUE(ui.Find("NoticeDialog/Main/Image")->ActiveSelf());
    EXPECT_FALSE(ui.Find("NoticeDialog/Main/LoadingAlert")->ActiveSelf());
    // Shown again while open, the empty notice must hide the earlier text and picture.
    ASSERT_TRUE(DialogController::Show("NoticeDialog", {"", "", ""}));
    tw.Step();
    EXPECT_FALSE(ui.Find("NoticeDialog/Main/Content")->ActiveSelf());
    EXPECT_FALSE(ui.Find("NoticeDialog/Main/Image")->ActiveSelf());
    ASSERT_TRUE(ui.PressButton("NoticeDialog/Main/CloseButton"));
    tw.StepSeconds(0.5f);
    EXPECT_TRUE(ui.ShowingDialogs().empty());
}
