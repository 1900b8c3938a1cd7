/*
 * Drives Facebook and Google sign-in, account linking and sharing from a player's world, through
 * PlayFabManager and the two login controllers, to a sandbox backend. One social network and one
 * set of device accounts are shared by the worlds of a test and by the backend's token verifier,
 * so a token issued in a world can be checked by the service. Replies arrive while a world is
 * stepped, so tests set flags in callbacks and poll them with RunUntil. Scripted outcomes must be
 * queued before the call that consumes them.
 */
#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "game/backend/FacebookController.h"
#include "game/backend/GoogleLoginController.h"
#include "game/foundation/Master.h"
#include "platform/sandbox/SandboxTokenVerifier.h"
#include "platform/google/GoogleAccounts.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSdk.h"

namespace {

using game::FacebookController;
using game::GoogleLoginController;
using game::PlayFabManager;
using platform::sandbox::Outcome;
using vtest::TestWorld;

class SocialSignInTest : public vtest::GameFixture {
protected:
    // The network and accounts are created before Open because the verifier takes both pointers;
    // the worlds made later receive the same two objects.
    void SetUp() override {
        network = std::make_shared<platform::social::SocialNetwork>();
        accounts = std::make_shared<platform::google::GoogleAccounts>();
        vtest::BackendOptions o;
        o.content = false;
        o.verifier = std::make_shared<platform::sandbox::SandboxTokenVerifier>(network, accounts);
        Open(o);
    }

    // A world on the social network and the device's accounts, its SDK initialised.
    std::unique_ptr<TestWorld> MakeWorld(const std::string& name) {
        // The qualifier is needed: this method hides the fixture's MakeWorld, and an unqualified
        // call would recurse without end.
        auto w = GameFixture::MakeWorld(name);
        // Both services get their shared state before FacebookController is first touched, since
        // that touch starts the SDK.
        w->W().Service<platform::social::SocialSdk>().UseNetwork(network);
        w->W().Service<platform::google::GoogleSignIn>().UseAccounts(accounts);
        FacebookController::Instance();  // initialises the SDK
        // Initialisation finishes over later steps, so it is waited for here and a test can log in
        // straight away.
        w->RunUntil([] { return FacebookController::Instance()->IsInitialized(); }, 10);
        return w;
    }

    static platform::social::SocialSdk& Sdk() { return engine::CurrentWorld().Service<platform::social::SocialSdk>(); }
    static platform::google::GoogleSignIn& Plugin() {
        return engine::CurrentWorld().Service<platform::google::GoogleSignIn>();
    }

    // Runs one sign-in and reports "ok", "fail" or "none" (no answer).
    static std::string SignIn(TestWorld& w, PlayFabManager::LoginType type) {
        // The login goes through the current world's manager while w is the world being stepped,
        // so w has to be the current one or no answer arrives.
        std::string outcome = "none";
        PlayFabManager::Instance()->Login([&] { outcome = "ok"; }, [&](const std::string&) { outcome = "fail"; }, type);
        w.RunUntil([&] { return outcome != "none"; }, 30);
        // Two more steps run while outcome is still alive, so an answer that follows the first one
        // overwrites it and is the one returned.
        w.Step(2);
        return outcome;
    }

    std::shared_ptr<platform::social::SocialNetwork> network;
    std::shared_ptr<platform::google::GoogleAccounts> accounts;
};

// Looked up on each call, so it follows whichever world is in use when a test has two.
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

TEST_F(SocialSignInTest, FacebookSignInFirstAndLaterTimes) {
    auto w = MakeWorld("fb");
    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "ok");
    EXPECT_TRUE(w->Log().Has("PlayFab: Logining Facebook..."));
    EXPECT_TRUE(w->Log().Has("Facebook: User login successfull!"));
    std::string id = Gateway().playFabID;
    EXPECT_FALSE(id.empty());
    // The first sign-in creates the player; the count must still be 1 after the second, which
    // shows that the same identity leads back to the same account.
    EXPECT_EQ(service->PlayerCount(), 1u);

    // Already logged in to the network: the current token is used, no second social login.
    w->W().GetLog().Clear();
    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "ok");
    EXPECT_FALSE(w->Log().Has("Facebook: User login successfull!"));
    EXPECT_EQ(Gateway().playFabID, id);
    EXPECT_EQ(service->PlayerCount(), 1u);
}

