// Sign-in, linking, display names, sessions and who may read or write whose records.
#include "BackendTestSupport.h"

namespace backendtest {
namespace {

using BackendAccounts = ServiceFixture;

// The last argument decides whether an unknown id may create an account. A known id signs in
// either way, with the same player id but a new session ticket each time.
TEST_F(BackendAccounts, CustomIdSignInCreatesTheAccountOnceAndOnlyWhenAsked) {
    auto none = svc->LoginWithCustomID("VEXMORA", "dev-1", false);
    ASSERT_FALSE(none.Ok());
    EXPECT_EQ(none.Err().code, ErrorCode::AccountNotFound);
    EXPECT_EQ(svc->PlayerCount(), 0u);

    auto first = Player("dev-1");
    EXPECT_TRUE(first.newlyCreated);
    EXPECT_EQ(first.playFabId.size(), 16u);
    auto second = svc->LoginWithCustomID("VEXMORA", "dev-1", false).Value();
    EXPECT_EQ(second.playFabId, first.playFabId);
    EXPECT_FALSE(second.newlyCreated);
    EXPECT_NE(second.sessionTicket, first.sessionTicket);
    EXPECT_EQ(svc->PlayerCount(), 1u);

    // Both calls allow creation and are still refused: the title and the id are checked before an
    // account is made.
    EXPECT_EQ(svc->LoginWithCustomID("OTHER", "dev-1", true).Err().code, ErrorCode::InvalidTitleId);
    EXPECT_EQ(svc->LoginWithCustomID("VEXMORA", "", true).Err().code, ErrorCode::InvalidRequest);
}

// The account hangs on the external user id that the verifier returns for a token, not on the
// token itself, so tokens may change between sign-ins.
TEST_F(BackendAccounts, SocialSignInVerifiesTheTokenWithItsIssuer) {
    verifier->AddFacebookToken("fb-token-1", "fb-user-7");
    verifier->AddFacebookToken("fb-token-2", "fb-user-7");
    verifier->AddGoogleCode("g-code-1", "g-user-3");

    auto fb = svc->LoginWithFacebook("VEXMORA", "fb-token-1", true);
    ASSERT_TRUE(fb.Ok()) << fb.Err().Report();
    EXPECT_TRUE(fb.Value().newlyCreated);
    // A new token of the same user reaches the same account.
    auto fb2 = svc->LoginWithFacebook("VEXMORA", "fb-token-2", true).Value();
    EXPECT_EQ(fb2.playFabId, fb.Value().playFabId);

    auto made_up = svc->LoginWithFacebook("VEXMORA", "forged", true);
    ASSERT_FALSE(made_up.Ok());
    EXPECT_EQ(made_up.Err().code, ErrorCode::InvalidToken);
    EXPECT_EQ(svc->LoginWithGoogle("VEXMORA", "forged", true).Err().code, ErrorCode::InvalidToken);

    auto g = svc->LoginWithGoogle("VEXMORA", "g-code-1", true).Value();
    EXPECT_NE(g.playFabId, fb.Value().playFabId);
    // The same external id under another kind of identity is another account.
    verifier->AddGoogleCode("g-code-2", "fb-user-7");
    EXPECT_NE(svc->LoginWithGoogle("VEXMORA", "g-code-2", true).Value().playFabId, fb.Value().playFabId);
    // The three are Facebook's fb-user-7, Google's g-user-3 and Google's fb-user-7. The forged
    // tokens added none, although creation was allowed.
    EXPECT_EQ(svc->PlayerCount(), 3u);

    // A database of its own keeps this second service away from the file the fixture's service has
    // open.
    auto noVerifier = BackendSettings(Settings());
    noVerifier.verifier = nullptr;
    noVerifier.databasePath = dir.File("other.sqlite");
    auto bare = OpenOrDie(noVerifier);
    // A missing verifier is the service's setting, not a network fault.
    EXPECT_EQ(bare->LoginWithFacebook("VEXMORA", "fb-token-1", true).Err().code, ErrorCode::NotConfigured);
    EXPECT_EQ(bare->LoginWithGoogle("VEXMORA", "g-code-1", true).Err().code, ErrorCode::NotConfigured);
}

// An external identity belongs to one account at a time, while one account may hold a custom id, a
// Facebook id and a Google id together.
TEST_F(BackendAccounts, LinkingAndForceLinking) {
    verifier->AddFacebookToken("fb-a", "fb-user-a");
    verifier->AddGoogleCode("g-a", "g-user-a");
    auto a = Player("device-a");
    auto b = Player("device-b");

    ASSERT_TRUE(svc->LinkFacebookAccount(a.sessionTicket, "fb-a", true));
    ASSERT_TRUE(svc->LinkGoogleAccount(a.sessionTicket, "g-a", true));
    auto info = svc->GetUserAccountInfo(a.sessionTicket).Value();
    EXPECT_EQ(info.facebookId, "fb-user-a");
    EXPECT_EQ(info.googleId, "g-user-a");
    EXPECT_EQ(info.customId, "device-a");
    // Creation is off, so success here can only come from the link.
    EXPECT_EQ(svc->LoginWithFacebook("VEXMORA", "fb-a", false).Value().playFabId, a.playFabId);

    // Without force the claim of another account is refused; with force it moves.
    EXPECT_EQ(svc->LinkFacebookAccount(b.sessionTicket, "fb-a", false).Err().code,
              ErrorCode::LinkedAccountAlreadyClaimed);
    // The forced link takes the identity away from a, whose Facebook id becomes empty. Only that
    // identity moves: b does not receive a's Google link.
    ASSERT_TRUE(svc->LinkFacebookAccount(b.sessionTicket, "fb-a", true));
    EXPECT_EQ(svc->LoginWithFacebook("VEXMORA", "fb-a", false).Value().playFabId, b.playFabId);
    EXPECT_FALSE(svc->GetUserAccountInfo(a.sessionTicket).Value().facebookId.has_value());
    EXPECT_FALSE(svc->GetUserAccountInfo(b.sessionTicket).Value().googleId.has_value());

    // Force overrides another account's claim, not the verification of the token.
    EXPECT_EQ(svc->LinkGoogleAccount(b.sessionTicket, "made-up", true).Err().code, ErrorCode::InvalidToken);
    // The code itself is valid, so this refusal is due to the session.
    EXPECT_EQ(svc->LinkGoogleAccount("no-session", "g-a", true).Err().code, ErrorCode::NotSignedIn);
}

TEST_F(BackendAccounts, DisplayNamesAreUniqueWithoutRegardToCase) {
    auto a = Player("a");
    auto b = Player("b");
    // An empty player id means the caller's own profile.
    EXPECT_FALSE(svc->GetPlayerProfile(a.sessionTicket, "").Value().displayName.has_value());
    ASSERT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Ace"));
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Ace")) << "keeping one's own name";
    EXPECT_EQ(svc->UpdateUserTitleDisplayName(b.sessionTicket, "Ace").Err().code, ErrorCode::NameNotAvailable);
    // The comparison ignores case, so each of these spellings collides with the name a holds.
    for (const char* same : {"ace", "ACE", "aCe"})
        EXPECT_EQ(svc->UpdateUserTitleDisplayName(b.sessionTicket, same).Err().code, ErrorCode::NameNotAvailable) << same;
    // The caller's own record is left out of the uniqueness check; otherwise nobody could change
    // just the case of their name.
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "ACE")) << "one's own name in other letters";
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(b.sessionTicket, " Ace ")) << "spaces are part of the name";
    // A released name is free again.
    ASSERT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Ace2"));
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(b.sessionTicket, "Ace"));

    // Refused are an empty name, 26 characters where 25 still pass below, a control character, and
    // two byte sequences that are not valid UTF-8.
    for (const std::string& bad : {std::string(), std::string(26, 'x'), std::string("tab\there"),
                                  std::string("\xff\xfe"), std::string("\xc0\xaf")})
        EXPECT_EQ(svc->UpdateUserTitleDisplayName(a.sessionTicket, bad).Err().code, ErrorCode::InvalidDisplayName)
            << bad;
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, std::string(25, 'y')));
    // Short enough whether bytes or characters are counted, so this shows that such letters are
    // accepted but not which of the two the limit counts.
    EXPECT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Đặng Ngọc")) << "letters beyond ASCII";
}

