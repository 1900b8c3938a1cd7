#pragma once
// The backend's time as a countdown needs it: the time last read from the backend, advanced by
// the real time that has passed since it was read. A countdown worked out from it twice a second
// apart drops by a second; one worked out from the bare last read would stand still and then
// jump back to the full wait when a screen is built again.
#include <optional>

#include "game/backend/ServerTime.h"
#include "game/foundation/Singleton.h"

namespace game {

class ServerClock {
public:
    struct Statics {
        std::optional<ServerDateTime> seen;  // the read the advance is counted from
        double seenAt = 0;                   // real seconds of the world when it was first seen
    };
    static Statics& S() { return StaticsOf<ServerClock>(); }

    // None before the first read. A new read (any change of the stored time) restarts the advance.
    static std::optional<ServerDateTime> Now();
    // A time just read from the backend: the advance counts from this moment.
    static void Read(ServerDateTime time);
};

}  // namespace game
