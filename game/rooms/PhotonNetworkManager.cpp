/*
 * Turns the rooms client's events into one-shot callbacks, so a caller can ask for a connection, a
 * room or a departure and be answered later. A request stores its callbacks in slots of the
 * component and then calls the client; the matching event handler empties the slots and runs the
 * one that applies. Joining or creating a room while unconnected goes through Connect first, whose
 * completion repeats the call. The static helpers create and destroy objects through the client
 * while in a room and locally otherwise, and LoadLevel pauses incoming messages before the scene
 * changes.
 */
#include "game/rooms/PhotonNetworkManager.h"

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "game/foundation/Singleton.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace rooms = platform::rooms;

namespace {

const char* CallbackText(const std::function<void()>& fn) { return fn ? "Action" : "null"; }

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

// Runs a one-shot slot: cleared before it runs, so the callback may store a new one.
void RunOnce(std::function<void()>& slot) {
    if (!slot) return;
    // A moved-from std::function is not guaranteed to be empty, hence the explicit null that
    // follows. Running the local also means that a callback which refills the slot does not
    // destroy itself while it runs.
    auto fn = std::move(slot);
    slot = nullptr;
    fn();
}

}  // namespace

PhotonNetworkManager::Statics& PhotonNetworkManager::S() { return StaticsOf<PhotonNetworkManager>(); }

rooms::RoomsClient& PhotonNetworkManager::Client() { return rooms::RoomsClient::Of(engine::CurrentWorld()); }

PhotonNetworkManager* PhotonNetworkManager::Instance() {
    Statics& s = S();
    if (PhotonNetworkManager* p = s._instance.Get()) return p;
    engine::World& world = engine::CurrentWorld();
    if (auto* found = world.FindObjectOfType<PhotonNetworkManager>()) {
        s._instance = found;
        return found;
    }
    // Made on demand: it gets its network view here, since no scene placed one.
    engine::GameObject* go = world.CreateObject("PhotonNetworkManager");
    go->AddComponent<rooms::NetworkView>();
    auto* created = go->AddComponent<PhotonNetworkManager>();
    // The field starts out false, and both InstantiateGO overloads would then make local copies
    // even inside a room.
    created->online = true;
    s._instance = created;
    return created;
}

void PhotonNetworkManager::Awake() {
    Statics& s = S();
    // The first instance to wake claims the slot; a later one leaves it alone.
    if (!s._instance) s._instance = this;
    rooms::RoomsClient& client = Client();
    // With the lobby joined automatically, a successful connection can raise both
    // OnConnectedToMaster and OnJoinedLobby, which is why both end in RunConnectCompleted.
    client.SetAutoJoinLobby(true);
    client.SetAutomaticallySyncScene(false);
    photonView = GetComponent<rooms::NetworkView>();
    if (!photonView) photonView = GetGameObject().AddComponent<rooms::NetworkView>();
    client.SetSerializationRate(sendRateOnSerialize);
    client.SetSendRate(sendRate);
    GetWorld().DontDestroyOnLoad(&GetGameObject());
    // The id is a compile-time constant, so each client running this code gives its view the same
    // one.
    photonView->SetViewId(kViewId);
}

// ---- requests ----

void PhotonNetworkManager::StoreConnect(Action onComplete, Action onFail, bool showAlertOnFail) {
    // Either slot may be the only one filled, since a caller may pass null for the other, so both
    // are tested. The old failure runs before the new callbacks are stored; stored first, the new
    // failure would be the one run here.
    if (onConnectToMasterCompleted || onConnectToMasterFailed) {
        // The earlier caller is answered: its request has been replaced.
        onConnectToMasterCompleted = nullptr;
        RunOnce(onConnectToMasterFailed);
    }
    onConnectToMasterCompleted = std::move(onComplete);
    onConnectToMasterFailed = std::move(onFail);
    alertOnConnectFail = showAlertOnFail;
}

