/*
 * Keeps the player's energy in step with the backend's clock. Loading is a chain: the base table,
 * then the server time, then the player's record, whose arrival runs SetData to pay recharges
 * missed while away and start a one-second countdown. At zero the tick pays one recharge and
 * stores the next due date. Spending goes through UpdateEnergy, which begins a new schedule when
 * energy leaves full. A remaining time of -1 marks full energy with nothing scheduled, and
 * UpdateEnergy relies on that mark.
 */
#include "game/economy/EnergyDataController.h"

#include <stdexcept>

#include "game/backend/RecordLoading.h"
#include "game/backend/ServerTime.h"

namespace game::economy {

namespace {
// The countdown is started and cancelled by this name, so it has to match the one RegisterOps
// gives the tick; otherwise recharges stop while the game runs.
constexpr const char* kCountdown = "TimeRemainingToRechargeManager";
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
}  // namespace

std::string EnergyDataController::ToJson(const DataOnServer& d) { return game::DumpJson(game::ToJson(d)); }

EnergyDataController::DataOnServer EnergyDataController::DataFromJson(const std::string& text) {
    return ReadRecord<DataOnServer>(text);
}

EnergyDataController::BaseData EnergyDataController::BaseFromJson(const std::string& text) {
    BaseData b = ReadRecord<BaseData>(text);
    // The period divides elapsed time; the rest must not be negative.
    if (b.TimeToRecharge <= 0) throw std::runtime_error("TimeToRecharge must be above 0");
    // Zero passes: with EnergiesRechargeEachTime at 0 the countdown still runs but adds nothing.
    if (b.MaxEnergies < 0 || b.EnergiesRechargeEachTime < 0 || b.PricePerEngery < 0)
        throw std::runtime_error("negative energy values");
    return b;
}

void EnergyDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    engine::Ref<EnergyDataController> self(this);
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            // If the component is gone by now the chain ends here, and neither onComplete nor
            // onFail is called.
            if (!self) return;
            // The catch-up counts from the backend's clock as it is now, not as an earlier read left it.
            Gateway().GetDateTimeOnServer(
                [self, onComplete, onFail](ServerDateTime) {
                    if (self) self->GetDataOnServer(onComplete, onFail);
                },
                [onFail](const std::string& reason) { Fail(onFail, "the server time could not be read: " + reason); });
        },
        onFail);
}

// Has to finish before the player's record is handled: SetData divides by TimeToRecharge, and a
// new account is filled to MaxEnergies.
void EnergyDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &EnergyDataController::baseData,
                   {"EnergyDataController", KEYBASEDATAONSERVER, TableNeed::Required}, std::move(onComplete),
                   std::move(onFail), BaseFromJson);
}

void EnergyDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(
        *this, &EnergyDataController::dataOnServer, {"EnergyDataController", KEYDATAONSERVER}, std::move(onComplete),
        std::move(onFail),
        [](EnergyDataController& me, Action done, OnFail) {
            // No save is needed here, because SetData writes the record itself when it pays a
            // recharge or sets a new due date.
            me.SetData();
            if (done) done();
        },
        // A new account starts full, with nothing scheduled from an earlier account.
        [](EnergyDataController& me, Action done, OnFail) {
            me.dataOnServer.CurrentEnegies = me.baseData.MaxEnergies;
            // The -1 also makes the first spend take the branch of UpdateEnergy that clears any
            // leftover due date and counts from that moment.
            me.dataOnServer.TimeRemainingToTheNextRecharge = -1;
            // The result of this write is not waited for: done is called whether or not it
            // succeeds.
            me.SaveDataOnServer();
            me.SetData();
            if (done) done();
        },
        DataFromJson);
}

void EnergyDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    Gateway().SetPlayerData(KEYDATAONSERVER, ToJson(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// Gives nothing both for an empty date, which a spend from full leaves behind, and for an
// unreadable one. Callers treat the two alike and schedule a new period; only the unreadable date
// is logged.
std::optional<ServerDateTime> EnergyDataController::Due() const {
    if (dataOnServer.DateTimeToTheNextRecharge.empty()) return std::nullopt;
    auto due = ParseServerTime(dataOnServer.DateTimeToTheNextRecharge);
    if (!due) L().Warning("EnergyDataController: unreadable next recharge \"" + dataOnServer.DateTimeToTheNextRecharge +
                          "\"; rescheduling");
    return due;
}

void EnergyDataController::StartCountdown() {
    // Cancelled first because SetData can run while a countdown is active; two at once would take
    // off two seconds per second.
    CancelInvoke(kCountdown);
    InvokeRepeating(kCountdown, 1.0f, 1.0f);
}

void EnergyDataController::StopCountdown() { CancelInvoke(kCountdown); }

// Works from the stored due date and the server time, not from the countdown's own value, so it
// can be run again after a login, a resume or a recharge to correct any drift.
void EnergyDataController::SetData() {
    auto& d = dataOnServer;
    const int T = baseData.TimeToRecharge;
    // The stored due date is left alone here; the next spend from full clears it.
    if (d.CurrentEnegies >= baseData.MaxEnergies) {
        d.TimeRemainingToTheNextRecharge = -1;
        StopCountdown();
        return;
    }
    auto& gw = Gateway();
    // Without a server time the energy, the due date and any running countdown stay as they are.
    if (!gw.ServerTime()) {
        L().Error("EnergyDataController: no server time to count recharges from");
        return;
    }
    const ServerDateTime now = *gw.ServerTime();
    auto due = Due();
    if (!due) {
        // Saved at once, so a restart goes on counting from this date and does not begin another
        // full period.
        SetDateTimeToRecharge(T, true);
        d.TimeRemainingToTheNextRecharge = T;
    } else {
        // The cast cuts towards zero, so a due date less than a second away, on either side, gives
        // 0 and counts as reached.
        d.TimeRemainingToTheNextRecharge =
            int(std::chrono::duration_cast<std::chrono::seconds>(*due - now).count());
    }
    if (d.TimeRemainingToTheNextRecharge <= 0) {
        // With T = 3600 and a due date 8000 seconds past, k is 2 and three recharges are owed,
        // from 8000, 4400 and 800 seconds ago. The next one is 3600 - 800 = 2800 seconds away.
        // Exactly on time, k is 0, one recharge is owed and next is T.
        const long long elapsed = -(long long)d.TimeRemainingToTheNextRecharge;
        const long long k = elapsed / T;
        const int next = int(T - elapsed % T);
        // The new due travels in the same write as the energy it follows.
        SetDateTimeToRecharge(next, false);
        const long long add = (long long)baseData.EnergiesRechargeEachTime * (k + 1);
        // A long absence can make the product too large for an int, so it is cut before the cast.
        // With a maximum of 100 the cap is 201, which still fills an empty account once
        // UpdateEnergy limits the sum.
        UpdateEnergy(int(std::min<long long>(add, baseData.MaxEnergies * 2LL + 1)), true);
        d.TimeRemainingToTheNextRecharge = next;
    }
    // If the payout filled the energy, the first tick notices, sets the remaining time to -1 and
    // stops the countdown.
    StartCountdown();
}

void EnergyDataController::SetDateTimeToRecharge(int second, bool isSaveOnServer) {
    auto& gw = Gateway();
    // With no server time nothing happens, not even the requested save, and the old date stays.
    if (!gw.ServerTime()) return;
    if (second == -1) second = baseData.TimeToRecharge;
    dataOnServer.DateTimeToTheNextRecharge = FormatServerTime(*gw.ServerTime() + std::chrono::seconds(second));
    if (isSaveOnServer) SaveDataOnServer();
}

void EnergyDataController::UpdateEnergy(int amount, bool isSaveOnServer) {
    auto& d = dataOnServer;
    // Summed as long long so that a large amount cannot overflow. Only the upper end is limited,
    // so whoever spends has to check first that enough is held.
    d.CurrentEnegies = int(std::min<long long>((long long)d.CurrentEnegies + amount, baseData.MaxEnergies));
    if (amount < 0 && d.TimeRemainingToTheNextRecharge == -1) {
        // Spent from full: the first recharge counts from now. An older due must not survive a
        // failed clock read and pay out for time before this spend.
        d.DateTimeToTheNextRecharge.clear();
        engine::Ref<EnergyDataController> self(this);
        // The save waits for the clock's answer so that the lowered energy and its new due date go
        // out in one write.
        Gateway().GetDateTimeOnServer(
            [self, isSaveOnServer](ServerDateTime) {
                if (!self) return;
                self->SetDateTimeToRecharge(-1, false);
                // Runs after the new date is set, so it finds a whole period ahead and starts the
                // countdown without paying anything.
                self->SetData();
                if (isSaveOnServer) self->SaveDataOnServer();
            },
            [self, isSaveOnServer](const std::string&) {
                // The spend is saved even without a clock. The date goes out empty, and the next
                // SetData that has a server time schedules a full period from then.
                if (self && isSaveOnServer) self->SaveDataOnServer();
            });
        return;
    }
    if (isSaveOnServer) SaveDataOnServer();
}

void EnergyDataController::TimeRemainingToRechargeManager() {
    auto& d = dataOnServer;
    // Energy may have been filled by other means since the last tick.
    if (d.CurrentEnegies >= baseData.MaxEnergies) {
        d.TimeRemainingToTheNextRecharge = -1;
        StopCountdown();
        return;
    }
    d.TimeRemainingToTheNextRecharge -= 1;
    if (d.TimeRemainingToTheNextRecharge > 0) return;
    StopCountdown();
    // This recharge is the one due at the stored date: the next one falls T after it, and both
    // go out in one write, so a restart never counts this recharge again.
    const int T = baseData.TimeToRecharge;
    // Counting from the due date and not from now stops late ticks from adding up: due at second
    // 1000 but handled at 1003, the next recharge is at 4600, not 4603, when T is 3600.
    if (auto due = Due())
        d.DateTimeToTheNextRecharge = FormatServerTime(*due + std::chrono::seconds(T));
    else
        SetDateTimeToRecharge(T, false);
    UpdateEnergy(baseData.EnergiesRechargeEachTime, true);
    if (d.CurrentEnegies < baseData.MaxEnergies) {
        d.TimeRemainingToTheNextRecharge = T;
        StartCountdown();
        engine::Ref<EnergyDataController> self(this);
        // T is only an estimate until the server answers; SetData then replaces it with the real
        // distance to the stored date. If the read fails, the countdown simply goes on from T.
        Gateway().GetDateTimeOnServer([self](ServerDateTime) {
            if (self) self->SetData();
        });
    } else {
        d.TimeRemainingToTheNextRecharge = -1;
    }
}

void EnergyDataController::OnApplicationPause(bool paused) {
    if (paused) {
        isWaitingForUnPause = true;
        return;
    }
    // A resume that follows no pause is ignored.
    if (!isWaitingForUnPause) return;
    isWaitingForUnPause = false;
    engine::Ref<EnergyDataController> self(this);
    // Ticks cannot be relied on while the application is paused, so the missed time is settled
    // from a new reading of the server's clock.
    Gateway().GetDateTimeOnServer([self](ServerDateTime) {
        if (self) self->SetData();
    });
}

}  // namespace game::economy
