#pragma once
// The real-time rooms service, in-process: several clients (one per world) connect to one
// service object. It keeps a lobby per game version, rooms with capacity, master client and
// inactive members, stamps every message with its sender, keeps room passwords to itself and
// routes remote calls, state streams and networked objects between the members of a room.
// Thread-safe; it answers only through the clients' world queues.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/rooms/Protocol.h"
#include "platform/rooms/Types.h"

namespace engine {
class World;
}

namespace platform::net {
class RoomsUdpServer;
}

namespace platform::rooms {

class RoomsClient;

struct ServiceSettings {
    size_t maxMessageBytes = 64 * 1024;  // a larger message is dropped
    int maxMessagesPerSecond = 500;      // per client; the rest of the second is dropped
    uint32_t seed = 1;                   // simulated jitter and loss
    // The backend identity of a connecting client's world, which becomes its user id for as
    // long as it stays connected (what its peers see as `Player::userId`); an empty answer
    // refuses the connection. Unset: the service names its users itself ("user1", ...).
    std::function<std::string(engine::World& world)> identityOf;
    // Properties a player may hold, and a room may hold with all its players' (a join carries
    // them all); a change past either is refused to its sender.
    size_t maxPlayerPropertyBytes = 16 * 1024;
    size_t maxRoomPropertyBytes = 128 * 1024;
};

class RoomsService {
public:
    explicit RoomsService(ServiceSettings settings = {});
    ~RoomsService();
    RoomsService(const RoomsService&) = delete;
    RoomsService& operator=(const RoomsService&) = delete;

    // Seconds, for inactive members and rate limits. Default: the steady clock. Tests that step
    // worlds bind it to a world's time.
    void SetClock(std::function<double()> clock);
    double Now() const;

    // Off: connecting fails and every connected client is dropped (cause DisconnectByServer).
    void SetAvailable(bool available);

    // For tests and operators.
    std::vector<std::string> RoomNames(const std::string& gameVersion) const;
    int ClientCount() const;
    uint64_t RoutedMessages() const;
    uint64_t DroppedMessages() const;

private:
    friend class RoomsClient;
    friend class net::RoomsUdpServer;
    struct Peer;
    struct Member;
    struct Instantiation;
    struct RoomState;

    // Called by RoomsClient on its world's thread.
    int Connect(RoomsClient* client, engine::World* world, uint64_t epoch, const std::string& gameVersion,
                const std::string& userId, const NetworkConditions& conditions);
    // A client on another machine, through the rooms server: its deliveries go to `sink` (called
    // under the lock, so it only queues them), and `userId` is the identity the server verified.
    int ConnectRemote(std::function<void(std::shared_ptr<detail::Delivery>)> sink, uint64_t epoch,
                      const std::string& gameVersion, const std::string& userId);
    void Disconnect(int peer);
    void SetConditions(int peer, const NetworkConditions& conditions);
    void JoinLobby(int peer);
    void CreateRoom(int peer, const std::string& name, const RoomOptions& options, const Properties& playerProps);
    void JoinRoom(int peer, const std::string& name, const std::string& password, const Properties& playerProps);
    void LeaveRoom(int peer, bool becomeInactive);
    void SetRoomProperties(int peer, const Properties& changes);
    void SetPlayerProperties(int peer, const Properties& changes);
    void SetMasterClient(int peer, int actor);
    void Send(int peer, std::vector<std::shared_ptr<detail::Message>>& messages);

    // Under the lock.
    Peer* FindPeer(int id);
    RoomState* FindRoom(const std::string& version, const std::string& name);
    Member* MemberOf(RoomState& r, int actor);
    static size_t RoomBytes(const RoomState& r);  // the room's properties and its players'
    void Enqueue(Peer& to, detail::Event ev);
    void EnqueueFrom(Peer* from, Peer& to, detail::Event ev);
    void ToMembers(RoomState& r, int exceptActor, Peer* from, const detail::Event& ev);
    void RemoveMember(RoomState& r, int actor, bool becomeInactive, bool tellLeaver);
    void HandOverMaster(RoomState& r);
    void DropInstantiationsOf(RoomState& r, int actor);
    void RemoveRoomIfEmpty(RoomState& r);
    void ExpireInactive();
    void SendRoomLists();
    Room Snapshot(const RoomState& r) const;
    Player PlayerOf(const Member& m) const;
    bool AdmitRate(Peer& p);
    void Flush();
    double Delay(const Peer& from, const Peer& to, bool reliable, bool& lost);

    ServiceSettings settings;
    mutable std::mutex mutex;
    std::function<double()> clock;
    bool available = true;
    int nextPeer = 1;
    uint64_t nextUser = 1;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::unique_ptr<RoomState>> rooms;  // in creation order, as the lobby lists them
    std::vector<std::string> dirtyLobbies;          // game versions whose room list changed
    std::mt19937 rng;
    uint64_t routed = 0;
    uint64_t dropped = 0;
};

}  // namespace platform::rooms
