#pragma once
// The rooms client of one world: `world.Service<platform::rooms::RoomsClient>()`. Every answer
// and event arrives on the world's main-thread queue, never inside a call. In offline mode the
// same calls run a local room: connected, master, networked objects local, calls to All run at
// once, calls to Others dropped.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "platform/rooms/Protocol.h"
#include "platform/rooms/RemoteCall.h"
#include "platform/rooms/RoomsListener.h"
#include "platform/rooms/Types.h"
#include "platform/rooms/Value.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace platform::net {
class RoomsLink;
struct RoomsLinkSettings;
}  // namespace platform::net

namespace platform::rooms {

class NetworkView;
class RoomsService;

class RoomsClient {
public:
    explicit RoomsClient(engine::World& world);
    ~RoomsClient();
    RoomsClient(const RoomsClient&) = delete;
    RoomsClient& operator=(const RoomsClient&) = delete;

    static RoomsClient& Of(engine::World& world);

    // The service this client connects to (set once at start-up; none: connecting fails).
    void UseService(std::shared_ptr<RoomsService> service);
    const std::shared_ptr<RoomsService>& Service() const { return service; }
    // The rooms service on a server instead (`vexmora --server`): the same calls over UDP.
    void UseServer(const net::RoomsLinkSettings& settings);
    bool UsesServer() const { return link != nullptr; }
    // The server connection, for tests that cut it as a crash would.
    net::RoomsLink* Link() const { return link.get(); }

    // Settings.
    void SetAutoJoinLobby(bool on) { autoJoinLobby = on; }
    bool AutoJoinLobby() const { return autoJoinLobby; }
    // Scene synchronisation between clients is not offered; only "off" is accepted.
    void SetAutomaticallySyncScene(bool on);
    bool AutomaticallySyncScene() const { return false; }
    void SetSendRate(int perSecond);
    int SendRate() const { return sendRate; }
    void SetSerializationRate(int perSecond);
    int SerializationRate() const { return serializationRate; }
    void SetNetworkConditions(const NetworkConditions& conditions);
    const NetworkConditions& Conditions() const { return conditions; }

    // Connection. False when the request was not made (the reason is logged).
    bool Connect(const std::string& gameVersion);
    bool Reconnect();  // to the last service and version
    void Disconnect();
    ClientState State() const { return state; }
    bool IsConnected() const;  // offline mode counts
    bool InLobby() const { return state == ClientState::JoinedLobby; }
    bool InRoom() const { return state == ClientState::Joined; }
    bool IsMasterClient() const;
    bool OfflineMode() const { return offline; }
    // On: only while disconnected. Off: leaves the local room without events.
    bool SetOfflineMode(bool on);
    int RoundTripTime() const;  // milliseconds
    const std::string& UserId() const { return userId; }
    const std::string& GameVersion() const { return gameVersion; }

    // Lobby and rooms.
    const std::vector<RoomInfo>& RoomList() const { return roomList; }
    bool JoinRoom(const std::string& name, const std::string& password = "");
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    // With `becomeInactive` the place is kept for the room's player time-to-live; joining the
    // room again in that time takes it back (same actor number, same objects).
    bool LeaveRoom(bool becomeInactive = true);
    const Room* CurrentRoom() const { return room.get(); }
    int LocalActorNumber() const { return localActor; }
    const Player* LocalPlayer() const;
    // The other players of the room, inactive ones included, in the service's order.
    std::vector<const Player*> OtherPlayers() const;
    const Player* FindPlayer(int actorNumber) const;
    bool SetRoomProperties(const Properties& changes);
    // Kept for the next rooms too.
    bool SetLocalPlayerProperties(const Properties& changes);
    const Properties& LocalPlayerProperties() const { return localProperties; }
    // The master hands its role to another active player.
    bool SetMasterClient(int actorNumber);

    // Networked objects. Instantiate copies the template from the world's resources on every
    // member of the room, the late joiners included, until the owner destroys it or leaves for good.
    engine::GameObject* Instantiate(const std::string& templatePath, const engine::Vec3& position,
                                    const engine::Quat& rotation, uint8_t group = 0, std::vector<Value> data = {});
    // Only the owner destroys a networked object (for every member).
    bool Destroy(engine::GameObject* object);
    NetworkView* FindView(int viewId) const;

