/*
 * Signs a player in through the sandbox social and Google SDKs, then hands the resulting token or
 * code to a real backend service backed by a temporary database. The verifier and the SDKs hold
 * the same two account stores, so the backend can recognise what the SDKs were issued. A social
 * token may be used repeatedly, whereas a Google code works once. Strings that no sandbox issued
 * are refused.
 */
#include <gtest/gtest.h>

#include "platform/backend/BackendService.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/sandbox/SandboxTokenVerifier.h"
#include "platform/social/SocialSdk.h"
#include "support/Harness.h"

using namespace platform;

TEST(SandboxTokenVerifier, BackendSignsInOnlyWithWhatTheSandboxesIssued) {
    vtest::TempDir data;
    auto network = std::make_shared<social::SocialNetwork>();
    auto google = std::make_shared<google::GoogleAccounts>();
    backend::BackendSettings settings;
    settings.databasePath = data.File("backend.sqlite");
    // These must be the same objects later passed to UseNetwork and UseAccounts. With separate
    // stores the verifier would not know the tokens and even the first login would fail.
    settings.verifier = std::make_shared<sandbox::SandboxTokenVerifier>(network, google);
    auto opened = backend::BackendService::Open(settings);
    ASSERT_TRUE(opened) << opened.Err().Report();
    auto service = opened.Value();

    vtest::TestWorld tw;
    auto& fb = tw->Service<social::SocialSdk>();
    fb.UseNetwork(network);
    fb.Init([] {});
    tw.Step(2);
    std::optional<social::LoginResult> login;
    fb.LogInWithReadPermissions({"public_profile", "email", "user_friends"}, [&](const social::LoginResult& r) { login = r; });
    ASSERT_TRUE(tw.RunUntil([&] { return login.has_value(); }, 10));
    const std::string token = login->accessToken->tokenString;

    auto first = service->LoginWithFacebook("VEXMORA", token, true);
    ASSERT_TRUE(first) << first.Err().Report();
    // A second login with the same token must find the account the first one made, not create
    // another.
    auto again = service->LoginWithFacebook("VEXMORA", token, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value().playFabId, first.Value().playFabId);
    // This string was not issued by the network, so it is refused although the account flag is the
    // same as in the good logins.
    auto forged = service->LoginWithFacebook("VEXMORA", "EAA" + std::string(48, '0'), true);
    ASSERT_FALSE(forged);
    EXPECT_EQ(forged.Err().code, backend::ErrorCode::InvalidToken);

    auto& gs = tw->Service<google::GoogleSignIn>();
    gs.UseAccounts(google);
    google::GoogleSignInConfiguration cfg;
    cfg.webClientId = "client";
    cfg.requestAuthCode = true;
    cfg.requestIdToken = true;
    gs.SetConfiguration(cfg);
    std::optional<google::GoogleSignInResult> signin;
    gs.SignIn([&](const google::GoogleSignInResult& r) { signin = r; });
    ASSERT_TRUE(tw.RunUntil([&] { return signin.has_value(); }, 10));
    const std::string code = signin->user->authCode;
    auto g = service->LoginWithGoogle("VEXMORA", code, true);
    ASSERT_TRUE(g) << g.Err().Report();
    // The first exchange used the code up, so repeating it gives InvalidToken, unlike the social
    // token above.
    auto spent = service->LoginWithGoogle("VEXMORA", code, true);
    ASSERT_FALSE(spent);
    EXPECT_EQ(spent.Err().code, backend::ErrorCode::InvalidToken);
    EXPECT_FALSE(service->LoginWithGoogle("VEXMORA", "4/made-up", true));
}
