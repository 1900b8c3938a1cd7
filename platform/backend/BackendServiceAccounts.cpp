/*
 * Signs players in by custom id, Facebook or Google, links those identities to accounts, and
 * answers profile, account, display-name and segment requests. The three kinds of sign-in meet in
 * Impl::SignIn and the three kinds of link in Impl::Link, both of which look up the identities
 * table by kind and external id. Facebook and Google tokens go to the verifier first, without the
 * service lock, and only the verified user id reaches the database. The database work runs inside
 * Guarded, where calls that carry a ticket turn it into a player through SessionOf before they
 * read or write. SignIn and Link expect that lock to be held already.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <variant>

namespace platform::backend {

namespace {

// Counts code points; false for text that is not valid UTF-8 or holds control characters.
bool CountDisplayChars(const std::string& s, int& count) {
    // On a false return the count holds only the characters before the bad one, so callers must
    // test the result before using it.
    count = 0;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; a stray continuation byte or a lead
        // of 0xF8 and above gives 0 and is refused. For the bytes C3 A9, C3 >> 5 is 6, so the
        // length is 2.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The second test stops a sequence cut off at the end of the string from being read past
        // its last byte.
        if (len == 0 || i + len > s.size()) return false;
        // Keeps only the payload bits of the lead byte; each continuation byte then adds six more.
        // C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9, one character from two bytes.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses code points written longer than needed, values above the Unicode limit and
        // surrogates. C0 80, for example, decodes to 0 in two bytes; without this one character
        // could be spelled in several ways and names that look equal would compare as different.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp < 0x20 || cp == 0x7F) return false;
        ++count;
        i += len;
    }
    return true;
}

}  // namespace

// Finds the player by identity, or creates the player and the identity together. Which of the two
// happened is reported through newlyCreated.
Result<SignInResult> BackendService::Impl::SignIn(const char* kind, const std::string& externalId, bool createAccount) {
    int64_t now = Now();
    auto& find = db.Prepare("SELECT player FROM identities WHERE kind = ? AND external_id = ?");
    find.Bind(1, std::string_view(kind)).Bind(2, externalId);
    std::optional<int64_t> player;
    if (find.Step()) player = find.Int(0);
    // The player id is copied out first, so the finished lookup does not stay open across the
    // transaction below.
    find.Reset();
    SignInResult out;
    Transaction tx(db);
    if (player) {
        db.Prepare("UPDATE players SET last_login_at = ? WHERE id = ?").Bind(1, now).Bind(2, *player).Run();
        out.playFabId = PlayFabIdOf(*player);
    } else {
        // Nothing has been written yet on this path, so an unknown identity leaves the database as
        // it was.
        if (!createAccount) return MakeError(ErrorCode::AccountNotFound, std::string("no account for this ") + kind);
        // Draws a new public id for as long as the drawn one already belongs to a player.
        do out.playFabId = Hex(16);
        while (PlayerRow(out.playFabId));
        db.Prepare("INSERT INTO players(play_fab_id, created_at, last_login_at) VALUES(?, ?, ?)")
            .Bind(1, out.playFabId)
            .Bind(2, now)
            .Bind(3, now)
            .Run();
        // Must be read before the identity insert, which can replace the last insert id; the
        // identity row needs the player's row id.
        player = db.LastInsertId();
        db.Prepare("INSERT INTO identities(kind, external_id, player, linked_at) VALUES(?, ?, ?, ?)")
            .Bind(1, std::string_view(kind))
            .Bind(2, externalId)
            .Bind(3, *player)
            .Bind(4, now)
            .Run();
        out.newlyCreated = true;
    }
    tx.Commit();
    // The session is opened only after the commit, so a ticket is not issued for an account that
    // was not stored.
    NewSession(*player, out.playFabId, out.sessionTicket);
    return out;
}

// Keeps two rules: an external id belongs to one player, and a player has at most one identity of
// each kind.
Result<Empty> BackendService::Impl::Link(const Session& me, const char* kind, const std::string& externalId, bool forceLink) {
    auto& find = db.Prepare("SELECT player FROM identities WHERE kind = ? AND external_id = ?");
    find.Bind(1, std::string_view(kind)).Bind(2, externalId);
    std::optional<int64_t> owner;
    if (find.Step()) owner = find.Int(0);
    find.Reset();
    // Linking an identity the caller already owns succeeds without a write, with or without
    // forceLink.
    if (owner && *owner == me.player) return Empty{};
    auto& mine = db.Prepare("SELECT external_id FROM identities WHERE player = ? AND kind = ?");
    mine.Bind(1, me.player).Bind(2, std::string_view(kind));
    bool haveOther = mine.Step();
    mine.Reset();
    if (!forceLink) {
        // When both conflicts apply, the claim by another account is the one reported.
        if (owner)
            return MakeError(ErrorCode::LinkedAccountAlreadyClaimed,
                             std::string("this ") + kind + " identity is linked to another account");
        if (haveOther)
            return MakeError(ErrorCode::AccountAlreadyLinked,
                             std::string("this account is linked to another ") + kind + " identity");
    }
    Transaction tx(db);
    // Clears both possible conflicts at once. If player 7 holds "a", player 9 holds "b" and 7
    // force-links "b", both rows go and the insert below leaves only "b" for 7; player 9 keeps the
    // account but loses this way of signing in. Without a conflict it deletes nothing.
    db.Prepare("DELETE FROM identities WHERE kind = ? AND (external_id = ? OR player = ?)")
        .Bind(1, std::string_view(kind))
        .Bind(2, externalId)
        .Bind(3, me.player)
        .Run();
    // Shares the transaction with the delete, so a failed insert cannot leave the old links
    // removed and the new one absent.
    db.Prepare("INSERT INTO identities(kind, external_id, player, linked_at) VALUES(?, ?, ?, ?)")
        .Bind(1, std::string_view(kind))
        .Bind(2, externalId)
        .Bind(3, me.player)
        .Bind(4, Now())
        .Run();
    tx.Commit();
    return Empty{};
}

// ---- sign-in and account ----

Result<SignInResult> BackendService::LoginWithCustomID(const std::string& titleId, const std::string& customId,
                                                       bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (customId.empty() || customId.size() > kMaxIdentityBytes)
        return MakeError(ErrorCode::InvalidRequest, "custom id must have 1 to 512 bytes");
    return Guarded([&]() -> Result<SignInResult> { return impl->SignIn(kCustomId, customId, createAccount); });
}

namespace {

// Turns a verifier's answer into a usable identity or an InvalidToken error, for sign-in and
// linking alike.
Result<VerifiedIdentity> Verified(const char* kind, const Verification& v) {
    if (auto* refusal = std::get_if<VerificationRefusal>(&v))
        return MakeError(ErrorCode::InvalidToken, std::string(kind) + " refused the token: " + refusal->reason);
    const auto& id = std::get<VerifiedIdentity>(v);
    // Applies the same length bound as custom ids, since all kinds are stored in the same column.
    if (id.userId.empty() || id.userId.size() > kMaxIdentityBytes)
        return MakeError(ErrorCode::InvalidToken, std::string(kind) + " gave no usable user id");
    return id;
}

}  // namespace

// The title id is left unnamed because both callers have already compared it with the settings.
Result<SignInResult> BackendService::LoginWithVerified(const std::string&, const char* kind, const Verification& v,
                                                       bool createAccount) {
    auto id = Verified(kind, v);
    if (!id) return id.Err();
    return Guarded([&]() -> Result<SignInResult> { return impl->SignIn(kind, id.Value().userId, createAccount); });
}

Result<SignInResult> BackendService::LoginWithFacebook(const std::string& titleId, const std::string& accessToken,
                                                       bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (accessToken.empty()) return MakeError(ErrorCode::InvalidRequest, "empty access token");
    if (!settings.verifier) return MakeError(ErrorCode::NotConfigured, "no Facebook verifier configured");
    // The verifier runs while the arguments are evaluated, before LoginWithVerified takes the
    // lock, so a slow check does not hold up other callers.
    return LoginWithVerified(titleId, kFacebook, settings.verifier->VerifyFacebookToken(accessToken), createAccount);
}

Result<SignInResult> BackendService::LoginWithGoogle(const std::string& titleId, const std::string& serverAuthCode,
                                                     bool createAccount) {
    if (titleId != settings.titleId) return MakeError(ErrorCode::InvalidTitleId, "unknown title " + titleId);
    if (serverAuthCode.empty()) return MakeError(ErrorCode::InvalidRequest, "empty server auth code");
    if (!settings.verifier) return MakeError(ErrorCode::NotConfigured, "no Google verifier configured");
    return LoginWithVerified(titleId, kGoogle, settings.verifier->VerifyGoogleAuthCode(serverAuthCode), createAccount);
}

// The ticket is resolved under the same lock as the link, so the session cannot change between the
// two.
Result<Empty> BackendService::LinkVerified(const std::string& ticket, const char* kind, const Verification& v,
                                           bool forceLink) {
    auto id = Verified(kind, v);
    if (!id) return id.Err();
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        return impl->Link(me.Value(), kind, id.Value().userId, forceLink);
    });
}

// The session is checked twice: here, so a dead ticket is refused before the verifier is called,
// and again in LinkVerified, because the session may end while the token is being checked. The
// inner scope must release the mutex first; it is not recursive, and LinkVerified locks it again.
Result<Empty> BackendService::LinkFacebookAccount(const std::string& ticket, const std::string& accessToken,
                                                  bool forceLink) {
    {
        std::lock_guard lock(mutex);
        if (auto s = impl->SessionOf(ticket); !s) return s.Err();
    }
    if (accessToken.empty()) return MakeError(ErrorCode::InvalidRequest, "empty access token");
    if (!settings.verifier) return MakeError(ErrorCode::NotConfigured, "no Facebook verifier configured");
    return LinkVerified(ticket, kFacebook, settings.verifier->VerifyFacebookToken(accessToken), forceLink);
}

// Follows the Facebook link's order. The early session check matters more here, since a Google
// authorization code can be exchanged only once and a dead ticket would otherwise use it up.
Result<Empty> BackendService::LinkGoogleAccount(const std::string& ticket, const std::string& serverAuthCode,
                                                bool forceLink) {
    {
        std::lock_guard lock(mutex);
        if (auto s = impl->SessionOf(ticket); !s) return s.Err();
    }
    if (serverAuthCode.empty()) return MakeError(ErrorCode::InvalidRequest, "empty server auth code");
    if (!settings.verifier) return MakeError(ErrorCode::NotConfigured, "no Google verifier configured");
    return LinkVerified(ticket, kGoogle, settings.verifier->VerifyGoogleAuthCode(serverAuthCode), forceLink);
}

// With no token to verify, one session check under the lock is enough. A malformed id is reported
// before a bad ticket.
Result<Empty> BackendService::LinkCustomID(const std::string& ticket, const std::string& customId, bool forceLink) {
    if (customId.empty() || customId.size() > kMaxIdentityBytes)
        return MakeError(ErrorCode::InvalidRequest, "custom id must have 1 to 512 bytes");
    return Guarded([&]() -> Result<Empty> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        return impl->Link(me.Value(), kCustomId, customId, forceLink);
    });
}

Result<PlayerProfile> BackendService::GetPlayerProfile(const std::string& ticket, const std::string& playFabId) {
    return Guarded([&]() -> Result<PlayerProfile> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        auto target = impl->Target(me.Value(), playFabId);
        if (!target) return target.Err();
        auto& st = impl->db.Prepare("SELECT display_name FROM players WHERE id = ?");
        st.Bind(1, target.Value().player);
        PlayerProfile p;
        p.playerId = target.Value().playFabId;
        // A player who has not chosen a name has NULL here, and the profile keeps its default
        // displayName.
        if (st.Step() && !st.IsNull(0)) p.displayName = st.Text(0);
        st.Reset();
        return p;
    });
}

Result<AccountInfo> BackendService::GetUserAccountInfo(const std::string& ticket) {
    return Guarded([&]() -> Result<AccountInfo> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        AccountInfo info;
        info.playFabId = me.Value().playFabId;
        auto& st = impl->db.Prepare("SELECT display_name, created_at FROM players WHERE id = ?");
        st.Bind(1, me.Value().player);
        if (st.Step()) {
            if (!st.IsNull(0)) info.displayName = st.Text(0);
            info.created = FromMillis(st.Int(1));
        }
        st.Reset();
        auto& ids = impl->db.Prepare("SELECT kind, external_id FROM identities WHERE player = ?");
        ids.Bind(1, me.Value().player);
        // Link keeps one identity per kind, so each field is set at most once; a kind without a
        // row leaves its field at the default.
        while (ids.Step()) {
            std::string kind = ids.Text(0);
            if (kind == kCustomId) info.customId = ids.Text(1);
            else if (kind == kFacebook) info.facebookId = ids.Text(1);
            else if (kind == kGoogle) info.googleId = ids.Text(1);
        }
        return info;
    });
}

Result<std::string> BackendService::UpdateUserTitleDisplayName(const std::string& ticket,
                                                               const std::string& displayName) {
    int chars = 0;
    // Worked out before taking the lock but reported only after the session check, so a bad ticket
    // takes precedence over a bad name. The limit counts code points, not bytes: 25 four-byte
    // characters take 100 bytes and still pass.
    bool valid = CountDisplayChars(displayName, chars) && chars >= 1 && chars <= kMaxDisplayNameChars;
    return Guarded([&]() -> Result<std::string> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        if (!valid)
            return MakeError(ErrorCode::InvalidDisplayName, "a display name has 1 to 25 printable characters");
        // "Bob" and "bob" are one name: players could not tell them apart.
        auto& st = impl->db.Prepare("SELECT id FROM players WHERE display_name = ? COLLATE NOCASE AND id != ?");
        // Leaving out the caller's own row lets a player change just the case of their name, such
        // as "Bob" to "bob". NOCASE folds ASCII letters only, so names differing in the case of an
        // accented letter count as different.
        st.Bind(1, displayName).Bind(2, me.Value().player);
        bool taken = st.Step();
        st.Reset();
        if (taken) return MakeError(ErrorCode::NameNotAvailable, "the display name is taken");
        // The lookup above and this update run under one hold of the lock, so another call to this
        // service cannot take the name in between.
        Transaction tx(impl->db);
        impl->db.Prepare("UPDATE players SET display_name = ? WHERE id = ?")
            .Bind(1, displayName)
            .Bind(2, me.Value().player)
            .Run();
        tx.Commit();
        return displayName;
    });
}

Result<std::vector<PlayerProfile>> BackendService::GetPlayersInSegment(const std::string& ticket,
                                                                       const std::string& segmentId) {
    return Guarded([&]() -> Result<std::vector<PlayerProfile>> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const char* sql = nullptr;
        if (segmentId == settings.nameTakenSegmentId) {
            // The name check answers with the caller's own entry only: whether a name is taken
            // is decided by the name change itself, and no other player's id or name leaks.
            std::vector<PlayerProfile> out;
            auto& own = impl->db.Prepare("SELECT play_fab_id, display_name FROM players WHERE id = ? AND display_name IS NOT NULL");
            own.Bind(1, me.Value().player);
            // A caller without a name gets an empty list, not an error.
            if (own.Step()) out.push_back(PlayerProfile{own.Text(0), own.Text(1)});
            own.Reset();
            return out;
        }
        // Includes the caller and players without a name, whose displayName stays at its default;
        // ordering by row id keeps the list stable between calls.
        if (segmentId == settings.allPlayersSegmentId)
            sql = "SELECT play_fab_id, display_name FROM players ORDER BY id";
        else
            return MakeError(ErrorCode::NotFound, "segment " + segmentId + " not found");
        std::vector<PlayerProfile> out;
        auto& st = impl->db.Prepare(sql);
        while (st.Step()) {
            PlayerProfile p;
            p.playerId = st.Text(0);
            if (!st.IsNull(1)) p.displayName = st.Text(1);
            out.push_back(std::move(p));
        }
        return out;
    });
}

}  // namespace platform::backend