// When already connected, the completion runs inside this call and nothing is stored, so callers
// must be ready for it before Connect returns. Otherwise the answer comes from
// RunConnectCompleted, OnConnectFailed or OnDisconnected.
void PhotonNetworkManager::Connect(Action onComplete, Action onFail, bool isReconnect, bool showAlertOnFail) {
    rooms::RoomsClient& client = Client();
    if (client.IsConnected()) {
        if (onComplete) onComplete();
        return;
    }
    // Logged before StoreConnect, which moves the callback away and would leave nothing to report.
    L().Info(std::string("Photon: Connecting to server...") + CallbackText(onComplete));
    StoreConnect(std::move(onComplete), std::move(onFail), showAlertOnFail);
    if (client.State() == rooms::ClientState::Connecting) return;  // the attempt under way answers
    // A reconnect is tried just when asked for; if the client turns it down, a fresh connection is
    // opened instead.
    bool asked = isReconnect && client.Reconnect();
    if (!asked) client.Connect(VERSION);
}

// Acts like Connect with isReconnect and showAlertOnFail both true, apart from the log text.
void PhotonNetworkManager::Reconnect(Action onComplete, Action onFail) {
    L().Info(std::string("Photon: Reconnecting to server...") + CallbackText(onComplete));
    rooms::RoomsClient& client = Client();
    if (client.IsConnected()) {
        // Already there: nothing to reconnect, and no event would ever answer.
        if (onComplete) onComplete();
        return;
    }
    StoreConnect(std::move(onComplete), std::move(onFail), true);
    if (client.State() == rooms::ClientState::Connecting) return;
    if (!client.Reconnect()) client.Connect(VERSION);
}

void PhotonNetworkManager::Disconnect(Action onDisconnectComplete) {
    // Stored before the client is asked, so an event raised during the call already finds it.
    onDisconnectedFromPhoton = std::move(onDisconnectComplete);
    rooms::RoomsClient& client = Client();
    // Offline mode counts as something to leave even if the state reads Disconnected.
    if (client.OfflineMode() || client.State() != rooms::ClientState::Disconnected) {
        client.Disconnect();
        return;
    }
    // No disconnection event will come: answer on the next frame.
    engine::Ref<PhotonNetworkManager> self(this);
    GetWorld().Post([self] {
        if (PhotonNetworkManager* me = self.Get()) RunOnce(me->onDisconnectedFromPhoton);
    });
}

void PhotonNetworkManager::StoreRoomRequest(Action onComplete, Action onFail, bool isCreate) {
    // Join and create share the completion slot, because a creation also ends in OnJoinedRoom, but
    // each has its own failure slot. If a join is waiting when a create arrives, the join's
    // failure is taken out, all three slots are emptied, that failure runs, and then the create
    // fills onJoinRoomComplete and onCreateRoomFail.
    if (onJoinRoomComplete || onJoinRoomFail || onCreateRoomFail) {
        onJoinRoomComplete = nullptr;
        Action old = onJoinRoomFail ? std::move(onJoinRoomFail) : std::move(onCreateRoomFail);
        onJoinRoomFail = nullptr;
        onCreateRoomFail = nullptr;
        if (old) old();
    }
    onJoinRoomComplete = std::move(onComplete);
    if (isCreate) onCreateRoomFail = std::move(onFail);
    else onJoinRoomFail = std::move(onFail);
}

void PhotonNetworkManager::FailRoomRequestLater(rooms::ErrorCode code, bool isCreate) {
    // Posting keeps the caller's failure from running inside its own request. Going through the
    // normal failure handler sets lastRoomError before the callback reads it. The Ref covers a
    // component destroyed before the next frame.
    engine::Ref<PhotonNetworkManager> self(this);
    GetWorld().Post([self, code, isCreate] {
        PhotonNetworkManager* me = self.Get();
        if (!me) return;
        if (isCreate) me->OnCreateRoomFailed(code, "refused by the client");
        else me->OnJoinRoomFailed(code, "refused by the client");
    });
}

