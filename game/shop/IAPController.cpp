/*
 * Reads the product list, starts the store with it and carries each purchase from request to
 * credit. PurchaseProduct records the request and hands it to the store; the store calls
 * ProcessPurchase, which passes the receipt through Verify to the backend, and Verified credits,
 * confirms and answers. Purchases that no request waits for, such as those redelivered at start-up
 * or credited on a retry, go to CreditUnclaimed instead. The request number and
 * lastPurchaseProductID together decide whether a result belongs to the waiting caller.
 */
#include "game/shop/IAPController.h"

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/economy/CurrencyController.h"
#include "game/foundation/DialogController.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/ShopUi.h"
#include "game/shop/TodayPackPanel.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"

namespace game::shop {

using namespace platform::store;
namespace backend = platform::backend;

namespace {

StoreSandbox& Store() { return engine::CurrentWorld().Service<StoreSandbox>(); }
engine::Log& Log() { return engine::CurrentWorld().GetLog(); }

ProductType TypeOf(int type) {
    switch (type) {
        case 0: return ProductType::Consumable;
        case 2: return ProductType::Subscription;
        // Type 1 and any unknown number end up here, so a Type of 7 is registered as
        // non-consumable.
        default: return ProductType::NonConsumable;
    }
}

}  // namespace

void IAPController::GetAndSetData(Action onComplete, OnFail onFail) {
    GetBaseDataOnServer(
        [onComplete] {
            // Completion means the list was read and the store was asked to start, not that the
            // store is ready; IsInitialized tells that.
            if (auto* me = Instance()) me->InitializePurchasing();
            if (onComplete) onComplete();
        },
        onFail);
}

void IAPController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &IAPController::baseData, {"IAPController", KEYBASEDATAONSERVER, TableNeed::Required, false},
                   std::move(onComplete), std::move(onFail));
}

void IAPController::InitializePurchasing() {
    // The flags behind this check are shared by all instances in the world, so a replacement
    // instance does not start the store again.
    if (IsInitialized()) return;
    std::vector<ProductDefinition> products;
    for (const auto& p : baseData.ListIAPProduct) products.push_back({p.SKU, TypeOf(p.Type), ""});
    // The listener reaches whichever instance is live when the store answers.
    StoreListener listener;
    listener.onInitialized = [] { Instance()->OnInitialized(); };
    listener.onInitializeFailed = [](InitializationFailureReason r) { Instance()->OnInitializeFailed(r); };
    listener.processPurchase = [](const PurchaseEvent& e) { return Instance()->ProcessPurchase(e); };
    listener.onPurchaseFailed = [](const Product& p, PurchaseFailureReason r) { Instance()->OnPurchaseFailed(p, r); };
    Store().Initialize(std::move(listener), products);
}

void IAPController::OnInitialized() {
    S().m_StoreController = true;
    S().m_StoreExtensionProvider = true;
    Log().Info("OnInitialized: PASS");
}

// The flags stay false, so purchases are refused and InitializePurchasing may be called again.
void IAPController::OnInitializeFailed(InitializationFailureReason reason) {
    Log().Info("OnInitializeFailed InitializationFailureReason:" + platform::store::ToString(reason));
}

void IAPController::PurchaseProduct(const std::string& productId, Action complete, OnFail fail) {
    // Id, callbacks and number are stored before any check: the refusals below answer through
    // them, and ProcessPurchase compares the store's product with this id.
    lastPurchaseProductID = productId;
    onComplete = std::move(complete);
    onFail = std::move(fail);
    const int mine = ++request;
    if (!IsInitialized()) {
        lastPurchaseProductID.clear();
        Log().Info("BuyProductID FAIL. Not initialized.");
        Answer(mine, false, "the store is not initialized");
        return;
    }
    const Product* product = Store().WithID(productId);
    if (!product || !product->availableToPurchase) {
        Log().Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        // The caller hears of it, and no stale callback waits for some later purchase.
        lastPurchaseProductID.clear();
        Answer(mine, false, "the product " + productId + " is not available for purchase");
        return;
    }
    Log().Info(onComplete ? "NotNull" : "Null");
    Log().Info("Purchasing product asychronously: '" + product->definition.id + "'");
    Store().InitiatePurchase(product->definition.id);
}