TEST_F(BackendAccounts, TheNameSegmentShowsOnlyTheCallersOwnNameAndTheOtherListsEveryPlayer) {
    auto a = Player("a");
    auto b = Player("b");
    ASSERT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Named"));
    // Segments are recognised by the ids in the settings; an id that matches neither is answered
    // with NotFound below.
    const auto& s = svc->Settings();
    EXPECT_EQ(s.nameTakenSegmentId.size(), 16u);
    EXPECT_EQ(s.allPlayersSegmentId.size(), 15u);
    auto named = svc->GetPlayersInSegment(a.sessionTicket, s.nameTakenSegmentId).Value();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].displayName, "Named");
    // Another player's name check sends nothing of a's: the name change itself decides.
    EXPECT_TRUE(svc->GetPlayersInSegment(b.sessionTicket, s.nameTakenSegmentId).Value().empty());
    EXPECT_EQ(svc->UpdateUserTitleDisplayName(b.sessionTicket, "named").Err().code, ErrorCode::NameNotAvailable);
    // Counts both players, although b has no display name.
    EXPECT_EQ(svc->GetPlayersInSegment(a.sessionTicket, s.allPlayersSegmentId).Value().size(), 2u);
    EXPECT_EQ(svc->GetPlayersInSegment(a.sessionTicket, "0000").Err().code, ErrorCode::NotFound);
}