void PhotonNetworkManager::JoinRoom(const std::string& roomName, Action onComplete, Action onFail,
                                    const std::string& password, bool showAlertOnFail) {
    rooms::RoomsClient& client = Client();
    if (client.IsConnected()) {
        StoreRoomRequest(std::move(onComplete), std::move(onFail), false);
        L().Info("Photon: Joining room...");
        // A refused request raises no event, so the failure is produced here; otherwise the stored
        // callbacks would wait with no answer.
        if (!client.JoinRoom(roomName, password)) FailRoomRequestLater(rooms::ErrorCode::NotReady, false);
        return;
    }
    // The connection's completion calls JoinRoom again, which then takes the connected branch.
    // Both steps get a copy of onFail, but RunConnectCompleted drops the connection's copy before
    // the join starts, so a single failure is not reported twice.
    engine::Ref<PhotonNetworkManager> self(this);
    Connect(
        [self, roomName, password, onComplete, onFail] {
            if (PhotonNetworkManager* me = self.Get()) me->JoinRoom(roomName, onComplete, onFail, password);
        },
        onFail, false, showAlertOnFail);
}

void PhotonNetworkManager::CreateRoom(const std::string& roomName, const rooms::RoomOptions& roomOptions,
                                      Action onComplete, Action onFail, bool showAlertOnFail) {
    rooms::RoomsClient& client = Client();
    if (client.IsConnected()) {
        // The flag true picks onCreateRoomFail as the failure slot; success still arrives through
        // OnJoinedRoom.
        StoreRoomRequest(std::move(onComplete), std::move(onFail), true);
        L().Info("Photon: Creating room...");
        if (!client.CreateRoom(roomName, roomOptions)) FailRoomRequestLater(rooms::ErrorCode::NotReady, true);
        return;
    }
    engine::Ref<PhotonNetworkManager> self(this);
    Connect(
        [self, roomName, roomOptions, onComplete, onFail] {
            if (PhotonNetworkManager* me = self.Get()) me->CreateRoom(roomName, roomOptions, onComplete, onFail);
        },
        onFail, false, showAlertOnFail);
}

void PhotonNetworkManager::LeaveRoom(Action onComplete) {
    L().Info("LeaveRoom");
    onLeftRoomComplete = std::move(onComplete);
    // A false result means no OnLeftRoom event is to be expected, so the callback is posted for
    // the next frame instead.
    if (Client().LeaveRoom(true)) return;
    engine::Ref<PhotonNetworkManager> self(this);
    GetWorld().Post([self] {
        if (PhotonNetworkManager* me = self.Get()) RunOnce(me->onLeftRoomComplete);
    });
}

// ---- networked objects ----

engine::GameObject* PhotonNetworkManager::InstantiateGO(const std::string& prefabName, const engine::Vec3& position,
                                                        const engine::Quat& rotation, engine::Transform* parent,
                                                        std::vector<rooms::Value> data, uint8_t group) {
    engine::World& world = engine::CurrentWorld();
    // Looked up directly rather than through Instance(), so creating an object does not bring a
    // manager into being. Without one the object is local.
    auto* manager = world.FindObjectOfType<PhotonNetworkManager>();
    // An unknown template ends the call here, before the rooms client is asked for anything.
    const engine::Template* t = world.GetResources().LoadTemplate(prefabName);
    if (!t) return nullptr;
    engine::GameObject* go = nullptr;
    // The rooms client refuses a template without a network view; that copy is a local one.
    if (manager && manager->online && Client().InRoom())
        go = Client().Instantiate(prefabName, position, rotation, group, std::move(data));
    if (!go) {
        // In this local copy `data` and `group` have no effect; they travel with a networked
        // creation alone.
        go = world.GetResources().Instantiate(*t);
        if (!go) return nullptr;
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
    }
    if (parent) go->GetTransform().SetParent(parent, true);
    return go;
}

