/*
 * Declares the component that holds the energy rules (baseData) and the player's own state
 * (dataOnServer), two plain records exchanged with the backend as JSON. GetAndSetData loads both
 * in order and ends in SetData; from then on UpdateEnergy changes the energy and the tick pays the
 * recharges. The engine reaches the tick and the pause handler through the names given in
 * RegisterOps.
 */
#pragma once
// Energy: spent by matches, recharged by E every T seconds of the backend's clock while below the
// maximum, refilled for gems. The device clock never counts.
#include <optional>
#include <string>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game::economy {

class EnergyDataController : public Singleton<EnergyDataController> {
    VEX_COMPONENT(EnergyDataController, Singleton<EnergyDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<EnergyDataController>& ops) {
        ops.Add("TimeRemainingToRechargeManager", &EnergyDataController::TimeRemainingToRechargeManager);
        ops.Add("OnApplicationPause", &EnergyDataController::OnApplicationPause);
    }

    static constexpr const char* KEYBASEDATAONSERVER = "EnergyBaseData";
    static constexpr const char* KEYDATAONSERVER = "EnergyData";

    struct BaseData {
        int MaxEnergies = 100;
        // Added once per elapsed period: with these defaults an empty account needs 20 periods, or
        // 20 hours, to fill.
        int EnergiesRechargeEachTime = 5;
        // In seconds, and above 0 because it is used as a divisor.
        int TimeToRecharge = 3600;
        int PricePerEngery = 1;
        VEX_RECORD(BaseData, VEX_FIELD(MaxEnergies), VEX_FIELD(EnergiesRechargeEachTime), VEX_FIELD(TimeToRecharge),
                   VEX_FIELD(PricePerEngery))
    };
    struct DataOnServer {
        int CurrentEnegies = 100;
        // Server time as text, empty when nothing is scheduled. Catch-up is worked out from this
        // field.
        std::string DateTimeToTheNextRecharge;
        // In seconds, or -1 at full energy. SetData derives it again from the date above.
        int TimeRemainingToTheNextRecharge = 100;
        VEX_RECORD(DataOnServer, VEX_FIELD(CurrentEnegies), VEX_FIELD(DateTimeToTheNextRecharge),
                   VEX_FIELD(TimeRemainingToTheNextRecharge))
    };
    static std::string ToJson(const DataOnServer& data);
    // Both throw std::exception on a malformed text.
    static DataOnServer DataFromJson(const std::string& text);
    static BaseData BaseFromJson(const std::string& text);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();
    // A second of -1 stands for one whole recharge period.
    void SetDateTimeToRecharge(int second, bool isSaveOnServer);
    // A negative amount spends and a positive one adds.
    void UpdateEnergy(int amount, bool isSaveOnServer);
    void TimeRemainingToRechargeManager();
    // The application's pause and resume.
    void OnApplicationPause(bool paused);

    BaseData baseData;
    DataOnServer dataOnServer;
    bool isWaitingForUnPause = false;

private:
    std::optional<ServerDateTime> Due() const;
    void StartCountdown();
    void StopCountdown();
};

}  // namespace game::economy
