#pragma once
// How the backend checks a social access token or a Google server auth code with the party that
// issued it. The social and Google sign-in sandboxes implement this; the service never trusts a
// token it has not had verified.
#include <functional>
#include <string>
#include <utility>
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

// Joins two issuers that live apart (the social sandbox and the Google sign-in sandbox, say).
// A missing half refuses every token of its kind.
class CombinedVerifier : public TokenVerifier {
public:
    using Check = std::function<Verification(const std::string&)>;
    CombinedVerifier(Check facebook, Check google) : facebook(std::move(facebook)), google(std::move(google)) {}
    Verification VerifyFacebookToken(const std::string& accessToken) override {
        return facebook ? facebook(accessToken) : Verification(VerificationRefusal{"no Facebook issuer"});
    }
    Verification VerifyGoogleAuthCode(const std::string& serverAuthCode) override {
        return google ? google(serverAuthCode) : Verification(VerificationRefusal{"no Google issuer"});
    }

private:
    Check facebook, google;
};

}  // namespace platform::backend
