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
    // The connection this controller started has not answered yet.
    bool isConnecting = false;
    // Seconds of real time a press made while connecting waits for the connection.
    float connectWaitSeconds = 10;

private:
    platform::offerwall::Offerwall& Sdk();
    void Attach();
    void Detach();
    void Log(const std::string& line);
    void CloseOwnLoadingAlert();
    void RequestContent();
    void ShowLoadFailed();
    // A press waiting for the connection: goes on with it, or fails when it fails or times out.
    void EndConnectWait(bool connected);
    void EarnedCurrency(const std::string& currencyName, int amount);

    std::vector<std::function<void()>> detachers;
    bool loadingShown = false;
    int connectWait = 0;  // numbers the presses waiting for the connection; 0: none waits
    int connectWaits = 0;
};

}  // namespace game::shop
