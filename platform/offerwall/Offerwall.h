#pragma once
// The offer-wall SDK of one world (`world.Service<platform::offerwall::Offerwall>()`) as a
// sandbox: connection, placements by name with content requests, the content's own screen,
// purchase and reward requests coming from the content, and the currency calls with their
// responses. All sixteen events are members below; answers come in a later frame.
//
// The offer wall's screen covers the game like the real SDK's: showing content delivers
// "OnApplicationPause" true to every component that registered it, dismissing it false.
//
// Controls: `contentAvailable` (fill), CompleteOffer(amount) (the player finished an offer:
// the balance grows and the next balance check reports the earned amount), QueueRewardRequest /
// QueuePurchaseRequest (sent when content shows), DismissContent() or `autoDismissSeconds`,
// and Script() with the operation names "Connect", "RequestContent", "GetCurrencyBalance",
// "AwardCurrency", "SpendCurrency" (Fail with the error text).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "platform/sandbox/Sandbox.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace platform::offerwall {

class Offerwall;

class Placement {
public:
    Placement(Offerwall& sdk, std::string name) : sdk(&sdk), name(std::move(name)) {}
    const std::string& GetName() const { return name; }
    void RequestContent();
    bool IsContentAvailable() const { return available; }
    bool IsContentReady() const { return ready; }
    void ShowContent();

private:
    friend class Offerwall;
    Offerwall* sdk;
    std::string name;
    bool available = false;
    bool ready = false;
};

// A purchase or reward request from the content; the game answers it.
class ActionRequest {
public:
    enum class State { Open, Completed, Cancelled };
    std::string requestId;
    std::string token;
    void Completed() { state = State::Completed; }
    void Cancelled() { state = State::Cancelled; }
    State GetState() const { return state; }

private:
    State state = State::Open;
};

class Offerwall {
public:
    explicit Offerwall(engine::World& world);
    ~Offerwall();

    // Events.
    sandbox::Event<> OnConnectSuccess;
    sandbox::Event<> OnConnectFailure;
    sandbox::Event<Placement&> OnRequestSuccess;
    sandbox::Event<Placement&, const std::string&> OnRequestFailure;
    sandbox::Event<Placement&> OnContentReady;
    sandbox::Event<Placement&> OnContentShow;
    sandbox::Event<Placement&> OnContentDismiss;
    sandbox::Event<Placement&, ActionRequest&, const std::string&> OnPurchaseRequest;  // product id
    sandbox::Event<Placement&, ActionRequest&, const std::string&, int> OnRewardRequest;  // item id, quantity
    sandbox::Event<const std::string&, int> OnAwardCurrencyResponse;  // currency name, balance
    sandbox::Event<const std::string&> OnAwardCurrencyResponseFailure;
    sandbox::Event<const std::string&, int> OnSpendCurrencyResponse;
    sandbox::Event<const std::string&> OnSpendCurrencyResponseFailure;
    sandbox::Event<const std::string&, int> OnGetCurrencyBalanceResponse;
    sandbox::Event<const std::string&> OnGetCurrencyBalanceResponseFailure;
    sandbox::Event<const std::string&, int> OnEarnedCurrency;  // currency name, amount

    void Connect();
    bool IsConnected() const { return connected; }
    // Placements are kept by name; asking twice gives the same one.
    std::shared_ptr<Placement> CreatePlacement(const std::string& name);
    void GetCurrencyBalance();
    void AwardCurrency(int amount);
    void SpendCurrency(int amount);

    // Sandbox controls and views.
    sandbox::OutcomeScript& Script() { return script; }
    std::string currencyName = "Gems";
    bool contentAvailable = true;
    double autoDismissSeconds = 3;  // <= 0: only DismissContent() closes it
    void CompleteOffer(int amount);
    void QueueRewardRequest(std::string itemId, int quantity);
    void QueuePurchaseRequest(std::string productId);
    void DismissContent();
    bool IsShowingContent() const { return showingPlacement != nullptr; }
    int Balance() const { return balance; }
    const std::vector<std::shared_ptr<ActionRequest>>& ActionRequests() const { return actionRequests; }

private:
    friend class Placement;
    void Request(Placement& p);
    void Show(Placement& p);

    engine::World& world;
    sandbox::OutcomeScript script;
    bool connected = false;
    bool connecting = false;
    std::map<std::string, std::shared_ptr<Placement>> placements;
    int balance = 0;
    int reportedBalance = 0;  // the balance the game has heard of
    std::vector<std::pair<std::string, int>> queuedRewards;
    std::vector<std::string> queuedPurchases;
    std::vector<std::shared_ptr<ActionRequest>> actionRequests;
    std::shared_ptr<Placement> showingPlacement;
    engine::Ref<engine::GameObject> screen;
    int showGeneration = 0;
    int nextRequest = 1;
};

}  // namespace platform::offerwall
