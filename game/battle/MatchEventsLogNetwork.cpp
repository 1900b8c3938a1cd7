#include "game/battle/MatchEventsLogNetwork.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchEventsLog.h"
#include "platform/rooms/NetworkView.h"

namespace game {

using platform::rooms::NetworkView;

void MatchEventsLogNetwork::RegisterOps(engine::OpRegistrar<MatchEventsLogNetwork>& ops) {
    ops.Add("AddEvent", &MatchEventsLogNetwork::RemoteAddEvent);
}

MatchEventsLogNetwork* MatchEventsLogNetwork::Instance() {
    return engine::CurrentWorld().FindObjectOfType<MatchEventsLogNetwork>();
}

void MatchEventsLogNetwork::Awake() {
    auto* view = GetComponent<NetworkView>();
    if (!view) view = GetGameObject().AddComponent<NetworkView>();
    view->SetViewId(MatchEventsLog::kViewId);
}

void MatchEventsLogNetwork::SendKill(const std::string& killerID, const std::string& victimID) {
    if (auto* view = GetComponent<NetworkView>())
        view->Rpc("AddEvent", platform::rooms::Targets::Others, int(MatchEventsLog::EventType::KilledEnemy),
                  std::vector<std::string>{killerID, victimID});
}

void MatchEventsLogNetwork::RemoteAddEvent(const platform::rooms::RemoteCall& call) {
    auto args = call.Unpack<int, std::vector<std::string>>();
    auto& log = GetWorld().GetLog();
    if (!args) {
        log.Warning("MatchEventsLog: \"AddEvent\" with the wrong arguments; dropped");
        return;
    }
    const auto& [type, parameters] = *args;
    // A kill line names its killer: only the client that runs that fighter may write it.
    MatchController* match = MatchController::Instance();
    CharacterControllerInMatch* killer =
        match && !parameters.empty() && type == int(MatchEventsLog::EventType::KilledEnemy) ? match->GetPlayerById(parameters[0])
                                                                                          : nullptr;
    NetworkView* killerView = killer ? killer->photonView.Get() : nullptr;
    if (!call.Info().local && (!killerView || killerView->OwnerActor() != call.Info().senderActor)) {
        log.Warning("MatchEventsLog: \"AddEvent\" from actor " + std::to_string(call.Info().senderActor) +
                    ", who does not run the killer; refused");
        return;
    }
    if (auto* feed = GetComponent<MatchEventsLog>()) feed->AddEventByNumber(type, parameters);
}

}  // namespace game
