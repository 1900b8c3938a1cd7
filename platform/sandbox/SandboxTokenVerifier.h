#pragma once
// Lets the backend check social access tokens and Google server auth codes against the
// sandboxes that issued them, so a made-up token or a spent code signs nobody in.
//
//   auto network = std::make_shared<platform::social::SocialNetwork>();
//   auto google = std::make_shared<platform::google::GoogleAccounts>();
//   settings.verifier = std::make_shared<platform::sandbox::SandboxTokenVerifier>(network, google);
//   world.Service<platform::social::SocialSdk>().UseNetwork(network);
//   world.Service<platform::google::GoogleSignIn>().UseAccounts(google);
#include <memory>

#include "platform/backend/TokenVerifier.h"
#include "platform/google/GoogleAccounts.h"
#include "platform/social/SocialNetwork.h"

namespace platform::sandbox {

class SandboxTokenVerifier : public backend::TokenVerifier {
public:
    SandboxTokenVerifier(std::shared_ptr<social::SocialNetwork> network, std::shared_ptr<google::GoogleAccounts> google)
        : network(std::move(network)), google(std::move(google)) {}

    backend::Verification VerifyFacebookToken(const std::string& accessToken) override;
    backend::Verification VerifyGoogleAuthCode(const std::string& serverAuthCode) override;

private:
    std::shared_ptr<social::SocialNetwork> network;
    std::shared_ptr<google::GoogleAccounts> google;
};

}  // namespace platform::sandbox