    // Remote calls by operation name through a view. All runs here at once, then on the others;
    // Others never runs here. Each receiving component that registered the name is called: with a
    // RemoteCall (see RemoteCall.h), else, for no or one argument, as a plain named operation.
    void Call(NetworkView& view, std::string_view operation, Targets targets, std::vector<Value> args);
    // The sender information of the message being delivered, or null outside a delivery.
    const MessageInfo* CurrentMessage() const;

    // Holding incoming messages (remote calls, networked creations, property changes, events).
    bool IsMessageQueueRunning() const { return running; }
    void SetMessageQueueRunning(bool on);
    // Set: once the next scene has loaded, dispatch resumes by itself (after the new objects' Start).
    void SetLoadingLevelAndPausedNetwork(bool on) { loadingLevelAndPaused = on; }
    bool LoadingLevelAndPausedNetwork() const { return loadingLevelAndPaused; }
    // Holds incoming messages, loads the scene, and resumes once it has loaded.
    bool LoadLevel(const std::string& sceneName);

    void AddListener(RoomsListener* listener);
    void RemoveListener(RoomsListener* listener);

private:
    friend class NetworkView;
    friend class RoomsService;
    struct Inbound {
        uint64_t epoch;
        bool local;  // made by this client: only notifies
        detail::Event event;
    };
    struct Tracked {
        engine::Ref<engine::GameObject> object;
        int rootViewId;
    };

    // Views.
    bool RegisterView(NetworkView& view, int id);
    void UnregisterView(NetworkView& view);
    int AllocateViewId();

    // From the service (through the world queue) and from this client itself.
    void Receive(const std::shared_ptr<detail::Delivery>& delivery);
    void Deliver(std::vector<detail::Event>& events);
    void PostLocal(detail::Event ev);
    void Pump();
    void Dispatch(detail::Event& ev, bool local);
    void OnMessage(const detail::Message& m);
    void OnCall(const detail::Message& m);
    void OnStream(const detail::Message& m);
    void OnInstantiate(const detail::Message& m);
    void OnDestroyMessage(const detail::Message& m);
    void RunCall(NetworkView& view, const std::string& operation, const std::vector<Value>& args, MessageInfo info);
    bool SenderOwns(const NetworkView& view, int actor) const;

    // Frame work.
    void EndOfFrame();
    void Serialize();
    void Flush();
    void Queue(std::shared_ptr<detail::Message> m);

    bool ReadyForRoomOperation(const char* what) const;
    void EnterLocalRoom(const std::string& name, const RoomOptions& options);
    void CleanUpRoom();
    void ResetConnection();
    template <class F>
    void Notify(F&& f);
    bool HasService() const { return service || link; }
    // Runs `f` with whichever service this client talks to; both take the same calls.
    template <class F>
    void ToService(F&& f) {
        if (link) f(*link);
        else if (service) f(*service);
    }

    engine::World& world;
    std::shared_ptr<RoomsService> service;
    std::unique_ptr<net::RoomsLink> link;
    int peer = 0;
    uint64_t epoch = 0;
    uint64_t nextSequence = 1;
    std::map<uint64_t, std::vector<detail::Event>> early;  // deliveries that overtook one in flight
    std::deque<Inbound> inbox;
    bool running = true;
    bool loadingLevelAndPaused = false;
    bool resumePending = false;
    int resumeAfterFrame = 0;
    bool pumping = false;

    bool autoJoinLobby = true;
    int sendRate = 20;
    int serializationRate = 10;
    NetworkConditions conditions;
    double nextFlush = 0;
    double nextSerialize = 0;

    ClientState state = ClientState::Disconnected;
    bool offline = false;
    bool everConnected = false;
    bool inLobbyFlag = false;
    std::string gameVersion;
    std::string userId;
    std::vector<RoomInfo> roomList;
    std::unique_ptr<Room> room;
    int localActor = -1;
    Properties localProperties;
    int lastViewSub = 0;

    std::unordered_map<int, engine::Ref<NetworkView>> views;
    std::vector<Tracked> instantiated;
    std::vector<std::shared_ptr<detail::Message>> outgoing;
    std::vector<const CallContext*> callStack;
    std::vector<RoomsListener*> listeners;

    int sceneToken = 0;
    int hookToken = 0;
};

}  // namespace platform::rooms
