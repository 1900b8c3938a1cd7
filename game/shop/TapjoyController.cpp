/*
 * Opens the offer wall on request and turns reported earnings into gems. OnEnable() subscribes to
 * the SDK's events and then connects; a successful connection creates the placement that
 * ShowOfferWall() requests content for. A press made while the connection is still open waits
 * behind a loading alert until EndConnectWait() goes on with it or fails it. The handlers share
 * two pieces of state with the press: connectWait, the number of the waiting press, and
 * loadingShown, which says that the loading alert on screen is this controller's.
 */
#include "game/shop/TapjoyController.h"

#include "game/foundation/DebugLog.h"
#include "game/foundation/DialogController.h"
#include "game/rewards/RewardDataController.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using namespace platform::offerwall;

platform::offerwall::Offerwall& TapjoyController::Sdk() { return GetWorld().Service<Offerwall>(); }

void TapjoyController::Log(const std::string& line) { DebugLog::Log(line); }

void TapjoyController::OnEnable() {
    // The handlers are attached and isConnecting is set before Connect(), so an answer arriving
    // inside that call would still find its handler and could clear the flag.
    Attach();
    if (!Sdk().IsConnected() && !isConnecting) {
        isConnecting = true;
        Sdk().Connect();
    }
}

void TapjoyController::OnDisable() { Detach(); }

void TapjoyController::Attach() {
    if (!detachers.empty()) return;  // attached once, however often it is enabled
    Offerwall& sdk = Sdk();
    // The SDK can outlive this controller, so the handlers hold a Ref and check it on each call
    // instead of capturing a bare pointer.
    engine::Ref<TapjoyController> self(this);
    // The events have different signatures, so this generic lambda turns each subscription into
    // the same kind of undo step: a function without arguments that removes exactly this handler
    // by its token.
    auto add = [this](auto& event, auto handler) {
        int token = event.Add(std::move(handler));
        auto* ev = &event;
        // The SDK is a service of the world: it outlives every object in it.
        detachers.push_back([ev, token] { ev->Remove(token); });
    };
    add(sdk.OnConnectSuccess, [self] {
        auto* me = self.Get();
        if (!me) return;
        me->isConnected = true;
        me->isConnecting = false;
        // Created once and kept if the SDK connects again. It has to exist before
        // EndConnectWait(true), which requests content only when there is a placement.
        if (!me->offerwallPlacement) me->offerwallPlacement = me->Sdk().CreatePlacement(me->offerWallPlacementName);
        me->Log("Tapjoy: connected");
        me->EndConnectWait(true);
    });
    add(sdk.OnConnectFailure, [self] {
        auto* me = self.Get();
        if (!me) return;
        // With the flag cleared, a later enable may try to connect again, and a press without a
        // placement fails at once instead of waiting for an answer that has already come.
        me->isConnecting = false;
        me->Log("Tapjoy: connection failed");
        me->EndConnectWait(false);
    });
    add(sdk.OnRequestSuccess, [self](Placement& p) {
        auto* me = self.Get();
        if (!me) return;
        // A request can succeed and still bring nothing to show, so success alone does not open
        // the wall; the empty case goes to the fail callback.
        if (p.IsContentAvailable()) {
            if (me->onShowOfferWallCompleted) me->onShowOfferWallCompleted();
            me->CloseOwnLoadingAlert();
            p.ShowContent();
        } else {
            if (me->onShowOfferWallFailed) me->onShowOfferWallFailed();
            me->CloseOwnLoadingAlert();
            me->Log("Tapjoy: no content for " + p.GetName());
        }
    });
    add(sdk.OnRequestFailure, [self](Placement& p, const std::string& error) {
        auto* me = self.Get();
        if (!me) return;
        me->CloseOwnLoadingAlert();
        me->Log("Tapjoy: request for " + p.GetName() + " failed: " + error);
    });
    add(sdk.OnContentReady, [self](Placement& p) {
        if (auto* me = self.Get()) me->Log("Tapjoy: content ready for " + p.GetName());
    });
    add(sdk.OnContentShow, [self](Placement& p) {
        auto* me = self.Get();
        if (!me) return;
        // Does nothing when the request handler has already closed the alert.
        me->CloseOwnLoadingAlert();
        me->Log("Tapjoy: content shown for " + p.GetName());
    });
    add(sdk.OnContentDismiss, [self](Placement& p) {
        if (auto* me = self.Get()) me->Log("Tapjoy: content dismissed for " + p.GetName());
    });
    // Requests from the content are acknowledged; the game grants nothing for them.
    add(sdk.OnPurchaseRequest, [self](Placement&, ActionRequest& request, const std::string& productId) {
        // Outside the check of self, so the request is answered even when the controller is gone;
        // only the log line needs it.
        request.Completed();
        if (auto* me = self.Get()) me->Log("Tapjoy: purchase request " + productId);
    });
    add(sdk.OnRewardRequest, [self](Placement&, ActionRequest& request, const std::string& itemId, int quantity) {
        request.Completed();
        if (auto* me = self.Get()) me->Log("Tapjoy: reward request " + itemId + " x" + std::to_string(quantity));
    });
    // Makes handlers that only log a currency answer. `what` is kept as a bare pointer for as long
    // as the subscription lasts, so pass string literals.
    auto balance = [self](const char* what) {
        return [self, what](const std::string& currencyName, int value) {
            if (auto* me = self.Get())
                me->Log(std::string("Tapjoy: ") + what + " " + currencyName + " " + std::to_string(value));
        };
    };
    auto failure = [self](const char* what) {
        return [self, what](const std::string& error) {
            if (auto* me = self.Get()) me->Log(std::string("Tapjoy: ") + what + " failed: " + error);
        };
    };
    add(sdk.OnAwardCurrencyResponse, balance("award currency"));
    add(sdk.OnAwardCurrencyResponseFailure, failure("award currency"));
    add(sdk.OnSpendCurrencyResponse, balance("spend currency"));
    add(sdk.OnSpendCurrencyResponseFailure, failure("spend currency"));
    add(sdk.OnGetCurrencyBalanceResponse, balance("currency balance"));
    add(sdk.OnGetCurrencyBalanceResponseFailure, failure("currency balance"));
    add(sdk.OnEarnedCurrency, [self](const std::string& currencyName, int amount) {
        if (auto* me = self.Get()) me->EarnedCurrency(currencyName, amount);
    });
}