TEST_F(SocialSignInTest, ACancelledFacebookLoginFailsWithoutABackendRequestOrDialog) {
    auto w = MakeWorld("fbc");
    bool alert = false;
    // Replacing the hook turns a dialog into a flag. A cancel has to end in the failure callback
    // and nothing else.
    game::Master::S().showConnectFailAlert = [&](const std::string&, const std::string&, std::function<void()>) {
        alert = true;
    };
    // A queued outcome serves one LogIn. The later sign-in has nothing queued and succeeds.
    Sdk().Script().Next("LogIn", Outcome::Cancelled());
    EXPECT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "fail");
    EXPECT_TRUE(w->Log().Has("Facebook: User login fail!"));
    // Without a token from the network there is nothing to send, so the attempt must end before
    // the backend is asked.
    EXPECT_EQ(Client().CountRequests("LoginWithFacebook"), 0);
    EXPECT_FALSE(alert);

    // The failed attempt's callbacks are gone: the next sign-in answers only its own.
    int earlier = 0;
    std::string why;
    Sdk().Script().Next("LogIn", Outcome::Failed("no"));
    // Both callbacks raise the same counter, so 1 means exactly one of them ran. It must still be
    // 1 after the next sign-in, whose success would otherwise reach these callbacks too.
    Gateway().LoginWithFacebook([&] { ++earlier; }, [&](const std::string& r) {
        ++earlier;
        why = r;
    });
    w->Step(5);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(why, "no") << "the network's error reaches the caller";
    EXPECT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "ok");
    EXPECT_EQ(earlier, 1);
}

TEST_F(SocialSignInTest, GoogleSignInFirstAndLaterTimesAndACancelIsAFailure) {
    auto w = MakeWorld("g");
    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Google), "ok");
    EXPECT_TRUE(w->Log().Has("PlayFab: Logining Google..."));
    std::string id = Gateway().playFabID;
    EXPECT_FALSE(id.empty());
    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Google), "ok") << "a fresh auth code for each sign-in";
    EXPECT_EQ(Gateway().playFabID, id);

    Plugin().Script().Next("SignIn", Outcome::Cancelled());
    // The two sign-ins above have already sent requests, so the cancel is measured against the
    // count so far and not against zero.
    int requests = Client().CountRequests("LoginWithGoogle");
    EXPECT_EQ(SignIn(*w, PlayFabManager::LoginType::Google), "fail");
    EXPECT_EQ(Client().CountRequests("LoginWithGoogle"), requests);
    EXPECT_EQ(GoogleLoginController::Instance()->messages.back(), "Canceled");
}

TEST_F(SocialSignInTest, LinkingSetsTheFlagsAndNeverTakesAnIdentityFromAnotherAccount) {
    auto owner = MakeWorld("owner");
    ASSERT_EQ(SignIn(*owner, PlayFabManager::LoginType::Facebook), "ok");

    auto guest = MakeWorld("guest");
    // The guest signs in without a social identity, which gives the service a second, separate
    // player to link from.
    ASSERT_EQ(SignIn(*guest, PlayFabManager::LoginType::CustomID), "ok");
    std::string linked = "none";
    Gateway().LinkAccountToFacebook([&] { linked = "ok"; }, [&](const std::string&) { linked = "fail"; });
    ASSERT_TRUE(guest->RunUntil([&] { return linked != "none"; }, 30));
    EXPECT_EQ(linked, "fail") << "that Facebook identity belongs to the first account";
    EXPECT_FALSE(Gateway().isConnectedFacebook);

    // Reset before the second link: with "fail" left in place RunUntil would return at once and
    // the old answer would be read as the new one.
    linked = "none";
    Gateway().LinkAccountToGoogle([&] { linked = "ok"; }, [&](const std::string&) { linked = "fail"; });
    ASSERT_TRUE(guest->RunUntil([&] { return linked != "none"; }, 30));
    EXPECT_EQ(linked, "ok");
    EXPECT_TRUE(Gateway().isConnectedGoogle);
    EXPECT_TRUE(guest->Log().Has("PlayFab: Linking account to Google..."));

    // A fresh sign-in forgets the flags until the account information says otherwise.
    ASSERT_EQ(SignIn(*guest, PlayFabManager::LoginType::CustomID), "ok");
    EXPECT_FALSE(Gateway().isConnectedGoogle);
    bool info = false;
    // The flags are rebuilt from what the service holds: Google was linked and comes back true,
    // Facebook was refused and stays false.
    Gateway().GetUserAccountInfo([&](const auto&) { info = true; }, nullptr);
    ASSERT_TRUE(guest->RunUntil([&] { return info; }, 30));
    EXPECT_TRUE(Gateway().isConnectedGoogle);
    EXPECT_FALSE(Gateway().isConnectedFacebook);

    // The first account still signs in with its Facebook identity.
    auto use = owner->Use();
    // With the owner in use, Gateway() answers for its world. The id is read before the new
    // sign-in so the two can be compared.
    std::string ownerId = Gateway().playFabID;
    ASSERT_EQ(SignIn(*owner, PlayFabManager::LoginType::Facebook), "ok");
    EXPECT_EQ(Gateway().playFabID, ownerId);
}