void IAPController::RestorePurchases() {
    if (!IsInitialized()) {
        Log().Info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    if (platformName == "IPhonePlayer" || platformName == "OSXPlayer") {
        Log().Info("RestorePurchases started ...");
        Store().RestoreTransactions([](bool result) {
            Log().Info("RestorePurchases continuing: " + std::string(result ? "True" : "False") +
                       ". If no further messages, no purchases available to restore.");
        });
        return;
    }
    Log().Info("RestorePurchases FAIL. Not supported on this platform. Current = " + platformName);
}

PurchaseProcessingResult IAPController::ProcessPurchase(const PurchaseEvent& e) {
    const Product& p = e.purchasedProduct;
    Log().Info("Purchase Complete -" + p.transactionID);
    Verification v;
    v.productId = p.definition.id;
    v.receipt = p.receipt;
    v.transactionId = p.transactionID;
    // Credited by the product the store reports, never by what was asked for last.
    v.claimed = !lastPurchaseProductID.empty() && lastPurchaseProductID == v.productId;
    // The number is copied because a newer request may start before the backend replies.
    v.request = request;
    if (v.claimed) {
        DialogController::ShowLoadingAlertDialog(Term("Processing"), false);
        loadingShown = true;
    }
    Verify(std::move(v));
    // Finished on the store's side once the backend has recorded it.
    return PurchaseProcessingResult::Pending;
}

void IAPController::Verify(Verification v) {
    auto* gateway = PlayFabManager::Instance();
    if (!gateway->IsSignedIn()) {
        // The gateway sends nothing without a player: the purchase waits at the store as when
        // the backend is not reached, and is sent again.
        Verified(v, backend::Result<backend::ReceiptRedemption>(
                        backend::Error{backend::ErrorCode::NotSignedIn, "no player is signed in"}));
        return;
    }
    gateway->RedeemStoreReceipt(kCatalog, v.receipt, [v](const backend::Result<backend::ReceiptRedemption>& r) {
        if (auto* me = Instance()) me->Verified(v, r);
    });
}

// Settles one backend reply. Success and an already used receipt confirm the purchase at the
// store; a receipt that is rejected or not found is left pending; any other error is left pending
// and retried.
void IAPController::Verified(const Verification& v, const backend::Result<backend::ReceiptRedemption>& r) {
    auto closeLoading = [this] {
        if (!loadingShown) return;
        loadingShown = false;
        DialogController::CloseLoadingAlertDialog();
    };
    if (r) {
        // The amounts come from the backend's reply, not from the pack. They are applied before
        // the store is told that the purchase is finished.
        for (const auto& [code, amount] : r.Value().credited)
            economy::CurrencyController::Instance()->ApplyBackendChange(code, amount);
        Store().ConfirmPendingPurchase(v.productId);
        closeLoading();
        if (v.claimed && v.request == request && lastPurchaseProductID == v.productId) {
            // Cleared before Answer, since the caller's completion may start another purchase
            // whose id must not be erased.
            lastPurchaseProductID.clear();
            Answer(v.request, true);
        } else {
            // Also reached by a claimed purchase whose caller has since been replaced by a newer
            // request.
            CreditUnclaimed(v.productId);
        }
        return;
    }
    const backend::Error& err = r.Err();
    Log().Error("IAPController: the purchase " + v.transactionId + " of " + v.productId +
                " was not credited: " + err.Report());
    // Worked out once, up front: the code below clears the id, and Answer may start a new request,
    // yet the dialogs further down still need to know whose purchase this was.
    const bool mine = v.claimed && v.request == request && lastPurchaseProductID == v.productId;
    if (err.code == backend::ErrorCode::ReceiptAlreadyUsed) {
        // Credited before (an earlier run, or a reply that was lost): the store may finish it.
        Store().ConfirmPendingPurchase(v.productId);
        closeLoading();
        if (mine) {
            lastPurchaseProductID.clear();
            Answer(v.request, false, err.Report());
        }
        return;
    }
    closeLoading();
    if (mine) {
        lastPurchaseProductID.clear();
        Answer(v.request, false, err.Report());
    }
    if (err.code == backend::ErrorCode::InvalidReceipt || err.code == backend::ErrorCode::NotFound) {
        // Left unfinished at the store: it comes again at the next start, when the catalogue
        // may know the product; a forged receipt simply never redeems.
        if (mine) DialogController::ShowConfirmAlertDialog(Term("PurchaseFailed"), Term("PurchaseNotVerified"), true, false);
        return;
    }
    // The backend was not reached: the purchase stays safe at the store and is sent again.
    if (mine) DialogController::ShowConfirmAlertDialog(Term("PurchaseFailed"), Term("PurchaseWillBeCredited"), true, false);
    Verification again = v;
    // The caller has just been told of the failure, so the retry must not count as its request. If
    // the first try fails and the one 15 seconds later succeeds, the currency is credited and
    // CreditUnclaimed does the rest. Further failures show no dialog, and the retries have no
    // limit.
    again.claimed = false;
    engine::Ref<IAPController> self(this);
    Delay(
        verifyRetrySeconds, [self, again] {
            if (auto* me = self.Get()) me->Verify(again);
        },
        true);
}

void IAPController::Answer(int which, bool ok, const std::string& reason) {
    // Only the newest request can be answered: a result for request 4 that arrives after request 5
    // has begun is dropped.
    if (which != request) return;
    // Moved out before they run, so that a callback which starts another purchase does not have
    // its new callbacks cleared.
    Action done = std::move(onComplete);
    OnFail failed = std::move(onFail);
    // Completion and failure each answer once; the other is dropped with it.
    onComplete = nullptr;
    onFail = nullptr;
    if (!ok) Fail(failed, reason);
    else if (done) done();
}

void IAPController::OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) {
    // A failure of some other product (a second purchase refused as already pending) leaves
    // the waiting request alone.
    if (product.definition.id == lastPurchaseProductID || lastPurchaseProductID.empty()) {
        // Read before the id is cleared. With no request waiting, the failure is only logged.
        const bool waiting = !lastPurchaseProductID.empty();
        lastPurchaseProductID.clear();
        if (waiting) Answer(request, false, "the store refused the purchase: " + platform::store::ToString(reason));
    }
    Log().Info("OnPurchaseFailed: FAIL. Product: '" + product.definition.storeSpecificId +
               "', PurchaseFailureReason: " + platform::store::ToString(reason));
}