TEST_F(BackendAccounts, EveryCallButSignInNeedsAValidSession) {
    // Each entry reduces one service call to the same shape: a ticket goes in, and an error or
    // nothing comes out, where nothing means success. The name only labels a failure. A new
    // service call is covered here only once it has an entry.
    const std::vector<std::pair<const char*, std::function<std::optional<Error>(const std::string&)>>> calls = {
        {"profile", [&](auto& t) { auto r = svc->GetPlayerProfile(t, ""); return r ? std::nullopt : std::optional(r.Err()); }},
        {"account", [&](auto& t) { auto r = svc->GetUserAccountInfo(t); return r ? std::nullopt : std::optional(r.Err()); }},
        {"name", [&](auto& t) { auto r = svc->UpdateUserTitleDisplayName(t, "n"); return r ? std::nullopt : std::optional(r.Err()); }},
        {"title", [&](auto& t) { auto r = svc->GetTitleData(t, {}); return r ? std::nullopt : std::optional(r.Err()); }},
        {"data", [&](auto& t) { auto r = svc->GetUserData(t, "", {}); return r ? std::nullopt : std::optional(r.Err()); }},
        {"write", [&](auto& t) { auto r = svc->UpdateUserData(t, {{"k", "v"}}, {}); return r ? std::nullopt : std::optional(r.Err()); }},
        {"add", [&](auto& t) { auto r = svc->AddUserVirtualCurrency(t, "GE", 1); return r ? std::nullopt : std::optional(r.Err()); }},
        {"inventory", [&](auto& t) { auto r = svc->GetUserInventory(t); return r ? std::nullopt : std::optional(r.Err()); }},
        {"stats", [&](auto& t) { auto r = svc->UpdatePlayerStatistics(t, {}); return r ? std::nullopt : std::optional(r.Err()); }},
        {"board", [&](auto& t) { auto r = svc->GetLeaderboard(t, "TotalKills", 0, 5); return r ? std::nullopt : std::optional(r.Err()); }},
        {"publisher", [&](auto& t) { auto r = svc->UpdateUserPublisherData(t, {{"Level", "1"}}); return r ? std::nullopt : std::optional(r.Err()); }},
        {"time", [&](auto& t) { auto r = svc->GetTime(t); return r ? std::nullopt : std::optional(r.Err()); }},
    };
    auto real = Player("real").sessionTicket;
    std::string altered = real;
    // Swaps the last character for a different one, so the ticket keeps its length and differs in
    // one place: a final '0' becomes '1', anything else becomes '0'. Writing a fixed character
    // could leave the ticket unchanged.
    altered.back() = altered.back() == '0' ? '1' : '0';
    for (const auto& [name, call] : calls) {
        for (const std::string& ticket : {std::string(), std::string("forged-ticket"), altered}) {
            auto err = call(ticket);
            ASSERT_TRUE(err.has_value()) << name;
            EXPECT_EQ(err->code, ErrorCode::NotSignedIn) << name;
        }
        // The same arguments succeed with the real ticket, which shows that the refusals above
        // were about the ticket and not about, say, the empty statistics list.
        EXPECT_FALSE(call(real).has_value()) << name;
    }
}

// Both players store a value under the same key, so a lookup that forgot the player would return
// the wrong text or too many entries.
TEST_F(BackendAccounts, TwoPlayersNeverSeeEachOthersPlayerData) {
    auto a = Player("a");
    auto b = Player("b");
    ASSERT_TRUE(svc->UpdateUserData(a.sessionTicket, {{"Items", "A's items"}, {"Character", "A's char"}}, {}));
    ASSERT_TRUE(svc->UpdateUserData(b.sessionTicket, {{"Items", "B's items"}}, {}));

    // An empty player id means the caller, and an empty key list means every key.
    auto mine = svc->GetUserData(b.sessionTicket, "", {}).Value();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.at("Items").value, "B's items");
    EXPECT_EQ(svc->GetUserData(b.sessionTicket, b.playFabId, {"Items"}).Value().at("Items").value, "B's items");
    // Only a has this key. Asking for a missing key by name is an error, while an empty key list
    // with no records gives an empty map.
    EXPECT_EQ(svc->GetUserData(b.sessionTicket, "", {"Character"}).Err().code, ErrorCode::NotFound);
    // Naming another player is refused outright, even when no particular key is asked for.
    EXPECT_EQ(svc->GetUserData(b.sessionTicket, a.playFabId, {}).Err().code, ErrorCode::AccessDenied);
    EXPECT_EQ(svc->GetUserData(a.sessionTicket, "", {"Items"}).Value().at("Items").value, "A's items");
}

