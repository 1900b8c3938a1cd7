#pragma once
// The offer wall: connects to the offer-wall SDK, keeps the placement "offerwall_unit", shows its
// content on request, and grants every amount of offer-wall currency the SDK reports as earned
// as the same number of gems, through the reward component.
#include <memory>
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/Singleton.h"
#include "platform/offerwall/Offerwall.h"

namespace game::shop {

using economy::Action;

class TapjoyController : public Singleton<TapjoyController> {
    VEX_COMPONENT(TapjoyController, Singleton<TapjoyController>)
public:
    static void RegisterOps(engine::OpRegistrar<TapjoyController>& ops) {
        ops.Add("OnApplicationPause", &TapjoyController::OnApplicationPause);
    }

    void OnEnable() override;
    void OnDisable() override;
    void ShowOfferWall(Action onComplete = nullptr, Action onFail = nullptr);
    void OnApplicationPause(bool paused);

    std::string offerWallPlacementName = "offerwall_unit";
    std::shared_ptr<platform::offerwall::Placement> offerwallPlacement;
    Action onShowOfferWallCompleted;
    Action onShowOfferWallFailed;
    bool isConnected = false;

private:
    platform::offerwall::Offerwall& Sdk();
    void Attach();
    void Detach();
    void Log(const std::string& line);
    void CloseOwnLoadingAlert();
    void EarnedCurrency(const std::string& currencyName, int amount);

    std::vector<std::function<void()>> detachers;
    bool loadingShown = false;
};

}  // namespace game::shop
