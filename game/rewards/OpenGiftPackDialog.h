#pragma once
// Opens one gift pack: the closed pack plays, opens after a moment, and its drawn contents go to
// the grant that queued it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/DialogController.h"
#include "game/rewards/RewardDataController.h"

namespace game::rewards {

class OpenGiftPackDialog : public DialogController {
    VEX_COMPONENT(OpenGiftPackDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<OpenGiftPackDialog>&) {}

    static constexpr const char* kName = "OpenGiftPackDialog";
    static constexpr float kOpenDelay = 1.7f;
    static constexpr float kOpenedTime = 0.3f;

    using Opened = std::function<void(RewardDataController::RewardList drawn)>;

    engine::Ref<engine::GameObject> giftPackAnimation;
    engine::Ref<engine::GameObject> giftPackIcon;
    engine::Ref<engine::GameObject> openedEffect;
    std::string giftPackID;
    RewardDataController::GiftPackRewards::GiftPackData giftPackData;
    std::function<void()> onOpenGiftPackCompleted;  // not used
    std::shared_ptr<std::vector<std::string>> listGiftPackID = std::make_shared<std::vector<std::string>>();
    // Where the drawn contents go; without it they are granted here, with the congratulation.
    Opened onOpened;

    void OnAwake() override;
    // Takes the queue and selects its first pack.
    void Set(std::shared_ptr<std::vector<std::string>> listGiftPackID);
    void Set(const std::string& giftPackID);

    // Shows a new gift-pack dialog for `pack`; null when there is no template.
    static OpenGiftPackDialog* ShowNew(const std::string& pack, Opened onOpened);
    // A pack claimed inside a one-write pair: drawn and granted now, in the request that carries
    // the claim's mark, and shown when the player opens it.
    static OpenGiftPackDialog* ShowClaimed(const std::string& pack);

private:
    void Open();
};

}  // namespace game::rewards
