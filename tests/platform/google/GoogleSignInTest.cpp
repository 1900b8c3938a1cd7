/*
 * Signs in through a test world's Google service and checks the answers against its account side,
 * which verifies the ID tokens and auth codes handed out. A test installs a configuration, may
 * script the outcome of the next sign-in, then starts the call and runs the world until the
 * callback fires. Each test builds its own world, and its steps depend on the configuration and
 * signed-in state that earlier steps left there.
 */
#include <gtest/gtest.h>

#include "platform/google/GoogleSignIn.h"
#include "support/Harness.h"

using namespace platform::google;
using platform::sandbox::Outcome;

namespace {

GoogleSignInConfiguration Config() {
    GoogleSignInConfiguration c;
    c.webClientId = "client-123.apps.example";
    c.requestIdToken = true;
    c.requestAuthCode = true;
    return c;
}

// Starts a sign-in and runs the world until the callback has stored its result. If no answer
// comes, the expectation fails and the caller gets a default result, so a dropped call can't be
// tested through here.
GoogleSignInResult SignInNow(vtest::TestWorld& tw, bool silent) {
    std::optional<GoogleSignInResult> r;
    auto& g = tw->Service<GoogleSignIn>();
    auto cb = [&](const GoogleSignInResult& x) { r = x; };
    if (silent) g.SignInSilently(cb);
    else g.SignIn(cb);
    EXPECT_FALSE(r) << "never inside the call";
    EXPECT_TRUE(tw.RunUntil([&] { return r.has_value(); }, 10));
    return r.value_or(GoogleSignInResult{});
}

}  // namespace

TEST(GoogleSignIn, SignInGivesAServerAuthCodeTheBackendExchangesOnce) {
    vtest::TestWorld tw;
    auto& g = tw->Service<GoogleSignIn>();
    // This must match webClientId in the configuration, or the code exchange below is refused.
    g.Accounts()->SetExpectedWebClientId("client-123.apps.example");
    g.SetConfiguration(Config());
    GoogleSignInResult r = SignInNow(tw, false);
    ASSERT_EQ(r.status, SignInStatus::Succeeded);
    ASSERT_TRUE(r.user);
    EXPECT_FALSE(r.user->authCode.empty());
    EXPECT_FALSE(r.user->idToken.empty());
    EXPECT_EQ(r.user->displayName, "Sandbox Player");

    auto token = g.Accounts()->VerifyIdToken(r.user->idToken);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->userId, r.user->userId);
    auto id = g.Accounts()->VerifyServerAuthCode(r.user->authCode);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->userId, r.user->userId);
    EXPECT_FALSE(g.Accounts()->VerifyServerAuthCode(r.user->authCode)) << "a code is good for one exchange";
    EXPECT_FALSE(g.Accounts()->VerifyServerAuthCode("4/made-up"));

    // A code issued for another OAuth client is refused.
    auto cfg = Config();
    // The sign-in itself still succeeds with the other client id; the mismatch shows when the code
    // is exchanged.
    cfg.webClientId = "someone-else";
    g.SetConfiguration(cfg);
    GoogleSignInResult other = SignInNow(tw, false);
    ASSERT_EQ(other.status, SignInStatus::Succeeded);
    EXPECT_FALSE(g.Accounts()->VerifyServerAuthCode(other.user->authCode));

    // Without the switches nothing is issued.
    cfg = Config();
    cfg.requestAuthCode = false;
    cfg.requestIdToken = false;
    g.SetConfiguration(cfg);
    GoogleSignInResult plain = SignInNow(tw, false);
    EXPECT_EQ(plain.user->authCode, "");
    EXPECT_EQ(plain.user->idToken, "");
}

TEST(GoogleSignIn, CancelledFaultedAndMisconfigured) {
    vtest::TestWorld tw;
    auto& g = tw->Service<GoogleSignIn>();
    // This check has to come before the first SetConfiguration in this world.
    EXPECT_EQ(SignInNow(tw, false).error, "DeveloperError") << "no configuration installed";
    auto cfg = Config();
    cfg.webClientId = "";
    g.SetConfiguration(cfg);
    EXPECT_EQ(SignInNow(tw, false).error, "DeveloperError");

    g.SetConfiguration(Config());
    g.Script().Next("SignIn", Outcome::Cancelled());
    GoogleSignInResult c = SignInNow(tw, false);
    EXPECT_TRUE(c.IsCanceled());
    EXPECT_FALSE(c.user);
    g.Script().Next("SignIn", Outcome::Failed("NetworkError"));
    GoogleSignInResult f = SignInNow(tw, false);
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_EQ(f.error, "NetworkError");
    EXPECT_FALSE(g.IsSignedIn());

    bool answered = false;
    g.Script().Next("SignIn", Outcome::Dropped());
    // Called directly, since SignInNow would report the missing answer as a failure.
    g.SignIn([&](const GoogleSignInResult&) { answered = true; });
    tw.Step(30);
    EXPECT_FALSE(answered);
}

TEST(GoogleSignIn, SilentSignInSignOutAndDisconnect) {
    vtest::TestWorld tw;
    auto& g = tw->Service<GoogleSignIn>();
    g.SetConfiguration(Config());
    // A silent sign-in needs an earlier interactive one, so it is refused here and works after the
    // next line.
    EXPECT_EQ(SignInNow(tw, true).error, "SignInRequired");
    GoogleSignInResult first = SignInNow(tw, false);
    ASSERT_TRUE(first.user);
    GoogleSignInResult silent = SignInNow(tw, true);
    ASSERT_EQ(silent.status, SignInStatus::Succeeded);
    EXPECT_NE(silent.user->authCode, first.user->authCode) << "every sign-in brings a fresh code";

    g.SignOut();
    EXPECT_EQ(SignInNow(tw, true).error, "SignInRequired");

    // This code is not exchanged before the disconnect, so its refusal comes from the revoked
    // grant and not from the one-exchange rule.
    GoogleSignInResult again = SignInNow(tw, false);
    g.Disconnect();
    EXPECT_FALSE(g.Accounts()->VerifyServerAuthCode(again.user->authCode)) << "a disconnect revokes the grant";
    EXPECT_FALSE(g.Accounts()->VerifyIdToken(again.user->idToken));
    EXPECT_EQ(SignInNow(tw, true).error, "SignInRequired");
}
