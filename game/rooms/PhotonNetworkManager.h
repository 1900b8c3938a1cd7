#pragma once
// The game's one wrapper around the rooms client: connect, reconnect, disconnect, join and
// create rooms by name, leave, networked objects, and the level load that holds incoming
// messages until the map has loaded. The client's events become one-shot completion and
// failure callbacks, one slot per kind.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsListener.h"

namespace game {

class PhotonNetworkManager : public platform::rooms::RoomsCallbacks {
    VEX_COMPONENT(PhotonNetworkManager, platform::rooms::RoomsCallbacks)

public:
    using Action = std::function<void()>;

    static constexpr const char* VERSION = "1";
    static constexpr int kViewId = 47;

    struct Statics {
        engine::Ref<PhotonNetworkManager> _instance;
    };
    static Statics& S();

    static void RegisterOps(engine::OpRegistrar<PhotonNetworkManager>&) {}

    // The stored instance, else the first live one, else a new one kept across scene loads.
    static PhotonNetworkManager* Instance();
    static platform::rooms::RoomsClient& Client();

    bool online = false;
    Action onConnectToMasterCompleted;
    Action onConnectToMasterFailed;
    Action onJoinRoomComplete;
    Action onJoinRoomFail;
    Action onCreateRoomFail;
    Action onLeftRoomComplete;
    // One-shot like the others: a later, unrelated disconnection never runs an old callback.
    Action onDisconnectedFromPhoton;
    Action onReceivedRoomListUpdate;
    engine::Ref<platform::rooms::NetworkView> photonView;
    int sendRateOnSerialize = 15;
    int sendRate = 20;
    // Why the last join or creation failed (what the room layer turns into the player's message).
    platform::rooms::ErrorCode lastRoomError = platform::rooms::ErrorCode::Ok;

    void Awake() override;

    // `showAlertOnFail`: the connect-fail alert (Yes: a fresh login) when the connection fails;
    // a caller with its own way on passes false.
    void Connect(Action onComplete = nullptr, Action onFail = nullptr, bool isReconnect = false,
                 bool showAlertOnFail = true);
    void Reconnect(Action onComplete = nullptr, Action onFail = nullptr);
    // While already disconnected, the callback runs on the next frame.
    void Disconnect(Action onDisconnectComplete = nullptr);
    // The password goes to the rooms service, which checks it.
    void JoinRoom(const std::string& roomName, Action onComplete = nullptr, Action onFail = nullptr,
                  const std::string& password = "", bool showAlertOnFail = true);
    void CreateRoom(const std::string& roomName, const platform::rooms::RoomOptions& roomOptions,
                    Action onComplete = nullptr, Action onFail = nullptr, bool showAlertOnFail = true);
    // Not in a room: the callback runs on the next frame.
    void LeaveRoom(Action onComplete = nullptr);

    static engine::GameObject* InstantiateGO(const std::string& prefabName, const engine::Vec3& position,
                                             const engine::Quat& rotation, engine::Transform* parent,
                                             std::vector<platform::rooms::Value> data = {}, uint8_t group = 0);
    static engine::GameObject* InstantiateGO(const std::string& prefabName, engine::Transform* parent,
                                             std::vector<platform::rooms::Value> data = {}, uint8_t group = 0);
    static void DestroyGO(engine::GameObject* go, float time = 0);

    static void LoadLevel(const std::string& levelName, const std::string& sceneTitle, const std::string& description,
                          const std::string& bgName, Action onLoadCompleted, float bonusTimeWhenLoadCompleted,
                          bool turnOffSoundUntilLoadCompleted);

    // Rooms client events.
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnConnectFailed(platform::rooms::DisconnectCause cause) override;
    void OnDisconnected(platform::rooms::DisconnectCause cause) override;
    void OnRoomListUpdate() override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(platform::rooms::ErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(platform::rooms::ErrorCode code, const std::string& message) override;
    void OnLeftRoom() override;

private:
    // Stores a request's callbacks; a request still waiting in the slot is failed first, so
    // every caller hears exactly once.
    void StoreConnect(Action onComplete, Action onFail, bool showAlertOnFail);
    void StoreRoomRequest(Action onComplete, Action onFail, bool isCreate);
    void RunConnectCompleted();
    void FailRoomRequestLater(platform::rooms::ErrorCode code, bool isCreate);
    void ShowConnectFailAlert();

    bool alertOnConnectFail = true;
};

}  // namespace game
