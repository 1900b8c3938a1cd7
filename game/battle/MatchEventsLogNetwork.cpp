/*
 * Sends kill lines to the other clients and decides which received ones reach the local feed.
 * SendKill names the operation registered in RegisterOps, and RemoteAddEvent handles it on the
 * receiving side. There a call passes three steps in order: its arguments must unpack, its sender
 * must own the killer's view, and the victim must have been hit by that killer on this client.
 * What passes goes to the MatchEventsLog on the same object, which writes the line.
 */
#include "game/battle/MatchEventsLogNetwork.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/CharacterControllerInMatchOnline.h"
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
    // The ID has to be the same on every client, because it is what ties a call to this object on
    // the other side.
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
    const int type = std::get<0>(*args);
    const std::vector<std::string> parameters = std::get<1>(*args);
    // A kill line names its killer: only the client that runs that fighter may write it.
    MatchController* match = MatchController::Instance();
    // Only a kill event yields a killer. For any other type the pointer stays null, so the
    // ownership test below refuses that type from a remote sender.
    CharacterControllerInMatch* killer =
        match && !parameters.empty() && type == int(MatchEventsLog::EventType::KilledEnemy) ? match->GetPlayerById(parameters[0])
                                                                                          : nullptr;
    NetworkView* killerView = killer ? killer->photonView.Get() : nullptr;
    if (!call.Info().local && (!killerView || killerView->OwnerActor() != call.Info().senderActor)) {
        log.Warning("MatchEventsLog: \"AddEvent\" from actor " + std::to_string(call.Info().senderActor) +
                    ", who does not run the killer; refused");
        return;
    }
    if (call.Info().local) {
        if (auto* feed = GetComponent<MatchEventsLog>()) feed->AddEventByNumber(type, parameters);
        return;
    }
    // And the killer must have hit the victim here lately: a kill line for a pair that never met
    // lands in no feed. The shot that did it may land here a frame after the line arrives, so a
    // line not proven yet is looked at once more a little later.
    const std::string sender = std::to_string(call.Info().senderActor);
    // The parameters are captured by value and the match is looked up afresh on each run, because
    // the second run happens after this call has returned. A list that is not exactly a killer and
    // a victim is never proven.
    auto proven = [parameters] {
        MatchController* m = MatchController::Instance();
        auto* victim = m && parameters.size() == 2
                           ? dynamic_cast<CharacterControllerInMatchOnline*>(m->GetPlayerById(parameters[1]))
                           : nullptr;
        return victim && victim->HitHereRecently(parameters[0]);
    };
    // This component may be destroyed during the wait; the reference then reads as empty and the
    // delayed run ends without touching it.
    engine::Ref<MatchEventsLogNetwork> self(this);
    // True means nothing is left to do, false that the hit is still missing. Only the last try
    // logs the refusal, so a line that is merely early causes no warning.
    auto land = [self, type, parameters, proven, sender](bool last) {
        MatchEventsLogNetwork* me = self.Get();
        if (!me) return true;
        if (!proven()) {
            if (last)
                me->GetWorld().GetLog().Warning("MatchEventsLog: \"AddEvent\" from actor " + sender + ": " + parameters[0] +
                                                " has not hit " + (parameters.size() > 1 ? parameters[1] : std::string("anyone")) +
                                                " here; refused");
            return false;
        }
        if (auto* feed = me->GetComponent<MatchEventsLog>()) feed->AddEventByNumber(type, parameters);
        return true;
    };
    // A hit already known writes the line at once. Otherwise one more try follows after
    // kProofWaitSeconds, and its result ends the matter either way.
    if (!land(false)) Delay(kProofWaitSeconds, [land] { land(true); });
}

}  // namespace game
