#pragma once
// How the backend checks a social access token or a Google server auth code with the party that
// issued it. The social and Google sign-in sandboxes implement this; the service never trusts a
// token it has not had verified.
#include <string>
#include <variant>

namespace platform::backend {

// The identity behind a verified token: the issuer's stable user id (never the token itself).
struct VerifiedIdentity {
    std::string userId;
    std::string name;  // informational only
};

// Why a token was refused ("expired", "unknown token", "already used", ...).
struct VerificationRefusal {
    std::string reason;
};

using Verification = std::variant<VerifiedIdentity, VerificationRefusal>;

// Called on the thread of whichever world signs in, possibly several at once: must be
// thread-safe. Never called while the service holds its own lock.
class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    virtual Verification VerifyFacebookToken(const std::string& accessToken) = 0;
    virtual Verification VerifyGoogleAuthCode(const std::string& serverAuthCode) = 0;
};

}  // namespace platform::backend
