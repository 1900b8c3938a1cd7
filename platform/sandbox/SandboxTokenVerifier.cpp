/*
 * Turns a lookup in the sandbox that issued a token or code into the backend's verified identity
 * or a refusal with its reason.
 */
#include "platform/sandbox/SandboxTokenVerifier.h"

namespace platform::sandbox {

backend::Verification SandboxTokenVerifier::VerifyFacebookToken(const std::string& accessToken) {
    // Either sandbox may be null; its checks then end in a refusal instead of a null access.
    if (!network) return backend::VerificationRefusal{"no social network"};
    if (auto id = network->VerifyAccessToken(accessToken)) return backend::VerifiedIdentity{id->userId, id->name};
    return backend::VerificationRefusal{"unknown token"};
}

backend::Verification SandboxTokenVerifier::VerifyGoogleAuthCode(const std::string& serverAuthCode) {
    if (!google) return backend::VerificationRefusal{"no Google accounts"};
    // Asking may spend the code, so ask once per sign-in and keep the result.
    if (auto id = google->VerifyServerAuthCode(serverAuthCode)) return backend::VerifiedIdentity{id->userId, id->displayName};
    return backend::VerificationRefusal{"unknown or already used code"};
}

}  // namespace platform::sandbox