TEST_F(BackendAccounts, ASessionWritesOnlyItsOwnRecords) {
    auto a = Player("a");
    auto b = Player("b");
    // The write calls take no player id: the ticket alone decides whose record changes.
    ASSERT_TRUE(svc->UpdateUserPublisherData(a.sessionTicket, {{"DisplayName", "A"}, {"Level", "3"}}));
    ASSERT_TRUE(svc->UpdateUserPublisherData(b.sessionTicket, {{"DisplayName", "B"}}));
    ASSERT_TRUE(svc->AddUserVirtualCurrency(b.sessionTicket, "GO", 10));
    ASSERT_TRUE(svc->UpdateUserData(b.sessionTicket, {{"Items", "b"}}, {}));

    // Reading another's publisher data is allowed (the rankings), writing it is not possible.
    EXPECT_EQ(svc->GetUserPublisherData(b.sessionTicket, a.playFabId).Value(),
              (TextMap{{"DisplayName", "A"}, {"Level", "3"}}));
    // An empty id reads the caller's own data, as it does for player data.
    EXPECT_EQ(svc->GetUserPublisherData(a.sessionTicket, "").Value().at("DisplayName"), "A");
    EXPECT_EQ(svc->GetUserPublisherData(a.sessionTicket, "NOSUCHPLAYER0000").Err().code, ErrorCode::NotFound);
    EXPECT_EQ(svc->GetPlayerProfile(a.sessionTicket, "NOSUCHPLAYER0000").Err().code, ErrorCode::NotFound);
    // The currency is listed with a zero balance although a was never given any; `at` would throw
    // if it were left out.
    EXPECT_EQ(svc->GetUserInventory(a.sessionTicket).Value().virtualCurrency.at("GO"), 0);
    EXPECT_EQ(svc->GetUserInventory(b.sessionTicket).Value().virtualCurrency.at("GO"), 10);
    EXPECT_TRUE(svc->GetUserData(a.sessionTicket, "", {}).Value().empty());
}

// Operator rights come from a list of player ids in the settings, not from anything a session can
// ask for.
TEST_F(BackendAccounts, TitleDataWritesNeedAnOperator) {
    auto player = Player("player");
    EXPECT_EQ(svc->SetTitleData(player.sessionTicket, "Version", "{}").Err().code, ErrorCode::AccessDenied);
    // Shows that the refused write stored nothing.
    EXPECT_EQ(svc->GetTitleData(player.sessionTicket, {"Version"}).Err().code, ErrorCode::NotFound);

    auto settings = Settings();
    settings.operatorPlayerIds = {player.playFabId};
    // The old service is released before the new one opens; a plain assignment would have both
    // open at the same time.
    svc.reset();
    svc = OpenOrDie(settings);
    // Signing in again reaches the account stored before the restart, whose id is the one on the
    // operator list. The new service is given a ticket of its own.
    auto op = Player("player");
    ASSERT_TRUE(svc->SetTitleData(op.sessionTicket, "Version", R"({"CurrentVersion":"3.0.0"})"));
    EXPECT_EQ(svc->GetTitleData(op.sessionTicket, {"Version"}).Value().at("Version"), R"({"CurrentVersion":"3.0.0"})");
}

TEST_F(BackendAccounts, ServerTimeComesFromTheInjectedClock) {
    auto t = Player("p").sessionTicket;
    EXPECT_EQ(svc->GetTime(t).Value(), clock->Now());
    // Moves the clock by 90 seconds with no real waiting. The comparisons are exact, so a service
    // that read the system time would fail them.
    clock->ms += 90'000;
    EXPECT_EQ(svc->GetTime(t).Value(), clock->Now());
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

TEST(BackendVerifier, TwoIssuersJoinedAndAMissingHalfRefuses) {
    vtest::TempDir dir;
    // Stands in for the issuer: one code is accepted, every other is refused with a reason.
    auto google = [](const std::string& code) -> Verification {
        if (code == "good") return VerifiedIdentity{"g-1", "G"};
        return VerificationRefusal{"expired"};
    };
    // The Facebook half is left null while the Google half works.
    auto svc = OpenOrDie(SettingsFor(dir.File("b.sqlite"), std::make_shared<CombinedVerifier>(nullptr, google)));
    EXPECT_TRUE(svc->LoginWithGoogle("VEXMORA", "good", true));
    auto expired = svc->LoginWithGoogle("VEXMORA", "old", true);
    ASSERT_FALSE(expired.Ok());
    // The issuer's reason is carried into the error message, where a maintainer can find it.
    EXPECT_NE(expired.Err().message.find("expired"), std::string::npos);
    // With one half missing the token counts as invalid. This differs from a service with no
    // verifier at all, which answers NotConfigured.
    EXPECT_EQ(svc->LoginWithFacebook("VEXMORA", "any", true).Err().code, ErrorCode::InvalidToken);
}

}  // namespace
}  // namespace backendtest