void IAPController::CreditDeferred() {
    // The list is emptied first because CreditUnclaimed adds to it again while the records are
    // still not loaded, and growing a vector during a loop over it would break the loop.
    auto products = std::move(deferredProducts);
    deferredProducts.clear();
    for (const auto& id : products) CreditUnclaimed(id);
}

void IAPController::CreditUnclaimed(const std::string& productId) {
    if (!VIPDataController::Instance()->loaded) {
        // The currency is credited already; the top-up and VIP records wait to be read first.
        deferredProducts.push_back(productId);
        return;
    }
    Log().Info("IAPController: crediting " + productId + ", which no request waits for");
    // Currency packs are searched before the today packs, and the first match ends the search, so
    // an SKU found in both lists is granted once, as a currency pack. Packs without an SKU are
    // skipped.
    for (const auto& pack : economy::CurrencyController::Instance()->currencyPacks.listCurrencyPack)
        if (!pack.SKU.empty() && pack.SKU == productId) {
            ListCurrenyPackItem::Purchased(pack);
            return;
        }
    for (const auto& pack : TopUpDataController::Instance()->baseData.ListTodayPack)
        if (!pack.SKU.empty() && pack.SKU == productId) {
            TodayPackPanel::Purchased(pack);
            return;
        }
    Log().Warning("IAPController: " + productId + " is no pack the game sells; recorded, nothing more granted");
}

}  // namespace game::shop
