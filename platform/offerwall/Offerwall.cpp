/*
 * Imitates an offer wall SDK for a game. Most calls take a scripted Outcome and hand
 * sandbox::Answer a callback that reports success or failure; a Drop outcome ends the call with no
 * report. A placement is requested, becomes ready, is shown and is dismissed, one on screen at a
 * time. The currency calls share `balance` and `reportedBalance`, whose difference is what the
 * player earned since the game last heard.
 */
#include "platform/offerwall/Offerwall.h"

#include "engine/World.h"

namespace platform::offerwall {

using sandbox::Outcome;

void Placement::RequestContent() {
    if (sdk) sdk->Request(*this);
}

void Placement::ShowContent() {
    if (sdk) sdk->Show(*this);
}

Offerwall::Offerwall(engine::World& w) : world(w) {}

Offerwall::~Offerwall() {
    // The game may hold a placement longer than the wall. Clearing the pointer turns its later
    // calls into no-ops.
    for (auto& [name, p] : placements) p->sdk = nullptr;
}

void Offerwall::Connect() {
    if (connected || connecting) return;
    Outcome o = script.Take("Connect");
    // Leaves before `connecting` is set, so a dropped attempt does not block the next Connect.
    if (o.kind == Outcome::Kind::Drop) return;
    connecting = true;
    sandbox::Answer(world, 0, [this, o] {
        connecting = false;
        if (o.kind == Outcome::Kind::Succeed) {
            connected = true;
            OnConnectSuccess();
        } else {
            OnConnectFailure();
        }
    });
}

// The same name gives the same object each time, so state set through one holder is seen by the
// others.
std::shared_ptr<Placement> Offerwall::CreatePlacement(const std::string& name) {
    auto& p = placements[name];
    if (!p) p = std::make_shared<Placement>(*this, name);
    return p;
}

void Offerwall::Request(Placement& p) {
    Outcome o = script.Take("RequestContent");
    if (o.kind == Outcome::Kind::Drop) return;
    // Looks up the shared pointer for the reference, so the callback keeps the placement alive.
    auto self = CreatePlacement(p.name);
    // The state at the time of the call decides: a connection completed before the answer does not
    // rescue this request.
    bool wasConnected = connected;
    sandbox::Answer(world, 0, [this, o, self, wasConnected] {
        if (!wasConnected) {
            OnRequestFailure(*self, "The SDK is not connected");
            return;
        }
        if (o.kind != Outcome::Kind::Succeed) {
            OnRequestFailure(*self, o.error.empty() ? "Content request failed" : o.error);
            return;
        }
        self->available = contentAvailable;
        self->ready = false;
        OnRequestSuccess(*self);
        if (self->available)
            sandbox::Answer(world, 0, [this, self] {
                // Show clears `available`, so a placement shown in the meantime is not announced
                // as ready.
                if (!self->available) return;
                self->ready = true;
                OnContentReady(*self);
            });
    });
}

void Offerwall::Show(Placement& p) {
    if (!p.available || showingPlacement) return;  // the real SDK ignores it too
    auto self = CreatePlacement(p.name);
    // Content is used up by showing it; another Show needs a new request first.
    self->available = false;
    self->ready = false;
    showingPlacement = self;
    // Numbers this showing. Callbacks compare their copy with the current number, and a stale one
    // does nothing.
    int gen = ++showGeneration;
    sandbox::Answer(world, 0, [this, self, gen] {
        if (showGeneration != gen || showingPlacement != self) return;
        // The game is paused before the screen opens and resumed after OnContentDismiss, so both
        // content callbacks run while it is paused.
        sandbox::DeliverApplicationPause(world, true);
        screen = sandbox::ShowScreen(world, "Offer wall: " + self->name);
        OnContentShow(*self);
        for (auto& item : queuedPurchases) {
            auto req = std::make_shared<ActionRequest>();
            // Purchases and rewards draw on one counter, so no number repeats between them.
            req->requestId = "purchase-" + std::to_string(nextRequest++);
            actionRequests.push_back(req);
            OnPurchaseRequest(*self, *req, item);
        }
        for (auto& [item, qty] : queuedRewards) {
            auto req = std::make_shared<ActionRequest>();
            req->requestId = "reward-" + std::to_string(nextRequest++);
            actionRequests.push_back(req);
            OnRewardRequest(*self, *req, item, qty);
        }
        queuedPurchases.clear();
        queuedRewards.clear();
        if (autoDismissSeconds > 0)
            sandbox::Answer(world, autoDismissSeconds, [this, gen] {
                // If the player closed this screen and another is up, the numbers differ and the
                // newer one stays.
                if (showGeneration == gen) DismissContent();
            });
    });
}

void Offerwall::DismissContent() {
    // Needs the screen as well as the placement.
    if (!showingPlacement || !screen) return;
    // Moved out before the callback, so OnContentDismiss can already ask for another placement to
    // be shown.
    auto p = std::move(showingPlacement);
    ++showGeneration;
    sandbox::CloseScreen(world, screen);
    OnContentDismiss(*p);
    sandbox::DeliverApplicationPause(world, false);
}

void Offerwall::GetCurrencyBalance() {
    Outcome o = script.Take("GetCurrencyBalance");
    if (o.kind == Outcome::Kind::Drop) return;
    sandbox::Answer(world, 0, [this, o] {
        if (!connected || o.kind != Outcome::Kind::Succeed) {
            OnGetCurrencyBalanceResponseFailure(!connected ? "The SDK is not connected"
                                                           : (o.error.empty() ? "Balance request failed" : o.error));
            return;
        }
        OnGetCurrencyBalanceResponse(currencyName, balance);
        // A balance that grew since the game last heard of it is earned currency.
        if (balance > reportedBalance) {
            int earned = balance - reportedBalance;
            reportedBalance = balance;
            OnEarnedCurrency(currencyName, earned);
        }
        reportedBalance = balance;
    });
}

void Offerwall::AwardCurrency(int amount) {
    Outcome o = script.Take("AwardCurrency");
    if (o.kind == Outcome::Kind::Drop) return;
    sandbox::Answer(world, 0, [this, o, amount] {
        if (!connected || o.kind != Outcome::Kind::Succeed || amount <= 0) {
            OnAwardCurrencyResponseFailure(!connected ? "The SDK is not connected"
                                           : amount <= 0 ? "The amount must be above 0"
                                                         : (o.error.empty() ? "Award failed" : o.error));
            return;
        }
        balance += amount;
        // Moving both figures by the same amount keeps their difference, so earnings not yet
        // announced stay pending. SpendCurrency does the same downwards.
        reportedBalance += amount;  // the game asked for it: not earned through offers
        OnAwardCurrencyResponse(currencyName, balance);
    });
}

void Offerwall::SpendCurrency(int amount) {
    Outcome o = script.Take("SpendCurrency");
    if (o.kind == Outcome::Kind::Drop) return;
    sandbox::Answer(world, 0, [this, o, amount] {
        std::string error;
        // The first failing check supplies the message, and the balance is touched only when none
        // fails. Spending the exact balance is allowed and leaves 0.
        if (!connected) error = "The SDK is not connected";
        else if (o.kind != Outcome::Kind::Succeed) error = o.error.empty() ? "Spend failed" : o.error;
        else if (amount <= 0) error = "The amount must be above 0";
        else if (amount > balance) error = "Balance too low";
        if (!error.empty()) {
            OnSpendCurrencyResponseFailure(error);
            return;
        }
        balance -= amount;
        reportedBalance -= amount;
        OnSpendCurrencyResponse(currencyName, balance);
    });
}

// Raises the balance silently; the game learns of it as earned currency at its next successful
// GetCurrencyBalance. Amounts of 0 or less are ignored.
void Offerwall::CompleteOffer(int amount) {
    if (amount > 0) balance += amount;
}

// Queued items wait for the next showing, which delivers purchases before rewards and then empties
// both queues.
void Offerwall::QueueRewardRequest(std::string itemId, int quantity) { queuedRewards.emplace_back(std::move(itemId), quantity); }
void Offerwall::QueuePurchaseRequest(std::string productId) { queuedPurchases.push_back(std::move(productId)); }

}  // namespace platform::offerwall