engine::GameObject* PhotonNetworkManager::InstantiateGO(const std::string& prefabName, engine::Transform* parent,
                                                        std::vector<rooms::Value> data, uint8_t group) {
    engine::World& world = engine::CurrentWorld();
    auto* manager = world.FindObjectOfType<PhotonNetworkManager>();
    engine::GameObject* go = nullptr;
    if (manager && manager->online && Client().InRoom())
        go = Client().Instantiate(prefabName, {0, 0, 0}, engine::math::Identity(), group, std::move(data));
    if (!go) go = world.GetResources().Instantiate(prefabName);
    if (!go) return nullptr;
    engine::Transform& t = go->GetTransform();
    // The local pose is written after the parent is set, so the object ends at the parent's
    // origin, unrotated and at unit scale, whatever pose it was created with.
    t.SetParent(parent, true);
    t.SetLocalRotation(engine::math::Identity());
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    return go;
}

void PhotonNetworkManager::DestroyGO(engine::GameObject* go, float time) {
    if (!go) return;
    engine::World& world = engine::CurrentWorld();
    auto* manager = world.FindObjectOfType<PhotonNetworkManager>();
    engine::Ref<engine::GameObject> target(go);
    // Ownership and room state are read when the delay ends, not when the call is made, because
    // both can change in between. The object itself may also be gone by then, hence the Ref.
    auto destroy = [target] {
        engine::GameObject* g = target.Get();
        if (!g) return;
        g->SetActive(false);
        auto* view = g->GetComponent<rooms::NetworkView>();
        // In a room, an own object that was created over the network is destroyed through the
        // client, and an own one that was not is destroyed locally. Without a view or outside a
        // room the local destroy at the end applies.
        if (view && Client().InRoom()) {
            if (view->IsMine() && view->IsInstantiated()) Client().Destroy(g);
            else if (view->IsMine()) g->GetWorld().Destroy(g);
            return;  // another client's object: only hidden here
        }
        g->GetWorld().Destroy(g);
    };
    Extension::WaitAndDo(time, destroy, manager);
}

// ---- level load ----

void PhotonNetworkManager::LoadLevel(const std::string& levelName, const std::string& sceneTitle,
                                     const std::string& description, const std::string& bgName, Action onLoadCompleted,
                                     float bonusTimeWhenLoadCompleted, bool turnOffSoundUntilLoadCompleted) {
    rooms::RoomsClient& client = Client();
    // Remote calls, networked creations and property changes wait for the new scene; the client
    // resumes by itself once it has loaded.
    client.SetMessageQueueRunning(false);
    client.SetLoadingLevelAndPausedNetwork(true);
    // The queue is paused before the load begins, so no message can be handled by the scene that
    // is about to go.
    LoadScene::Load(levelName, sceneTitle, description, bgName, std::move(onLoadCompleted), bonusTimeWhenLoadCompleted,
                    turnOffSoundUntilLoadCompleted);
}

// ---- events ----

void PhotonNetworkManager::RunConnectCompleted() {
    // Whichever connection event comes first answers the caller; the second finds the slots empty.
    // The failure is dropped before the completion runs, so a failure stored by that completion
    // survives.
    onConnectToMasterFailed = nullptr;
    RunOnce(onConnectToMasterCompleted);
}

void PhotonNetworkManager::OnConnectedToMaster() {
    if (Master::S().setReconnectFlag) Master::S().setReconnectFlag(false);
    L().Info("Photon: Connected To Master Server");
    RunConnectCompleted();
}

void PhotonNetworkManager::OnJoinedLobby() {
    L().Info("Photon: Connected To Lobby");
    RunConnectCompleted();
}

void PhotonNetworkManager::OnConnectFailed(rooms::DisconnectCause cause) {
    L().Info("Failed to connect to Photon: " + std::string(rooms::ToString(cause)));
    // Failure callbacks may read this value, as RoomManager's join by number does, and must not
    // find the Ok of an earlier join.
    lastRoomError = rooms::ErrorCode::NotReady;
    // The flag is read and reset before the callback, which may call Connect and set it for its
    // own attempt. With showAlertOnFail false, `alert` is false, the field returns to true, the
    // callback runs and no dialog appears.
    bool alert = alertOnConnectFail;
    alertOnConnectFail = true;
    onConnectToMasterCompleted = nullptr;
    RunOnce(onConnectToMasterFailed);
    if (alert) ShowConnectFailAlert();
}

