/*
 * Drives the social SDK in a stepped test world and checks its answers to init, login, graph
 * queries, uploads and share dialogs. Calls return before they answer, so the helpers store the
 * callback's result and step the world until it is there. Profiles, issued tokens and shared items
 * live in a network object, which the tests read directly to see the service's side and which
 * several worlds can share. A scripted outcome replaces the normal result of the next call of that
 * name. Apart from the uninitialised case, a test must init before it logs in, and log in before
 * it asks about the current user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/social/SocialSdk.h"
#include "support/Harness.h"

using namespace platform::social;
using platform::sandbox::Outcome;

namespace {

// Member order matters: the directory is built before the world that reads it, and destroyed after
// it.
struct SocialWorld {
    vtest::TempDir content;
    vtest::TestWorld tw;
    explicit SocialWorld(const std::string& settings = "") : tw(Options(content.Path(), settings)) {}
    // Static because it runs in the constructor's initialiser list, before the world exists. Empty
    // settings write no file, which leaves the built-in user in place.
    static engine::WorldOptions Options(const std::string& dir, const std::string& settings) {
        if (!settings.empty()) {
            std::filesystem::create_directories(std::filesystem::path(dir) / "sandbox");
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the world is created.
            std::ofstream(std::filesystem::path(dir) / "sandbox/social.json") << settings;
        }
        auto o = vtest::DefaultOptions("social");
        o.contentDir = dir;
        return o;
    }
    SocialSdk& Sdk() { return tw->Service<SocialSdk>(); }
    // Waits for the callback, not for success, so a test that cares must check IsInitialized
    // itself. A timeout inside the ASSERT leaves only this helper, and the test goes on.
    void InitNow() {
        bool done = false;
        Sdk().Init([&] { done = true; });
        ASSERT_TRUE(tw.RunUntil([&] { return done; }, 10));
    }
    // Uses EXPECT because ASSERT can not be used in a function that returns a value. On a timeout
    // the test is marked failed and an empty result comes back, with no token and no error text.
    LoginResult LogIn() {
        std::optional<LoginResult> r;
        Sdk().LogInWithReadPermissions({"public_profile", "email", "user_friends"}, [&](const LoginResult& x) { r = x; });
        EXPECT_TRUE(tw.RunUntil([&] { return r.has_value(); }, 10));
        return r.value_or(LoginResult{});
    }
    // The caller passes a lambda that receives the callback and places it in whichever SDK method
    // it wants, so one wait loop serves graph calls and dialogs alike.
    template <class Call>
    GraphResult Run(Call call) {
        std::optional<GraphResult> r;
        call([&](const GraphResult& x) { r = x; });
        EXPECT_TRUE(tw.RunUntil([&] { return r.has_value(); }, 10));
        return r.value_or(GraphResult{});
    }
};

// The loginAs id selects who logs in, here 2001. Its friends are ids of the other two entries, so
// their names come from those entries, and the likes belong to 2001 alone.
const char* kSettings = R"({
  "appId": "987654321",
  "loginAs": "2001",
  "users": [
    {"id": "2001", "name": "Linh", "email": "linh@example.invalid", "location": {"id": "108", "name": "Hanoi"},
     "birthday": "01/02/2000", "friends": ["2002", "2003"], "likes": ["PAGE_A", "PAGE_B"]},
    {"id": "2002", "name": "Minh"},
    {"id": "2003", "name": "An"}
  ]})";

}  // namespace

TEST(SocialSdk, InitLoginAndTheBackendsTokenCheck) {
    SocialWorld sw(kSettings);
    bool initCalled = false;
    sw.Sdk().Init([&] { initCalled = true; });
    EXPECT_FALSE(initCalled) << "never inside the call";
    sw.tw.Step(2);
    ASSERT_TRUE(initCalled);
    EXPECT_TRUE(sw.Sdk().IsInitialized());
    sw.Sdk().ActivateApp();
    EXPECT_EQ(sw.Sdk().ActivationCount(), 1);
    EXPECT_EQ(sw.Sdk().AppId(), "987654321");
    EXPECT_FALSE(sw.Sdk().IsLoggedIn());

    LoginResult r = sw.LogIn();
    ASSERT_TRUE(r.accessToken);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.accessToken->userId, "2001");
    EXPECT_TRUE(sw.Sdk().IsLoggedIn());
    // The SDK keeps the very token it handed to the callback.
    EXPECT_EQ(sw.Sdk().CurrentAccessToken()->tokenString, r.accessToken->tokenString);

    // This asks the network, as a backend would, and yields the profile behind the token. Unknown
    // and empty strings give no identity.
    auto id = sw.Sdk().Network()->VerifyAccessToken(r.accessToken->tokenString);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->userId, "2001");
    EXPECT_EQ(id->name, "Linh");
    EXPECT_EQ(id->appId, "987654321");
    EXPECT_FALSE(sw.Sdk().Network()->VerifyAccessToken("EAAmadeup"));
    EXPECT_FALSE(sw.Sdk().Network()->VerifyAccessToken(""));

    sw.Sdk().LogOut();
    EXPECT_FALSE(sw.Sdk().IsLoggedIn());
    // Logging out also ends the token on the network, so a copy kept elsewhere stops working.
    EXPECT_FALSE(sw.Sdk().Network()->VerifyAccessToken(r.accessToken->tokenString));
}

TEST(SocialSdk, LoginDialogCoversTheGameThenAnswers) {
    SocialWorld sw;
    std::vector<std::string> seen;
    // The second callback receives false when the dialog covers the game and true when the game is
    // visible again.
    sw.Sdk().Init([] {}, [&](bool shown) { seen.push_back(shown ? "shown" : "hidden"); });
    sw.tw.Step(2);
    sw.Sdk().LogInWithReadPermissions({"public_profile"}, [&](const LoginResult&) { seen.push_back("answer"); });
    sw.tw.Step();
    EXPECT_EQ(seen, std::vector<std::string>{"hidden"}) << "a frame passes while the dialog is up";
    sw.tw.Step();
    // The first step hides the game; the second shows it again and then answers, in that order.
    // Code in the login callback can thus count on the game being visible.
    EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "shown", "answer"}));
}

TEST(SocialSdk, LoginCancelFailAndUninitialised) {
    SocialWorld sw;
    // Nothing has called Init yet. The login still answers through its callback, with an error, so
    // callers are not left waiting.
    LoginResult early = sw.LogIn();
    EXPECT_EQ(early.error, "The SDK is not initialised");
    EXPECT_FALSE(early.accessToken);

    // A scripted outcome serves one call: the first InitNow fails, and the next one succeeds with
    // nothing scripted.
    sw.Sdk().Script().Next("Init", Outcome::Failed("no network"));
    sw.InitNow();
    EXPECT_FALSE(sw.Sdk().IsInitialized()) << "a failed init still calls back, reporting not initialised";
    sw.InitNow();
    ASSERT_TRUE(sw.Sdk().IsInitialized());

    sw.Sdk().Script().Next("LogIn", Outcome::Cancelled());
    LoginResult c = sw.LogIn();
    EXPECT_TRUE(c.cancelled);
    EXPECT_FALSE(c.accessToken);
    EXPECT_FALSE(sw.Sdk().IsLoggedIn());

    sw.Sdk().Script().Next("LogIn", Outcome::Failed("Connection failure"));
    LoginResult f = sw.LogIn();
    EXPECT_EQ(f.error, "Connection failure");
    EXPECT_FALSE(sw.Sdk().IsLoggedIn());

    bool answered = false;
    // A dropped call gives no answer at all. It is made directly because the LogIn helper would
    // wait for an answer and fail the test.
    sw.Sdk().Script().Next("LogIn", Outcome::Dropped());
    sw.Sdk().LogInWithReadPermissions({"email"}, [&](const LoginResult&) { answered = true; });
    sw.tw.Step(30);
    EXPECT_FALSE(answered);
}

TEST(SocialSdk, GraphQueriesComeFromTheSandboxProfiles) {
    SocialWorld sw(kSettings);
    sw.InitNow();
    // Init alone is not enough for a query about the current user. The refusal arrives as an error
    // in the result, like other graph failures.
    GraphResult before = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/me?fields=id,name", cb); });
    EXPECT_EQ(before.error, "An active access token must be used to query information about the current user.");
    sw.LogIn();

    GraphResult me = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/me?fields=id,name,email,location", cb); });
    EXPECT_EQ(me.error, "");
    // Comparing the dumped text also fixes the key order, which here follows the order of the
    // requested fields.
    EXPECT_EQ(me.resultDictionary.dump(),
              R"({"id":"2001","name":"Linh","email":"linh@example.invalid","location":{"id":"108","name":"Hanoi"}})");
    EXPECT_EQ(me.rawResult, me.resultDictionary.dump());

    // The page id at the end of the path filters the likes: PAGE_B, which is liked, gives one
    // entry, and PAGE_Z gives an empty list without an error.
    GraphResult likes = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/me/likes/PAGE_B", cb); });
    EXPECT_EQ(likes.resultDictionary.dump(), R"({"data":[{"id":"PAGE_B"}]})");
    GraphResult noLike = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/me/likes/PAGE_Z", cb); });
    EXPECT_EQ(noLike.resultDictionary.dump(), R"({"data":[]})");
    // The path works without its leading slash too. The count of 2 is the length of the friends
    // list, and the first entry is 2002, named Minh.
    GraphResult friends = sw.Run([&](auto cb) { sw.Sdk().GraphGet("me/friends", cb); });
    EXPECT_EQ(friends.resultDictionary["summary"]["total_count"], 2);
    EXPECT_EQ(friends.resultDictionary["data"][0]["name"], "Minh");

    GraphResult bad = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/9999", cb); });
    EXPECT_EQ(bad.error, "Unsupported get request. Object with ID '9999' does not exist.");
    sw.Sdk().Script().Next("GraphGet", Outcome::Cancelled());
    GraphResult cancelled = sw.Run([&](auto cb) { sw.Sdk().GraphGet("/me", cb); });
    EXPECT_TRUE(cancelled.cancelled);
}

TEST(SocialSdk, PhotoUploadTakesTheImageForm) {
    SocialWorld sw(kSettings);
    sw.InitNow();
    sw.LogIn();
    engine::web::WebForm form;
    // The hex escape ends at P, which is not a hex digit, so the data is four bytes, matching the
    // length given.
    form.AddBinaryData("image", std::string("\x89PNG", 4), "InteractiveConsole.png");
    form.AddField("name", "Victory!");
    GraphResult up = sw.Run([&](auto cb) { sw.Sdk().GraphPost("me/photos", form, cb); });
    ASSERT_EQ(up.error, "");
    EXPECT_FALSE(up.resultDictionary["id"].get<std::string>().empty());
    auto items = sw.Sdk().Network()->Shared();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, "photo");
    EXPECT_EQ(items[0].fields["name"], "Victory!");
    // The upload's file name is recorded beside the form's own fields, under a key the form did
    // not set.
    EXPECT_EQ(items[0].fields["fileName"], "InteractiveConsole.png");

    // A form with text fields but no binary part is refused.
    engine::web::WebForm noImage;
    noImage.AddField("name", "x");
    EXPECT_EQ(sw.Run([&](auto cb) { sw.Sdk().GraphPost("me/photos", noImage, cb); }).error, "(#324) Requires upload file");
}

TEST(SocialSdk, SharesRequestsAndInvites) {
    SocialWorld sw(kSettings);
    sw.InitNow();
    sw.LogIn();
    GraphResult link = sw.Run([&](auto cb) { sw.Sdk().ShareLink("https://deep.link", "T", "D", "https://img", cb); });
    EXPECT_EQ(link.error, "");
    EXPECT_FALSE(link.postId.empty());
    // With this off, a completed share reports an empty post id and still no error, so callers
    // must not take an empty id for a failure.
    sw.Sdk().sharesReturnPostId = false;
    GraphResult feed = sw.Run([&](auto cb) {
        sw.Sdk().FeedShare("", "https://install", "Vexmora", "Enjoy Exciting Online Battles!",
                           "Enjoy Exciting Online Battles!", "https://banner", "https://banner", cb);
    });
    EXPECT_EQ(feed.error, "");
    EXPECT_EQ(feed.postId, "");
    GraphResult req = sw.Run([&](auto cb) { sw.Sdk().AppRequest("Come play", {}, {}, {"2003"}, std::nullopt, "", "", cb); });
    // No recipients were named, so the request goes to the user's friends less the excluded ones:
    // 2002 and 2003 without 2003 leaves 2002.
    EXPECT_EQ(req.to, std::vector<std::string>{"2002"});
    EXPECT_FALSE(req.requestId.empty());
    GraphResult invite = sw.Run([&](auto cb) { sw.Sdk().AppInvite("https://app.link", "https://preview", cb); });
    EXPECT_EQ(invite.resultDictionary["didComplete"], true);

    auto items = sw.Sdk().Network()->Shared();
    // Items are kept in call order: link, feed, request, invite. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].fields["contentURL"], "https://deep.link");
    EXPECT_EQ(items[1].fields["linkCaption"], "Enjoy Exciting Online Battles!");
    EXPECT_EQ(items[2].fields["message"], "Come play");
    EXPECT_EQ(items[3].kind, "appinvite");

    // Every dialog can be cancelled or fail.
    for (std::string op : {"ShareLink", "FeedShare", "AppRequest", "AppInvite"}) {
        // The operation's name picks both the method called here and the scripted outcome below,
        // so the two must match.
        auto call = [&](auto cb) {
            if (op == "ShareLink") sw.Sdk().ShareLink("", "", "", "", cb);
            else if (op == "FeedShare") sw.Sdk().FeedShare("", "", "", "", "", "", "", cb);
            else if (op == "AppRequest") sw.Sdk().AppRequest("m", {}, {}, {}, std::nullopt, "", "", cb);
            else sw.Sdk().AppInvite("", "", cb);
        };
        sw.Sdk().Script().Next(op, Outcome::Cancelled());
        EXPECT_TRUE(sw.Run(call).cancelled) << op;
        sw.Sdk().Script().Next(op, Outcome::Failed("Dialog error"));
        EXPECT_EQ(sw.Run(call).error, "Dialog error") << op;
    }
    EXPECT_EQ(sw.Sdk().Network()->Shared().size(), 4u) << "nothing recorded for cancelled or failed dialogs";
}

TEST(SocialSdk, OneNetworkServesSeveralWorlds) {
    auto network = std::make_shared<SocialNetwork>();
    network->AddUser({{"id", "3001"}, {"name", "Second"}});
    SocialWorld a, b;
    // Both worlds switch to the shared network before they init. No settings file exists, so the
    // first login uses the network's default user.
    a.Sdk().UseNetwork(network);
    b.Sdk().UseNetwork(network);
    a.InitNow();
    b.InitNow();
    LoginResult ra = a.LogIn();
    // Changing the login user affects later logins only. The token already given to the first
    // world still names its own user.
    network->SetLoginUser("3001");
    LoginResult rb = b.LogIn();
    EXPECT_EQ(network->VerifyAccessToken(ra.accessToken->tokenString)->name, "Sandbox Player");
    EXPECT_EQ(network->VerifyAccessToken(rb.accessToken->tokenString)->name, "Second");
}

TEST(SocialSdk, MalformedSettingsFileIsReportedAndTheBuiltInUserServes) {
    // The broken text is not empty, so it is written to disk and the SDK has to cope with it.
    SocialWorld sw("{not json");
    sw.InitNow();
    LoginResult r = sw.LogIn();
    ASSERT_TRUE(r.accessToken);
    EXPECT_TRUE(sw.tw.Log().HasPart("is not a JSON object; the built-in user is used"));
}
