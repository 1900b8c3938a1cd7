/*
 * Changes and reports players' virtual currency balances and lists their inventory. Each change
 * checks its arguments, finds the session, and then reads and writes the balance inside one
 * transaction under the backend's mutex. Additions must also pass the grant policy, and are booked
 * against it only after the commit. The combined call applies several changes and data writes as
 * one unit and remembers its answer by request id, so that a repeated request is answered without
 * being applied again.
 */
#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace platform::backend {

// ---- currencies and inventory ----

Result<CurrencyResult> BackendService::AddUserVirtualCurrency(const std::string& ticket, const std::string& code,
                                                              int amount) {
    // Negative amounts are refused, so an addition cannot be used to take currency away, nor a
    // subtraction to add it.
    if (auto e = impl->CheckCurrency(code, amount)) return *e;
    return Guarded([&]() -> Result<CurrencyResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        if (auto e = impl->AdmitGrant(me.Value(), true, code, amount)) return *e;
        Transaction tx(impl->db);
        int balance = impl->Balance(me.Value().player, code);
        if (int64_t(balance) + amount > INT_MAX) return MakeError(ErrorCode::InvalidRequest, "the balance would overflow");
        impl->SetBalance(me.Value().player, code, balance + amount);
        tx.Commit();
        // Booked after the commit, so a grant that failed to land does not use up the player's
        // hourly allowance.
        impl->RecordGrant(me.Value(), true, code, amount);
        return CurrencyResult{me.Value().playFabId, code, balance + amount, amount};
    });
}

Result<CurrencyResult> BackendService::SubtractUserVirtualCurrency(const std::string& ticket, const std::string& code,
                                                                   int amount) {
    if (auto e = impl->CheckCurrency(code, amount)) return *e;
    return Guarded([&]() -> Result<CurrencyResult> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        Transaction tx(impl->db);
        int balance = impl->Balance(me.Value().player, code);
        if (balance < amount)
            return MakeError(ErrorCode::InsufficientFunds,
                             code + " balance " + std::to_string(balance) + " is below " + std::to_string(amount));
        impl->SetBalance(me.Value().player, code, balance - amount);
        tx.Commit();
        // The change is reported with its sign: taking 20 from 50 returns a balance of 30 and a
        // change of -20.
        return CurrencyResult{me.Value().playFabId, code, balance - amount, -amount};
    });
}

Result<std::vector<CurrencyResult>> BackendService::UpdateUserDataAndCurrency(const std::string& ticket,
                                                                             const TextMap& data,
                                                                             const std::vector<CurrencyChange>& changes,
                                                                             const std::string& requestId) {
    // An empty id is accepted and simply turns off the replay of earlier answers.
    if (requestId.size() > 64 ||
        !std::all_of(requestId.begin(), requestId.end(), [](char ch) {
            // The cast is needed because isalnum is undefined for negative char values, which
            // bytes above 127 can be.
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
        }))
        return MakeError(ErrorCode::InvalidRequest, "malformed request id");
    if (auto e = impl->CheckMap(data)) return *e;
    for (const auto& c : changes) {
        // INT_MIN has no positive counterpart in an int, so it must be refused before the
        // negations below.
        if (c.amount == INT_MIN) return MakeError(ErrorCode::InvalidRequest, "amount out of range");
        if (auto e = impl->CheckCurrency(c.code, c.amount < 0 ? -c.amount : c.amount)) return *e;
    }
    return Guarded([&]() -> Result<std::vector<CurrencyResult>> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const int64_t player = me.Value().player;
        const int64_t now = impl->Now();
        // Looked up before the policy and the balances, so a resend succeeds even if the change
        // would no longer be allowed. The id alone decides: the new data and changes are not
        // compared with the first ones.
        if (auto seen = impl->combinedAnswers.find(player); !requestId.empty() && seen != impl->combinedAnswers.end())
            for (const auto& [id, answer] : seen->second)
                if (id == requestId) return answer;
        // Additions are grants like any other: held to the same policy as a lone add.
        for (const auto& c : changes)
            if (c.amount > 0)
                if (auto e = impl->AdmitGrant(me.Value(), true, c.code, c.amount)) return *e;
        std::vector<CurrencyResult> out;
        // Nothing is written unless every change and write holds: the transaction rolls back
        // on any early return.
        Transaction tx(impl->db);
        // Changes apply in order, and each sees the balance left by the one before. From 20, +50
        // then -60 ends at 10, but -60 first is refused although the sum is the same.
        for (const auto& c : changes) {
            const int balance = impl->Balance(player, c.code);
            const int64_t next = int64_t(balance) + c.amount;
            if (next < 0)
                return MakeError(ErrorCode::InsufficientFunds, c.code + " balance " + std::to_string(balance) +
                                                                   " is below " + std::to_string(-c.amount));
            if (next > INT_MAX) return MakeError(ErrorCode::InvalidRequest, "the balance would overflow");
            impl->SetBalance(player, c.code, int(next));
            out.push_back(CurrencyResult{me.Value().playFabId, c.code, int(next), c.amount});
        }
        for (const auto& [k, v] : data)
            impl->PutPlayerData(player, k, v, now);
        tx.Commit();
        for (const auto& c : changes)
            if (c.amount > 0) impl->RecordGrant(me.Value(), true, c.code, c.amount);
        // Reached only after a commit, so a failed request can be retried under the same id. The
        // list is oldest first; with 16 answers held, the next one pushes out the first.
        if (!requestId.empty()) {
            auto& answered = impl->combinedAnswers[player];
            if (answered.size() >= Impl::kCombinedAnswersKept) answered.erase(answered.begin());
            answered.emplace_back(requestId, out);
        }
        return out;
    });
}

std::string detail::InstanceId(int64_t row) {
    // Room for 16 digits and the terminating zero. Row 26 becomes 000000000000001A.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(row));
    return buf;
}

Result<Inventory> BackendService::GetUserInventory(const std::string& ticket) {
    return Guarded([&]() -> Result<Inventory> {
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        Inventory inv;
        // Every configured currency is listed, with 0 where the player has no row.
        for (const auto& c : settings.currencies) inv.virtualCurrency[c] = impl->Balance(me.Value().player, c);
        // Names and prices come from the inventory row as recorded at purchase, so replacing a
        // catalogue does not alter items already owned.
        auto& st = impl->db.Prepare(
            "SELECT id, item_id, catalog, display_name, unit_price, unit_currency, purchased_at "
            "FROM inventory WHERE player = ? ORDER BY id");
        st.Bind(1, me.Value().player);
        while (st.Step()) {
            ItemInstance it;
            it.itemInstanceId = InstanceId(st.Int(0));
            it.itemId = st.Text(1);
            it.catalogVersion = st.Text(2);
            it.displayName = st.Text(3);
            it.unitPrice = int(st.Int(4));
            it.unitCurrency = st.Text(5);
            it.purchaseDate = FromMillis(st.Int(6));
            inv.items.push_back(std::move(it));
        }
        return inv;
    });
}

}  // namespace platform::backend
