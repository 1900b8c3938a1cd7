// Purchases in a game process killed at random moments: each time the backend is opened again
// and what it keeps must hold the gems taken and the units bought in step.
#include <random>

#include "EconomyStandIns.h"
#include "game/backend/PlayFabManager.h"
#include "support/KilledChild.h"

namespace economytest {
namespace {

constexpr int kStartGems = 40000;  // one grant within the shipped grant policy
constexpr const char* kItem = "Item_Health";
constexpr int kPrice = 10;  // Item_Health's price in the shipped catalogue

// What the backend keeps for the player: its gems and the units of the item its record holds.
std::pair<int, int> Kept(BackendService& service, const std::string& customId) {
    auto who = service.LoginWithCustomID(service.Settings().titleId, customId, false);
    EXPECT_TRUE(who) << who.Err().Report();
    if (!who) return {-1, -1};
    const std::string& t = who.Value().sessionTicket;
    const int gems = service.GetUserInventory(t).Value().virtualCurrency.at("GE");
    auto data = service.GetUserData(t, "", {});
    int units = 0;
    if (data && data.Value().count("Items")) {
        const nlohmann::json record = Json(data.Value().at("Items").value);
        for (const auto& e : record["listItem"])
            if (e["ID"] == kItem) units += e["Quantity"].get<int>();
    }
    return {gems, units};
}

TEST_F(EconomyFixture, APurchaseKilledAtAnyMomentTakesTheGemsOnlyWithTheItem) {
    OpenService(true);
    std::string customId;
    {
        auto g = Start();
        g->SetBalance("GE", kStartGems);
        auto use = g->Use();
        customId = "device-1" + game::PlayFabManager::Instance()->customeIDPlus;
    }
    service.reset();  // the child process opens the file; one process holds it at a time

    std::mt19937 random(63);
    int purchasesSeen = 0;
    for (int kill = 0; kill < 40; ++kill) {
        const int delay = std::uniform_int_distribution<int>(0, 30000)(random);
        const bool reached = vtest::RunAndKill(
            [this](const std::function<void()>& ready) {
                Reopen();
                auto g = Start();
                auto* cc = CurrencyController::Instance();
                auto* items = ItemDataController::Instance();
                if (!g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }) ||
                    !g->Await([&](auto ok, auto fail) { items->GetAndSetData(ok, fail); }))
                    return;
                ready();
                for (;;) {
                    bool done = false;
                    items->BuyItem(kItem, [&] { done = true; }, [&](const std::string&) { done = true; });
                    for (int frame = 0; frame < 60 && !done; ++frame) g->tw.Step();
                }
            },
            delay);
        ASSERT_TRUE(reached) << "kill " << kill << ": the child never began buying";
        Reopen();
        const auto [gems, units] = Kept(*service, customId);
        const int spent = kStartGems - gems;
        ASSERT_EQ(spent, units * kPrice) << "kill " << kill << " after " << delay << " us: " << spent
                                         << " gems taken for " << units << " units";
        purchasesSeen = units;
        service.reset();
    }
    EXPECT_GT(purchasesSeen, 0) << "the kills did not fall among purchases";
}

}  // namespace
}  // namespace economytest