// Emptying the list matters as much as removing the handlers: Attach() returns early while it
// holds anything, so the next enable could not subscribe again.
void TapjoyController::Detach() {
    for (auto& d : detachers) d();
    detachers.clear();
}

// Takes one of three ways: with a placement it requests content now, with no connection under way
// it shows the failure dialog, and otherwise the press waits. A new press replaces the callbacks
// of the one before it.
void TapjoyController::ShowOfferWall(Action onComplete, Action onFail) {
    onShowOfferWallCompleted = std::move(onComplete);
    onShowOfferWallFailed = std::move(onFail);
    if (offerwallPlacement) {
        RequestContent();
        return;
    }
    if (!isConnecting) {
        ShowLoadFailed();
        return;
    }
    // Still connecting (the login started it): the press waits for it, within its limit.
    if (!loadingShown) DialogController::ShowLoadingAlertDialog(Term("OfferWall/Loading"), false);
    loadingShown = true;
    // Each waiting press gets its own number, so an old timer cannot end a newer wait. If press 1
    // is followed by press 2, timer 1 finds connectWait at 2 and does nothing, and press 2 keeps
    // its full time. Numbers start at 1, so no timer matches the 0 of an ended wait.
    const int mine = connectWait = ++connectWaits;
    engine::Ref<TapjoyController> self(this);
    Delay(
        connectWaitSeconds,
        [self, mine] {
            auto* me = self.Get();
            if (!me || me->connectWait != mine) return;
            me->Log("Tapjoy: the connection did not come in time");
            me->EndConnectWait(false);
        },
        true);
}

void TapjoyController::EndConnectWait(bool connected) {
    // Connection answers also come when no press waits, as after the connect in OnEnable(); they
    // must open neither the wall nor a failure dialog.
    if (connectWait == 0) return;
    // Cleared before going on, so the timer and a late answer cannot end the same press twice.
    connectWait = 0;
    if (connected && offerwallPlacement) {
        RequestContent();
        return;
    }
    CloseOwnLoadingAlert();
    ShowLoadFailed();
}

// Needs a placement; both callers check for it. A press that waited for the connection already
// shows the alert, and the flag keeps a second one from opening. The answer arrives in the request
// handlers set up by Attach().
void TapjoyController::RequestContent() {
    if (!loadingShown) DialogController::ShowLoadingAlertDialog(Term("OfferWall/Loading"), false);
    loadingShown = true;
    offerwallPlacement->RequestContent();
}

void TapjoyController::ShowLoadFailed() {
    DialogController::ShowConfirmAlertDialog(Term("OfferWall/LoadFailed"), Term("OfferWall/LoadFailedContent"), true,
                                             false, nullptr, nullptr, Term("Yes"), Term("No"));
}

void TapjoyController::OnApplicationPause(bool paused) {
    // Asked on return to the foreground, once connected; the answer goes to the balance handlers,
    // which log it.
    if (!paused && isConnected) Sdk().GetCurrencyBalance();
}

void TapjoyController::EarnedCurrency(const std::string& currencyName, int amount) {
    Log("Tapjoy: earned " + currencyName + " " + std::to_string(amount));
    // Zero and negative amounts are logged but grant nothing. The currency's name plays no part in
    // the grant: 25 of it gives 25 "Gem".
    if (amount <= 0) return;
    rewards::RewardDataController::Instance()->GotRewards({{"Gem", amount}}, true);
}

void TapjoyController::CloseOwnLoadingAlert() {
    // The alert belongs to DialogController and other code may have opened it, so it is closed
    // only if this controller did so.
    if (!loadingShown) return;
    loadingShown = false;
    DialogController::CloseLoadingAlertDialog();
}

}  // namespace game::shop
