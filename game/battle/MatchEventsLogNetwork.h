#pragma once
// The event feed's side of an online room, on the "MatchEventsLog" object with its scene view
// 124: the owner of a killer sends the kill line to the other clients ("AddEvent" with the event
// type's number and [killerID, victimID]). Only kill lines travel, only from the client that
// owns the killer, and only for a victim that killer hit here lately; joins and leaves each
// client writes for itself.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/rooms/RemoteCall.h"

namespace game {

class MatchEventsLogNetwork : public engine::Component {
    VEX_COMPONENT(MatchEventsLogNetwork, engine::Component)

public:
    // How long a kill line not yet proven by a hit here waits for it.
    static constexpr float kProofWaitSeconds = 1;

    static void RegisterOps(engine::OpRegistrar<MatchEventsLogNetwork>& ops);
    static MatchEventsLogNetwork* Instance();

    void Awake() override;
    // To the other clients; this client has written the line already.
    void SendKill(const std::string& killerID, const std::string& victimID);

private:
    void RemoteAddEvent(const platform::rooms::RemoteCall& call);
};

}  // namespace game