TEST_F(SocialSignInTest, SharesAnswerTheirOwnCallbacksOnce) {
    auto w = MakeWorld("share");
    auto& fb = *FacebookController::Instance();
    game::Master::Instance()->gameInfo.deepLink = "https://vexmora.example/deep";
    game::Master::Instance()->gameInfo.bannerImageLink = "https://vexmora.example/banner.png";
    fb.titleShareLink = "Vexmora";
    fb.descriptionShareLink = "Come and fight";
    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "ok");

    // Two calls of one operation before the first reply: each hears its own answer.
    int first = 0, second = 0;
    // Outcomes are consumed in call order, so the first share succeeds and the second is
    // cancelled. Both calls are made before any step; callbacks kept in one common slot would be
    // overwritten by the second call and trip ADD_FAILURE.
    Sdk().Script().Next("ShareLink", Outcome::Ok());
    Sdk().Script().Next("ShareLink", Outcome::Cancelled());
    // Empty arguments fall back to the values set above: the title and description from the
    // controller, the link from gameInfo.deepLink, as the logged line shows.
    fb.ShareLink("", "", "", "", [&] { ++first; }, [&](const std::string&) { ADD_FAILURE(); });
    fb.ShareLink("", "", "", "", [&] { ADD_FAILURE(); }, [&](const std::string&) { ++second; });
    w->Step(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(w->Log().HasPart("ShareFacebook: Title: Vexmora| Des: Come and fight | Link: https://vexmora.example/deep | AppID: "));

    fb.FeedShare();  // no callbacks: shares and reports nothing
    bool requested = false;
    fb.AppRequest([&] { requested = true; });
    w->Step(10);
    EXPECT_TRUE(requested);
    // FeedShare was given no callback, so the only evidence that it happened is the item the
    // network received.
    bool feed = false;
    for (const auto& item : network->Shared()) feed = feed || item.kind == "feed";
    EXPECT_TRUE(feed);

    bool named = false;
    // userInfo has to be filled by the time the callback runs, because the name is read right
    // after it.
    fb.GetUserInfo([&] { named = true; });
    ASSERT_TRUE(w->RunUntil([&] { return named; }, 30));
    EXPECT_EQ(fb.userInfo.Name, "Sandbox Player");
}

TEST_F(SocialSignInTest, TheScreenshotUploadAnswersEvenWhenLoggedOut) {
    auto w = MakeWorld("shot");
    auto& fb = *FacebookController::Instance();
    bool failed = false;
    // Nobody has signed in yet. The capture still finishes, as the log shows, and the failure
    // callback is the answer; a caller waiting on it would otherwise hang.
    fb.ShareScreenShot("My match", [&] { ADD_FAILURE(); }, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(w->RunUntil([&] { return failed; }, 30));
    EXPECT_TRUE(w->Log().Has("Finish Capture and upload screenshoot"));

    ASSERT_EQ(SignIn(*w, PlayFabManager::LoginType::Facebook), "ok");
    bool shared = false;
    fb.ShareScreenShot("My match", [&] { shared = true; }, [&](const std::string&) { ADD_FAILURE(); });
    ASSERT_TRUE(w->RunUntil([&] { return shared; }, 30));
    EXPECT_TRUE(w->Log().Has("Share screenshot success!"));
    // The success callback alone does not prove a post, so the network is searched for the photo
    // itself.
    bool photo = false;
    for (const auto& item : network->Shared()) photo = photo || item.kind == "photo";
    EXPECT_TRUE(photo);
}

TEST_F(SocialSignInTest, TheGameStandsStillUnderASocialScreenAndAPausedGameStaysPaused) {
    auto w = MakeWorld("pause");
    auto& time = w->W().GetTime();
    // The latency keeps the login screen open long enough for the check two steps later to find it
    // still covering the game.
    Sdk().latencySeconds = 0.5;
    bool done = false;
    FacebookController::Instance()->Login([&](const auto&) { done = true; }, nullptr);
    w->Step(2);
    EXPECT_EQ(time.timeScale, 0.0f) << "covered by the login screen";
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(time.timeScale, 1.0f);

    // The scale found before the screen opened is what must return. Setting it to 1 on close would
    // pass the first half of this test and fail here, resuming a game the player had paused.
    time.timeScale = 0;  // the player paused the game
    done = false;
    // Either answer will do, as only the end of the screen matters. It has to arrive with the time
    // scale at 0, so the reply cannot depend on scaled game time.
    FacebookController::Instance()->AppInvite([&] { done = true; }, [&](const std::string&) { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(time.timeScale, 0.0f);
}

TEST(FacebookPngTest, TheScreenshotIsAWellFormedPng) {
    // 3 by 2 pixels at three bytes each make the 18 bytes of the image.
    FacebookController::ScreenImage img{3, 2, std::string(18, '\x7f')};
    std::string png = FacebookController::EncodePng(img);
    // The least possible size: an 8-byte signature, a 25-byte IHDR chunk (length 4, type 4, data
    // 13, checksum 4) and an empty 12-byte IEND chunk.
    ASSERT_GE(png.size(), 8u + 25 + 12);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The type follows the 8-byte signature and the 4-byte chunk length, hence offset 12. At the
    // other end, the IEND type is followed only by its 4-byte checksum, hence size minus 8.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

}  // namespace
