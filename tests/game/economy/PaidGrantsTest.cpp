// What a price buys, for each thing bought with currency: the charge and the record that holds
// the thing reach the backend as one request. A backend that refuses every plain record write
// still ends with both (a charge sent alone would land without its thing), and one that refuses
// the combined request ends with neither, in the game's memory as on the backend.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/menu/weapons/GunFragsBoxController.h"
#include "game/menu/weapons/SecondWeaponFragsBoxController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "platform/backend/BackendClient.h"
#include "support/GameFixture.h"

namespace {

using game::character::CharacterSkinDataController;
using game::character::GemstoneDataController;
using game::weapons::GunDataController;
using game::weapons::SecondWeaponDataController;
using platform::backend::ErrorCode;
using platform::backend::Fault;

int SumOf(const nlohmann::json& list, const char* field) {
    int sum = 0;
    if (list.is_array())
        for (const auto& e : list) sum += e.value(field, 0);
    return sum;
}

class PaidGrantsTest : public ::testing::Test {
protected:
    vtest::SignedInGame s;
    engine::World::Scope use{s.W().W()};

    void SetUp() override {
        s.LoadRewardOwners();
        s.Settle();
    }

    // A frag box tile as the weapon panel makes it, opened with currency.
    template <class Tile>
    void OpenBox(const std::string& boxID) {
        auto* go = s.W()->CreateObject("FragsBox");
        auto* tile = go->AddComponent<Tile>();
        tile->Set(boxID);
        tile->OpenByCurrency();
    }

    struct Case {
        const char* name;
        const char* currency;
        int price;
        std::function<void(PaidGrantsTest&)> buy;
        // How much of the thing the game holds in memory, and the backend's record.
        std::function<int()> held;
        std::function<int(PaidGrantsTest&)> stored;
    };

    static std::vector<Case> Cases() {
        auto skins = [] {
            int n = 0;
            for (const auto& e : CharacterSkinDataController::Instance()->dataOnServer.ListCharacterSkin)
                n += e.CharacterSkinID == "CharacterSkin_03";
            return n;
        };
        auto storedSkins = [](PaidGrantsTest& t) {
            int n = 0;
            const auto rec = t.s.StoredJson(CharacterSkinDataController::KEYDATAONSERVER);
            if (rec.is_object())
                for (const auto& e : rec["ListCharacterSkin"]) n += e["CharacterSkinID"] == "CharacterSkin_03";
            return n;
        };
        auto gemstones = [] {
            int n = 0;
            for (const auto& g : GemstoneDataController::Instance()->dataOnServer.ListGemstone) n += g.Quantity;
            return n;
        };
        auto gunFrags = [] {
            int n = 0;
            for (const auto& r : GunDataController::Instance()->dataOnServer.ListGun) n += r.Frags;
            return n;
        };
        auto meleeFrags = [] {
            int n = 0;
            for (const auto& r : SecondWeaponDataController::Instance()->dataOnServer.ListSecondWeapon) n += r.Frags;
            return n;
        };
        return {
            {"skin", "GE", 100, [](PaidGrantsTest&) { CharacterSkinDataController::Instance()->BuyCharacterSkin("CharacterSkin_03"); },
             skins, storedSkins},
            {"gemstone chest", "GE", 300,
             [](PaidGrantsTest&) { GemstoneDataController::Instance()->OpenChest("GemstoneChest_03", false); }, gemstones,
             [](PaidGrantsTest& t) { return SumOf(t.s.StoredJson(GemstoneDataController::KEYDATAONSERVER)["ListGemstone"], "Quantity"); }},
            {"gun frag box", "GE", 50,
             [](PaidGrantsTest& t) { t.OpenBox<game::weaponmenus::GunFragsBoxController>("GunFragsBox_02"); }, gunFrags,
             [](PaidGrantsTest& t) { return SumOf(t.s.StoredJson(GunDataController::KEYDATAONSERVER)["ListGun"], "Frags"); }},
            {"melee frag box", "GE", 50,
             [](PaidGrantsTest& t) {
                 t.OpenBox<game::weaponmenus::SecondWeaponFragsBoxController>("SecondWeaponFragsBox_02");
             },
             meleeFrags,
             [](PaidGrantsTest& t) {
                 return SumOf(t.s.StoredJson(SecondWeaponDataController::KEYDATAONSERVER)["ListSecondWeapon"], "Frags");
             }},
        };
    }
};

TEST_F(PaidGrantsTest, ThePriceAndTheThingBoughtLandTogetherOrNotAtAll) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const int start = 1000;
        s.SetBalance(c.currency, start);
        s.LoadBalances();
        const int held = c.held(), stored = c.stored(*this);
        ASSERT_EQ(held, stored);

        // The backend refuses the combined request: nothing is taken, nothing is given.
        s.Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::InvalidRequest, "refused"));
        c.buy(*this);
        s.Settle();
        s.Client().ClearFaults();
        EXPECT_EQ(s.Balances()[c.currency], start);
        EXPECT_EQ(game::economy::CurrencyController::Instance()->GetCurrencyByCode(c.currency), start);
        EXPECT_EQ(c.held(), held) << "the thing stays out of memory";
        s.Settle();
        EXPECT_EQ(c.stored(*this), stored);

        // Every plain record write refused: the purchase still lands whole, as it never sends one.
        s.Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::InvalidRequest, "refused"), 1000);
        const int alone = s.Client().CountRequests("SubtractUserVirtualCurrency");
        c.buy(*this);
        s.Settle();
        s.Client().ClearFaults();
        EXPECT_EQ(s.Client().CountRequests("SubtractUserVirtualCurrency"), alone) << "no charge alone";
        EXPECT_EQ(s.Balances()[c.currency], start - c.price);
        EXPECT_EQ(game::economy::CurrencyController::Instance()->GetCurrencyByCode(c.currency), start - c.price);
        EXPECT_GT(c.held(), held);
        EXPECT_EQ(c.stored(*this), c.held()) << "the backend's record holds what was bought";
        game::DialogController::CloseAllDialogs();
        s.Settle();
    }
}

}  // namespace