void PhotonNetworkManager::ShowConnectFailAlert() {
    auto relogin = [] { Master::Instance()->ReLogin(true); };
    // The framework's connection alert, which never takes over another confirm alert.
    if (auto& alert = Master::S().showConnectFailAlert) {
        alert("AlertDialog/Connect fail", "AlertDialog/Connect fail content", relogin);
        return;
    }
    // This fallback gets finished text, so the keys go through Term here, whereas the hook above
    // takes the bare keys.
    DialogController::ShowConfirmAlertDialog(Term("AlertDialog/Connect fail"), Term("AlertDialog/Connect fail content"),
                                             true, false, relogin, nullptr, "Yes", "No");
}

void PhotonNetworkManager::OnDisconnected(rooms::DisconnectCause cause) {
    // A connection started since this disconnection carries the requests now waiting.
    if (Client().State() != rooms::ClientState::Disconnected) {
        RunOnce(onDisconnectedFromPhoton);
        return;
    }
    // The server went away (stopped, restarted, or the network dropped): the player is told and
    // offered the way back, rather than left in a room nobody else hears any more.
    if (cause == rooms::DisconnectCause::DisconnectByServer && !Client().OfflineMode()) {
        L().Warning("Photon: the connection to the server was lost");
        ShowConnectFailAlert();
    }
    // Requests the connection was carrying will never be answered by the service: fail them.
    onConnectToMasterCompleted = nullptr;
    // The slots are emptied into locals before any callback runs. A callback that starts a new
    // request can then fill them without its callbacks being wiped or failed along with the old
    // ones.
    Action connectFail = std::move(onConnectToMasterFailed);
    onConnectToMasterFailed = nullptr;
    onJoinRoomComplete = nullptr;
    Action roomFail = onJoinRoomFail ? std::move(onJoinRoomFail) : std::move(onCreateRoomFail);
    onJoinRoomFail = nullptr;
    onCreateRoomFail = nullptr;
    onReceivedRoomListUpdate = nullptr;
    if (roomFail) {
        // Set before the callback, since that is where callers look for the reason.
        lastRoomError = rooms::ErrorCode::NotReady;
        roomFail();
    }
    if (connectFail) connectFail();
    RunOnce(onDisconnectedFromPhoton);
}

// Answers the first list to arrive after the slot was filled, which is how RoomManager starts a
// scan once there are rooms to look at.
void PhotonNetworkManager::OnRoomListUpdate() { RunOnce(onReceivedRoomListUpdate); }

void PhotonNetworkManager::OnJoinedRoom() {
    const rooms::Room* room = Client().CurrentRoom();
    L().Info("Photon: Joined Room <" + (room ? room->ToString() : std::string()) + ">");
    lastRoomError = rooms::ErrorCode::Ok;
    // This event ends joins and creations alike, so both failure slots are dropped. They go before
    // the completion runs, which may start another room request with failures of its own.
    onJoinRoomFail = nullptr;
    onCreateRoomFail = nullptr;
    RunOnce(onJoinRoomComplete);
}

void PhotonNetworkManager::OnJoinRoomFailed(rooms::ErrorCode code, const std::string& message) {
    L().Info("Photon: Join room failed: " + std::string(rooms::ToString(code)) + " " + message);
    lastRoomError = code;
    // The completion is dropped first, so a room joined later can not answer this failed request.
    onJoinRoomComplete = nullptr;
    RunOnce(onJoinRoomFail);
}

void PhotonNetworkManager::OnCreateRoomFailed(rooms::ErrorCode code, const std::string& message) {
    L().Info("Photon: Create room failed: " + std::string(rooms::ToString(code)) + " " + message);
    lastRoomError = code;
    onJoinRoomComplete = nullptr;
    RunOnce(onCreateRoomFail);
}

void PhotonNetworkManager::OnLeftRoom() {
    L().Info(std::string("OnLeftRoom:") + CallbackText(onLeftRoomComplete));
    RunOnce(onLeftRoomComplete);
}

}  // namespace game
