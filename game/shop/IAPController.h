#pragma once
// The one gateway to the store: reads the product list at login, initialises the store with it
// and runs one purchase at a time. A completed store purchase is verified by the backend (its
// signed receipt, redeemed once) before anything is credited; the store hears the purchase is
// finished only when the backend has recorded it, so nothing paid for is ever lost.
#include <functional>
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"
#include "platform/backend/BackendTypes.h"
#include "platform/store/StoreSandbox.h"

namespace game::shop {

using economy::Action;

class IAPController : public Singleton<IAPController> {
    VEX_COMPONENT(IAPController, Singleton<IAPController>)
public:
    static void RegisterOps(engine::OpRegistrar<IAPController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "IAPBaseData";
    // The backend catalogue that records store purchases.
    static constexpr const char* kCatalog = "Currency";

    struct IAPProduct {
        std::string SKU;
        std::string DisplayName;
        int Type = 1;  // 0 consumable, 1 non-consumable, 2 subscription
        VEX_RECORD(IAPProduct, VEX_FIELD(SKU), VEX_FIELD(DisplayName), VEX_FIELD(Type))
    };
    struct BaseData {
        std::vector<IAPProduct> ListIAPProduct;
        VEX_RECORD(BaseData, VEX_FIELD(ListIAPProduct))
    };

    // The store's controller is shared by every instance of this class in the world.
    struct Statics {
        bool m_StoreController = false;
        bool m_StoreExtensionProvider = false;
    };
    static Statics& S() { return StaticsOf<IAPController>(); }

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void InitializePurchasing();
    bool IsInitialized() const { return S().m_StoreController && S().m_StoreExtensionProvider; }
    void PurchaseProduct(const std::string& productId, Action onComplete, OnFail onFail = nullptr);
    void RestorePurchases();

    // The store's listener.
    void OnInitialized();
    void OnInitializeFailed(platform::store::InitializationFailureReason reason);
    platform::store::PurchaseProcessingResult ProcessPurchase(const platform::store::PurchaseEvent& e);
    void OnPurchaseFailed(const platform::store::Product& product, platform::store::PurchaseFailureReason reason);

    Action onComplete;
    OnFail onFail;
    BaseData baseData;
    std::string lastPurchaseProductID;
    // The player platform ("IPhonePlayer", "OSXPlayer" restore through the store).
    std::string platformName = "LinuxPlayer";
    // Seconds of real time before a purchase the backend could not be reached for is sent again.
    float verifyRetrySeconds = 15;

private:
    struct Verification {
        std::string productId;
        std::string receipt;
        std::string transactionId;
        bool claimed = false;  // a waiting request asked for this product
        int request = 0;
    };
    void Verify(Verification v);
    void Verified(const Verification& v, const platform::backend::Result<platform::backend::ReceiptRedemption>& r);
    // Runs and clears the waiting request's completion (or failure) when `request` is still it.
    // `reason`: why a purchase failed, for its caller.
    void Answer(int request, bool ok, const std::string& reason = "");
    // A completed purchase no request waits for: credited by what the product is.
    void CreditUnclaimed(const std::string& productId);

public:
    // Runs the bookkeeping of purchases the store delivered before the player's top-up and VIP
    // records were loaded (a store finishing an earlier run's purchase at start-up); the VIP
    // loader calls it once they are in.
    void CreditDeferred();

private:
    std::vector<std::string> deferredProducts;

    int request = 0;           // numbers the purchase requests
    bool loadingShown = false;  // the "Processing" alert this controller opened
};

}  // namespace game::shop
