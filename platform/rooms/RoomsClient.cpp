/*
 * Keeps one world's side of a room: the connection state, a copy of the room, the views by number
 * and the traffic both ways. Incoming deliveries are checked against the epoch, put in sequence
 * order and then dispatched directly or held in the inbox; a service event changes the state
 * before listeners hear of it. Outgoing messages gather in one list that EndOfFrame sends at the
 * send rate, and room operations flush it first to keep the order. Offline, methods change the
 * state themselves and post a local event that just notifies.
 */
#include "platform/rooms/RoomsClient.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "engine/World.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsService.h"
#include "platform/net/RoomsLink.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace platform::rooms {

using namespace detail;

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The any holds precisely the type stored in the value, with no conversion, and a monostate
// becomes an empty any. RunCall needs this for operations that take a single plain argument.
std::any AsAny(const Value& v) {
    return std::visit(Overloaded{[](const std::monostate&) { return std::any(); },
                                 [](const auto& x) { return std::any(x); }},
                      v);
}

std::string ArgTypes(const std::vector<Value>& args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + std::string(TypeNameOf(args[i]));
    return s + ")";
}

}  // namespace

RoomsClient::RoomsClient(engine::World& w) : world(w) {
    sceneToken = w.Scenes().SubscribeLoaded([this](engine::Scene&) {
        if (!loadingLevelAndPaused) return;
        // Resume after the new objects' Start, as if the load had taken its own frame.
        loadingLevelAndPaused = false;
        resumePending = true;
        // EndOfFrame resumes when the frame count is above this one: a scene loaded in frame 120
        // resumes at the end of frame 121 at the earliest.
        resumeAfterFrame = world.GetTime().frameCount;
    });
    hookToken = w.AddPhaseHook(engine::FramePhase::EndOfFrame, [this](engine::World&) { EndOfFrame(); });
}

// Tells the service directly, without the local events of Disconnect, since posted work would
// still point at this object. Both callbacks capture this, so they must be removed here.
RoomsClient::~RoomsClient() {
    if (HasService() && peer) ToService([&](auto& s) { s.Disconnect(peer); });
    world.Scenes().UnsubscribeLoaded(sceneToken);
    world.RemovePhaseHook(hookToken);
}

RoomsClient& RoomsClient::Of(engine::World& w) { return w.Service<RoomsClient>(); }

// The old connection is closed while its service or link still exists, because Disconnect has to
// flush and sign off through it. At most one of link and service is set afterwards.
void RoomsClient::UseService(std::shared_ptr<RoomsService> s) {
    if (HasService() && peer) Disconnect();
    link.reset();
    service = std::move(s);
}

void RoomsClient::UseServer(const net::RoomsLinkSettings& settings) {
    if (HasService() && peer) Disconnect();
    service.reset();
    // The link's thread hands each delivery to this world's queue, as the embedded service does.
    link = std::make_unique<net::RoomsLink>(settings, [this](std::shared_ptr<detail::Delivery> d) {
        world.Post([this, d] { Receive(d); });
    });
}

// ---- settings ----

void RoomsClient::SetAutomaticallySyncScene(bool on) {
    if (on) world.GetLog().Warning("Rooms: automatic scene synchronisation is not offered; it stays off");
}

void RoomsClient::SetSendRate(int perSecond) {
    // EndOfFrame adds 1.0 / sendRate to the next flush time; a rate of 0 would make that time
    // infinite and stop the timed sending.
    if (perSecond <= 0) {
        world.GetLog().Error("Rooms: send rate must be above 0, not " + std::to_string(perSecond));
        return;
    }
    sendRate = perSecond;
}

void RoomsClient::SetSerializationRate(int perSecond) {
    if (perSecond <= 0) {
        world.GetLog().Error("Rooms: serialisation rate must be above 0, not " + std::to_string(perSecond));
        return;
    }
    serializationRate = perSecond;
}

void RoomsClient::SetNetworkConditions(const NetworkConditions& c) {
    conditions = c;
    if (HasService() && peer) ToService([&](auto& s) { s.SetConditions(peer, c); });
}

// ---- connection ----

bool RoomsClient::IsConnected() const {
    return offline || (state != ClientState::Disconnected && state != ClientState::Connecting);
}

bool RoomsClient::IsMasterClient() const {
    if (offline) return true;
    return room && localActor > 0 && room->masterActor == localActor;
}

int RoomsClient::RoundTripTime() const {
    if (offline || state == ClientState::Disconnected) return 0;
    // An estimate from the configured conditions in seconds, not a measurement: the latency counts
    // for both ways and the jitter once. Latency 0.05 and jitter 0.01 give 0.11 seconds, so 110.
    return int(std::lround((2 * conditions.latency + conditions.jitter) * 1000));
}

// True means the attempt was accepted, not that it succeeded; the result comes as a connected or
// connect-failed event. A missing service is reported through that same event, so callers need one
// failure handler.
bool RoomsClient::Connect(const std::string& version) {
    if (offline) {
        world.GetLog().Warning("Rooms: Connect refused: offline mode is on");
        return false;
    }
    if (state != ClientState::Disconnected) {
        world.GetLog().Warning("Rooms: Connect refused: the client is " + std::string(ToString(state)));
        return false;
    }
    gameVersion = version;
    everConnected = true;
    ResetConnection();
    state = ClientState::Connecting;
    if (!HasService()) {
        state = ClientState::Disconnected;
        PostLocal(EvConnectFailed{DisconnectCause::ServiceUnavailable});
        return true;
    }
    ToService([&](auto& s) { peer = s.Connect(this, &world, epoch, version, userId, conditions); });
    return true;
}

bool RoomsClient::Reconnect() {
    if (!everConnected) {
        world.GetLog().Error("Rooms: Reconnect refused: this client never connected");
        return false;
    }
    return Connect(gameVersion);
}

void RoomsClient::Disconnect() {
    bool wasInRoom = room != nullptr;
    if (offline) {
        CleanUpRoom();
        offline = false;
    } else {
        if (state == ClientState::Disconnected) return;
        // Messages still queued have to go out while the peer number is valid; ResetConnection
        // clears the list.
        Flush();
        if (HasService() && peer) ToService([&](auto& s) { s.Disconnect(peer); });
        CleanUpRoom();
    }
    peer = 0;
    ResetConnection();
    state = ClientState::Disconnected;
    // Leaving the room is reported before the disconnect, the same order as when the service ends
    // the connection. Both events are local, so the new epoch does not filter them out.
    if (wasInRoom) PostLocal(EvLeftRoom{});
    PostLocal(EvDisconnected{DisconnectCause::DisconnectByClient});
}

bool RoomsClient::SetOfflineMode(bool on) {
    if (on == offline) return true;
    if (on) {
        if (state != ClientState::Disconnected) {
            world.GetLog().Error("Rooms: offline mode can not start while the client is " + std::string(ToString(state)));
            return false;
        }
        ResetConnection();
        offline = true;
        state = ClientState::ConnectedToMaster;
        PostLocal(EvConnected{userId});
        return true;
    }
    CleanUpRoom();
    offline = false;
    state = ClientState::Disconnected;
    return true;
}

void RoomsClient::ResetConnection() {
    // Deliveries and service events in the inbox that carry the old number are skipped from here
    // on. The inbox itself is not cleared, since it may hold local events that listeners still
    // have to hear.
    ++epoch;
    nextSequence = 1;
    early.clear();
    outgoing.clear();
    inLobbyFlag = false;
}

// ---- rooms ----

bool RoomsClient::ReadyForRoomOperation(const char* what) const {
    bool ready = HasService() && peer && (state == ClientState::ConnectedToMaster || state == ClientState::JoinedLobby);
    if (!ready)
        world.GetLog().Error("Rooms: " + std::string(what) + " refused: the client is " + std::string(ToString(state)));
    return ready;
}

bool RoomsClient::JoinRoom(const std::string& name, const std::string& password) {
    if (offline) {
        if (room) {
            world.GetLog().Error("Rooms: JoinRoom refused: already in a room");
            return false;
        }
        // Offline there is no list of rooms to search: a join makes a one-player room of that name
        // with default options, and the password is not looked at.
        EnterLocalRoom(name, RoomOptions{});
        // The event's room pointer stays null, which Dispatch does not touch for local events
        // because the room is already set up here.
        PostLocal(EvJoinedRoom{});
        return true;
    }
    if (!ReadyForRoomOperation("JoinRoom")) return false;
    Flush();
    state = ClientState::Joining;
    ToService([&](auto& s) { s.JoinRoom(peer, name, password, localProperties); });
    return true;
}

bool RoomsClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (offline) {
        if (room) {
            world.GetLog().Error("Rooms: CreateRoom refused: already in a room");
            return false;
        }
        EnterLocalRoom(name, options);
        PostLocal(EvJoinedRoom{});
        return true;
    }
    if (!ReadyForRoomOperation("CreateRoom")) return false;
    Flush();
    state = ClientState::Joining;
    ToService([&](auto& s) { s.CreateRoom(peer, name, options, localProperties); });
    return true;
}

bool RoomsClient::LeaveRoom(bool becomeInactive) {
    if (!room || state != ClientState::Joined) {
        world.GetLog().Warning("Rooms: LeaveRoom ignored: not in a room");
        return false;
    }
    if (offline) {
        CleanUpRoom();
        state = ClientState::ConnectedToMaster;
        PostLocal(EvLeftRoom{});
        return true;
    }
    Flush();
    // The room and its objects stay until EvLeftRoom is dispatched, but in this state remote calls
    // and instantiation are already refused.
    state = ClientState::Leaving;
    ToService([&](auto& s) { s.LeaveRoom(peer, becomeInactive); });
    return true;
}

// Builds the room locally with this client as actor 1 and master. Its first instantiated view
// therefore gets 1 * 1000 + 1 = 1001.
void RoomsClient::EnterLocalRoom(const std::string& name, const RoomOptions& options) {
    room = std::make_unique<Room>();
    room->name = name;
    room->properties = options.customProperties;
    room->maxPlayers = options.maxPlayers;
    room->isVisible = options.isVisible;
    room->hasPassword = !options.password.empty();
    room->masterActor = 1;
    Player me;
    me.actorNumber = 1;
    me.userId = userId;
    me.properties = localProperties;
    me.isLocal = true;
    room->players.push_back(me);
    localActor = 1;
    lastViewSub = 0;
    state = ClientState::Joined;
}

void RoomsClient::CleanUpRoom() {
    // Networked copies have no owner here once the room is left.
    for (auto& t : instantiated)
        if (engine::GameObject* go = t.object.Get()) {
            // The numbers are freed at once instead of waiting for OnDestroy. Scene views are not
            // in this list and stay registered for the next room.
            for (NetworkView* v : go->GetComponentsInChildren<NetworkView>(true)) UnregisterView(*v);
            world.Destroy(go);
        }
    instantiated.clear();
    room.reset();
    localActor = -1;
    lastViewSub = 0;
}

const Player* RoomsClient::LocalPlayer() const { return room ? room->Find(localActor) : nullptr; }

const Player* RoomsClient::FindPlayer(int actor) const { return room ? room->Find(actor) : nullptr; }

// The pointers lead into the room's player list and are good until a player enters or leaves or
// the room is replaced. Inactive players are included.
std::vector<const Player*> RoomsClient::OtherPlayers() const {
    std::vector<const Player*> out;
    if (room)
        for (auto& p : room->players)
            if (p.actorNumber != localActor) out.push_back(&p);
    return out;
}

bool RoomsClient::SetRoomProperties(const Properties& changes) {
    if (!room || state != ClientState::Joined) {
        world.GetLog().Warning("Rooms: SetRoomProperties ignored: not in a room");
        return false;
    }
    if (!offline && room->masterActor != localActor) {
        world.GetLog().Warning("Rooms: SetRoomProperties refused: only the master client writes room properties");
        return false;
    }
    room->properties.Merge(changes);
    if (!offline) {
        Flush();
        ToService([&](auto& s) { s.SetRoomProperties(peer, changes); });
    }
    return true;
}

bool RoomsClient::SetLocalPlayerProperties(const Properties& changes) {
    // Kept outside the room too: JoinRoom and CreateRoom send these along, so properties set
    // before joining are not lost.
    localProperties.Merge(changes);
    if (!room) return true;
    if (Player* me = room->Find(localActor)) me->properties.Merge(changes);
    if (!offline && state == ClientState::Joined) {
        Flush();
        ToService([&](auto& s) { s.SetPlayerProperties(peer, changes); });
    }
    return true;
}

bool RoomsClient::SetMasterClient(int actor) {
    if (!room || state != ClientState::Joined || offline) {
        world.GetLog().Warning("Rooms: SetMasterClient ignored: not in an online room");
        return false;
    }
    if (!IsMasterClient()) {
        world.GetLog().Warning("Rooms: SetMasterClient ignored: only the master client hands its role on");
        return false;
    }
    const Player* target = room->Find(actor);
    if (!target || target->isInactive) {
        world.GetLog().Warning("Rooms: SetMasterClient ignored: actor " + std::to_string(actor) + " is not an active player");
        return false;
    }
    if (actor == localActor) return true;
    // The local copy of the room is left alone; masterActor changes when EvMasterSwitched is
    // dispatched, so IsMasterClient stays true here until then.
    Flush();
    ToService([&](auto& s) { s.SetMasterClient(peer, actor); });
    return true;
}

// ---- networked objects ----

NetworkView* RoomsClient::FindView(int viewId) const {
    // Null for an unknown number and also for an entry whose view has been destroyed, so a stale
    // entry counts as free.
    auto it = views.find(viewId);
    return it == views.end() ? nullptr : it->second.Get();
}

bool RoomsClient::RegisterView(NetworkView& view, int id) {
    // Registering a view again under its own number is allowed. A live holder keeps its number,
    // and the newcomer is left unchanged.
    if (NetworkView* other = FindView(id); other && other != &view) {
        world.GetLog().Error("Rooms: view number " + std::to_string(id) + " of \"" + view.Name() +
                             "\" is already taken by \"" + other->Name() + "\"");
        return false;
    }
    if (view.viewId && view.viewId != id) UnregisterView(view);  // a template that numbered itself
    views[id] = engine::Ref<NetworkView>(&view);
    view.viewId = id;
    return true;
}

// Removes the entry when it belongs to this view or is dead, so a late call from OnDestroy can not
// remove another view that has taken the number since. The view keeps its own viewId.
void RoomsClient::UnregisterView(NetworkView& view) {
    auto it = views.find(view.viewId);
    if (it != views.end() && (it->second.Get() == &view || !it->second)) views.erase(it);
}

// Tries the numbers after the last one given and wraps around, so a freed number normally comes
// back late. Actor 3 with lastViewSub 41 gets 42 and id 3042; after 999 comes 999 % 999 + 1 = 1
// and id 3001. Returns 0 when the 999 numbers are taken.
int RoomsClient::AllocateViewId() {
    for (int i = 1; i < kViewsPerActor; ++i) {
        lastViewSub = lastViewSub % (kViewsPerActor - 1) + 1;
        int id = localActor * kViewsPerActor + lastViewSub;
        if (!FindView(id)) return id;
    }
    return 0;
}

engine::GameObject* RoomsClient::Instantiate(const std::string& path, const engine::Vec3& position,
                                             const engine::Quat& rotation, uint8_t group, std::vector<Value> data) {
    if (!room || state != ClientState::Joined) {
        world.GetLog().Error("Rooms: Instantiate of \"" + path + "\" refused: not in a room");
        return nullptr;
    }
    const engine::Template* t = world.GetResources().LoadTemplate(path);
    if (!t) return nullptr;
    engine::World::Scope scope(world);
    // Views are numbered before the copy wakes, so Awake already sees its identity.
    world.BeginBatch();
    engine::GameObject* go = world.GetResources().Instantiate(*t);
    go->GetTransform().SetPosition(position);
    go->GetTransform().SetRotation(rotation);
    std::vector<NetworkView*> vs = go->GetComponentsInChildren<NetworkView>(true);
    std::vector<int> ids;
    for (NetworkView* v : vs) {
        int id = AllocateViewId();
        // A failure leaves ids shorter than vs, which the check below takes as the sign to undo
        // the whole object.
        if (!id || !RegisterView(*v, id)) break;
        ids.push_back(id);
        v->ownerActor = localActor;
        v->instantiated = true;
        v->instantiationData = data;
        v->group = group;
    }
    if (vs.empty() || ids.size() != vs.size()) {
        world.GetLog().Error("Rooms: Instantiate of \"" + path + "\" refused: " +
                             (vs.empty() ? std::string("the template has no network view") : std::string("no free view numbers")));
        // Undone inside the batch, before the copy wakes. Views the loop did not reach may be
        // passed too, because UnregisterView checks whose entry it removes.
        for (NetworkView* v : vs) UnregisterView(*v);
        world.DestroyImmediate(go);
        world.EndBatch();
        return nullptr;
    }
    world.EndBatch();
    instantiated.push_back({engine::Ref<engine::GameObject>(go), ids.front()});
    if (!offline) {
        auto m = std::make_shared<Message>();
        m->kind = MessageKind::Instantiate;
        m->viewId = ids.front();
        m->name = path;
        m->values = std::move(data);
        m->position = position;
        m->rotation = rotation;
        m->group = group;
        // Sent in the order the views were found, since the receiver assigns them to its own
        // copy's views by position.
        m->viewIds = std::move(ids);
        Queue(std::move(m));
    }
    return go;
}

bool RoomsClient::Destroy(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return false;
    NetworkView* v = go->GetComponent<NetworkView>();
    if (!v || !v->IsInstantiated()) {
        world.GetLog().Error("Rooms: Destroy of \"" + go->Name() + "\" refused: it was not made by networked instantiation");
        return false;
    }
    if (!offline && !v->IsMine()) {
        world.GetLog().Error("Rooms: Destroy of \"" + go->Name() + "\" refused: view " + std::to_string(v->ViewId()) +
                             " belongs to actor " + std::to_string(v->OwnerActor()));
        return false;
    }
    if (!offline && room && state == ClientState::Joined) {
        auto m = std::make_shared<Message>();
        m->kind = MessageKind::Destroy;
        m->viewId = v->ViewId();
        Queue(std::move(m));
    }
    for (NetworkView* x : go->GetComponentsInChildren<NetworkView>(true)) UnregisterView(*x);
    // Also sweeps out entries whose object was destroyed by other means.
    std::erase_if(instantiated, [go](const Tracked& t) { return t.object.Get() == go || !t.object; });
    world.Destroy(go);
    return true;
}

// ---- remote calls ----

const MessageInfo* RoomsClient::CurrentMessage() const { return callStack.empty() ? nullptr : &callStack.back()->info; }

// A scene view belongs to whoever is master as this client knows it now, so its ownership moves
// when the master switch is dispatched.
bool RoomsClient::SenderOwns(const NetworkView& view, int actor) const {
    if (view.IsSceneView()) return room && actor == room->masterActor;
    return actor == view.ownerActor;
}

void RoomsClient::Call(NetworkView& view, std::string_view operation, Targets targets, std::vector<Value> args) {
    if (view.viewId == 0) {
        world.GetLog().Error("Rooms: remote call \"" + std::string(operation) + "\" through \"" + view.Name() +
                             "\", whose view has no number");
        return;
    }
    if (offline) {
        // Alone: All runs here at once, Others has nobody to reach.
        if (targets == Targets::All)
            RunCall(view, std::string(operation), args, {localActor, view.viewId, view.IsMine(), true});
        return;
    }
    if (!room || state != ClientState::Joined) {
        world.GetLog().Warning("Rooms: remote call \"" + std::string(operation) + "\" not sent: not in a room");
        return;
    }
    auto m = std::make_shared<Message>();
    m->kind = MessageKind::Call;
    m->viewId = view.viewId;
    m->name = std::string(operation);
    m->values = std::move(args);
    // Queue takes over m, so this second owner keeps the name and arguments alive for the local
    // run, even if the operation disconnects or leaves the room and thereby empties the outgoing
    // list.
    std::shared_ptr<const Message> keep = m;
    // Queued first, so calls the local run makes reach the others after this one.
    Queue(std::move(m));
    if (targets == Targets::All) RunCall(view, keep->name, keep->values, {localActor, view.viewId, view.IsMine(), true});
}

void RoomsClient::RunCall(NetworkView& view, const std::string& operation, const std::vector<Value>& args,
                          MessageInfo info) {
    engine::GameObject& go = view.GetGameObject();
    const engine::OpName name(operation);
    // Usually one receiver: call it directly. With several, hold weak handles, since a
    // receiver may destroy the others.
    engine::Component* only = nullptr;
    const engine::OpTable::Fn* onlyFn = nullptr;
    int count = 0;
    for (auto& c : go.Components())
        if (c->IsAlive())
            if (const engine::OpTable::Fn* fn = c->Ops().Find(name))
                if (++count == 1) {
                    only = c.get();
                    onlyFn = fn;
                }
    if (count == 0) {
        world.GetLog().Warning("Rooms: remote call \"" + operation + "\" is not an operation of \"" + go.Name() +
                               "\" (view " + std::to_string(view.viewId) + "); dropped");
        return;
    }
    // Lives on this stack frame and the RemoteCall just points to it, so an operation may read the
    // call while it runs but must not keep it.
    CallContext context{&operation, &args, info};
    const std::any call = RemoteCall(&context);
    callStack.push_back(&context);
    // The destructor pops on the early return below and on an exception too, so CurrentMessage
    // falls back to the outer call after a nested one.
    struct Pop {
        std::vector<const CallContext*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{callStack};
    engine::World::Scope scope(world);
    // Tries up to twice. The first attempt hands over the RemoteCall; if the operation does not
    // take that and there is at most one argument, the second hands over the bare value, or null
    // for none. A GetHeal(float) called with 2.5f refuses the first and receives the float in the
    // second. With two or more arguments just the RemoteCall form can fit.
    auto invoke = [&](engine::Component& c, const engine::OpTable::Fn& fn) {
        engine::OpResult result = fn(c, &call);
        if (result == engine::OpResult::BadArgument && args.size() <= 1) {
            // A plain named operation taking the one value (or nothing) itself.
            std::any single = args.empty() ? std::any() : AsAny(args.front());
            result = fn(c, args.empty() ? nullptr : &single);
        }
        if (result == engine::OpResult::BadArgument)
            world.GetLog().Warning("Rooms: remote call \"" + operation + "\" to " + std::string(c.TypeName()) + " on \"" +
                                   go.Name() + "\" has the wrong arguments " + ArgTypes(args) + "; dropped");
    };
    if (count == 1) return invoke(*only, *onlyFn);
    // Gathered before the first call, so a component that a receiver adds is not run for this
    // message.
    std::vector<std::pair<engine::Ref<engine::Component>, const engine::OpTable::Fn*>> receivers;
    for (auto& c : go.Components())
        if (c->IsAlive())
            if (const engine::OpTable::Fn* fn = c->Ops().Find(name)) receivers.emplace_back(c.get(), fn);
    for (auto& [ref, fn] : receivers)
        if (engine::Component* c = ref.Get()) invoke(*c, *fn);
}

// ---- incoming ----

void RoomsClient::Receive(const std::shared_ptr<Delivery>& d) {
    if (d->epoch != epoch) return;  // from a connection that has ended
    // A delivery ahead of its turn is kept by number: if 5 arrives while 4 is expected, it waits
    // until 4 has come.
    if (d->sequence != nextSequence) {
        early.emplace(d->sequence, std::move(d->events));
        return;
    }
    Deliver(d->events);
    ++nextSequence;
    for (auto it = early.find(nextSequence); it != early.end(); it = early.find(nextSequence)) {
        Deliver(it->second);
        early.erase(it);
        ++nextSequence;
    }
    Pump();
}

// Dispatches in place when nothing is waiting and otherwise appends, so newer events do not
// overtake held ones. If the handler of the second of five events stops the queue, i stands at 2
// and the remaining three go to the inbox.
void RoomsClient::Deliver(std::vector<Event>& events) {
    const uint64_t from = epoch;
    size_t i = 0;
    if (running && !pumping && inbox.empty()) {
        // Nothing held: dispatch in place until a handler holds messages or ends the connection.
        pumping = true;
        engine::World::Scope scope(world);
        for (; i < events.size() && running && epoch == from; ++i) Dispatch(events[i], false);
        pumping = false;
    }
    if (epoch != from) return;
    for (; i < events.size(); ++i) inbox.push_back({from, false, std::move(events[i])});
}

// Listeners are told from the world's queue, not from inside the caller's method. The event waits
// in the same inbox as service events, so a stopped queue holds it as well.
void RoomsClient::PostLocal(Event ev) {
    auto shared = std::make_shared<Event>(std::move(ev));
    world.Post([this, shared] {
        inbox.push_back({epoch, true, std::move(*shared)});
        Pump();
    });
}

void RoomsClient::Pump() {
    // A handler can lead back here. The event being handled is finished first, and what was added
    // is taken afterwards.
    if (pumping) return;
    pumping = true;
    engine::World::Scope scope(world);
    while (running && !inbox.empty()) {
        Inbound in = std::move(inbox.front());
        inbox.pop_front();
        // Local events pass whatever their epoch: the EvDisconnected of Disconnect must arrive
        // even when the game has already connected again.
        if (!in.local && in.epoch != epoch) continue;
        Dispatch(in.event, in.local);
    }
    pumping = false;
}

// Walks a copy because listeners may add or remove others while being called. One removed
// meanwhile fails the check and is skipped; one added hears from the next event on.
template <class F>
void RoomsClient::Notify(F&& f) {
    std::vector<RoomsListener*> copy = listeners;
    for (RoomsListener* l : copy)
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end()) f(*l);
}

void RoomsClient::Dispatch(Event& ev, bool local) {
    // Local events (offline mode, a disconnect asked here) changed the state when they were
    // made; they only notify. Events of the service change the state as they are dispatched.
    std::visit(
        Overloaded{
            [&](EvMessage& e) {
                if (!local && room) OnMessage(*e.message);
            },
            [&](EvConnected& e) {
                if (!local) {
                    userId = e.userId;
                    state = ClientState::ConnectedToMaster;
                    if (autoJoinLobby && HasService() && peer) ToService([&](auto& s) { s.JoinLobby(peer); });
                }
                Notify([](RoomsListener& l) { l.OnConnectedToMaster(); });
            },
            [&](EvJoinedLobby&) {
                if (!local) {
                    inLobbyFlag = true;
                    // A join asked for in the meantime has already set Joining, which must not be
                    // overwritten. The flag above still records the lobby, so a failed join can
                    // return to it.
                    if (state == ClientState::ConnectedToMaster) state = ClientState::JoinedLobby;
                }
                Notify([](RoomsListener& l) { l.OnJoinedLobby(); });
            },
            [&](EvRoomList& e) {
                if (!local && e.rooms) roomList = *e.rooms;
                Notify([](RoomsListener& l) { l.OnRoomListUpdate(); });
            },
            [&](EvConnectFailed& e) {
                if (!local) {
                    state = ClientState::Disconnected;
                    peer = 0;
                }
                Notify([&](RoomsListener& l) { l.OnConnectFailed(e.cause); });
            },
            [&](EvDisconnected& e) {
                if (!local) {
                    bool wasInRoom = room != nullptr;
                    CleanUpRoom();
                    peer = 0;
                    // Also ends the batch in progress: Deliver sees the changed epoch and drops
                    // the events that follow.
                    ResetConnection();
                    state = ClientState::Disconnected;
                    if (wasInRoom) Notify([](RoomsListener& l) { l.OnLeftRoom(); });
                }
                Notify([&](RoomsListener& l) { l.OnDisconnected(e.cause); });
            },
            [&](EvJoinedRoom& e) {
                if (!local) {
                    // A private copy, since the event's room is shared and const while this one is
                    // marked here and changed by later events.
                    room = std::make_unique<Room>(*e.room);
                    localActor = e.localActor;
                    if (Player* me = room->Find(localActor)) me->isLocal = true;
                    lastViewSub = 0;
                    inLobbyFlag = false;
                    state = ClientState::Joined;
                }
                Notify([](RoomsListener& l) { l.OnJoinedRoom(); });
            },
            [&](EvJoinFailed& e) {
                if (!local) state = inLobbyFlag ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
                Notify([&](RoomsListener& l) { l.OnJoinRoomFailed(e.code, e.message); });
            },
            [&](EvCreateFailed& e) {
                if (!local) state = inLobbyFlag ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
                Notify([&](RoomsListener& l) { l.OnCreateRoomFailed(e.code, e.message); });
            },
            [&](EvLeftRoom&) {
                if (!local) {
                    CleanUpRoom();
                    state = ClientState::ConnectedToMaster;
                    if (autoJoinLobby && HasService() && peer) ToService([&](auto& s) { s.JoinLobby(peer); });
                }
                Notify([](RoomsListener& l) { l.OnLeftRoom(); });
            },
            [&](EvPlayerEntered& e) {
                if (local || !room) return;
                Player* p = room->Find(e.player.actorNumber);
                // A returning player may still be listed as inactive and is overwritten. A new one
                // goes before the first higher number, which keeps the list in order: 3 lands
                // between 1 and 4.
                if (p) {
                    *p = e.player;
                } else {
                    auto at = std::find_if(room->players.begin(), room->players.end(),
                                           [&](const Player& x) { return x.actorNumber > e.player.actorNumber; });
                    p = &*room->players.insert(at, e.player);
                }
                // Listeners get a copy because one of them may disconnect, which frees the list
                // that p points into.
                Player copy = *p;
                Notify([&](RoomsListener& l) { l.OnPlayerEntered(copy); });
            },
            [&](EvPlayerLeft& e) {
                if (local || !room) return;
                Player* p = room->Find(e.player.actorNumber);
                if (!p) return;
                bool wasActive = !p->isInactive;
                if (e.player.isInactive) {
                    p->isInactive = true;
                } else {
                    int actor = e.player.actorNumber;
                    std::erase_if(room->players, [actor](const Player& x) { return x.actorNumber == actor; });
                }
                // An inactive member that runs out of time was reported when it left.
                if (wasActive) Notify([&](RoomsListener& l) { l.OnPlayerLeft(e.player); });
            },
            [&](EvMasterSwitched& e) {
                if (local || !room) return;
                room->masterActor = e.actor;
                Player master;
                if (const Player* p = room->Find(e.actor)) master = *p;
                else master.actorNumber = e.actor;
                Notify([&](RoomsListener& l) { l.OnMasterClientSwitched(master); });
            },
            [&](EvRoomProperties& e) {
                if (!local && room) room->properties.Merge(e.changes);
            },
            [&](EvPlayerProperties& e) {
                if (local || !room) return;
                if (Player* p = room->Find(e.actor)) p->properties.Merge(e.changes);
            },
            [&](EvNotice& e) { world.GetLog().Warning("Rooms: " + e.text); },
        },
        ev);
}

void RoomsClient::OnMessage(const Message& m) {
    switch (m.kind) {
    case MessageKind::Call: OnCall(m); break;
    case MessageKind::Stream: OnStream(m); break;
    case MessageKind::Instantiate: OnInstantiate(m); break;
    case MessageKind::Destroy: OnDestroyMessage(m); break;
    }
}

void RoomsClient::OnCall(const Message& m) {
    NetworkView* view = FindView(m.viewId);
    if (!view) {
        world.GetLog().Warning("Rooms: remote call \"" + m.name + "\" for view " + std::to_string(m.viewId) +
                               ", which does not exist here; dropped");
        return;
    }
    // A call from someone other than the owner still runs; the ownership answer travels in the
    // info, so the operation can decide for itself.
    RunCall(*view, m.name, m.values, {m.sender, m.viewId, SenderOwns(*view, m.sender), false});
}

void RoomsClient::OnStream(const Message& m) {
    NetworkView* view = FindView(m.viewId);
    // Dropped without a log, unlike a call. The owner test keeps out a late stream from a former
    // master, which would otherwise overwrite the state after a switch.
    if (!view || !SenderOwns(*view, m.sender)) return;
    Stream stream(m.values);
    view->ReadStream(stream, {m.sender, m.viewId, true, false});
}

void RoomsClient::OnInstantiate(const Message& m) {
    const engine::Template* t = world.GetResources().LoadTemplate(m.name);
    if (!t) {
        world.GetLog().Error("Rooms: networked object \"" + m.name + "\" of actor " + std::to_string(m.sender) +
                             " has no template here; skipped");
        return;
    }
    // The full list is checked before the copy is made, so a clash leaves no half-registered
    // object behind.
    for (int id : m.viewIds)
        if (FindView(id)) {
            world.GetLog().Error("Rooms: networked object \"" + m.name + "\" skipped: view number " + std::to_string(id) +
                                 " is taken here");
            return;
        }
    engine::World::Scope scope(world);
    world.BeginBatch();
    engine::GameObject* go = world.GetResources().Instantiate(*t);
    go->GetTransform().SetPosition(m.position);
    go->GetTransform().SetRotation(m.rotation);
    std::vector<NetworkView*> vs = go->GetComponentsInChildren<NetworkView>(true);
    // Numbers are assigned by position, so a template with a different view count can not be
    // matched and the copy is destroyed before it wakes.
    if (vs.size() != m.viewIds.size()) {
        world.GetLog().Error("Rooms: networked object \"" + m.name + "\" skipped: it has " + std::to_string(vs.size()) +
                             " views here and " + std::to_string(m.viewIds.size()) + " on its owner");
        world.DestroyImmediate(go);
        world.EndBatch();
        return;
    }
    // The views get their identity inside the batch, as in Instantiate. When actor 2 gets back its
    // own view 2007, lastViewSub rises to at least 7 and the next number tried is 2008 or higher.
    for (size_t i = 0; i < vs.size(); ++i) {
        RegisterView(*vs[i], m.viewIds[i]);
        vs[i]->ownerActor = m.sender;
        vs[i]->instantiated = true;
        vs[i]->instantiationData = m.values;
        vs[i]->group = m.group;
        // Our own objects coming back after a rejoin: later numbers must not collide.
        if (m.sender == localActor) lastViewSub = std::max(lastViewSub, m.viewIds[i] % kViewsPerActor);
    }
    world.EndBatch();
    instantiated.push_back({engine::Ref<engine::GameObject>(go), m.viewId});
}

void RoomsClient::OnDestroyMessage(const Message& m) {
    NetworkView* view = FindView(m.viewId);
    // The sender must be the actor the view was instantiated for; a scene view was not
    // instantiated and is therefore left alone.
    if (!view || !view->IsInstantiated() || view->OwnerActor() != m.sender) return;
    engine::GameObject* go = &view->GetGameObject();
    for (NetworkView* v : go->GetComponentsInChildren<NetworkView>(true)) UnregisterView(*v);
    std::erase_if(instantiated, [go](const Tracked& t) { return t.object.Get() == go || !t.object; });
    world.Destroy(go);
}

// ---- holding messages ----

void RoomsClient::SetMessageQueueRunning(bool on) {
    // Stopping affects incoming events alone: they gather in the inbox, while EndOfFrame goes on
    // serialising and sending.
    running = on;
    if (!on) return;
    resumePending = false;
    // Posted, so held events are not dispatched inside the caller.
    world.Post([this] { Pump(); });
}

bool RoomsClient::LoadLevel(const std::string& sceneName) {
    SetMessageQueueRunning(false);
    // Set before Load, so the loaded callback finds it even when it runs inside that call.
    loadingLevelAndPaused = true;
    if (!world.Scenes().Load(sceneName)) {
        // Resuming otherwise waits for the loaded callback, so after a failed load the queue is
        // started again here.
        loadingLevelAndPaused = false;
        SetMessageQueueRunning(true);
        return false;
    }
    return true;
}

// ---- frame work ----

void RoomsClient::EndOfFrame() {
    const double now = world.GetTime().realtimeSinceStartup;
    if (resumePending && world.GetTime().frameCount > resumeAfterFrame) {
        resumePending = false;
        running = true;
        Pump();
    }
    // The small tolerance lets a time that rounding put just under the due time count as reached.
    // Serialising before the flush lets fresh state leave in the same frame when both are due.
    if (now + 1e-9 >= nextSerialize) {
        Serialize();
        // Counts on from the due time to keep the rhythm: at 10 per second, due at 2.0 and run at
        // 2.03, the next is at 2.1. After a stall until 5.0 the maximum gives 5.0, so missed
        // updates are not made up in a burst.
        nextSerialize = std::max(nextSerialize + 1.0 / serializationRate, now);
    }
    if (now + 1e-9 >= nextFlush) {
        Flush();
        nextFlush = std::max(nextFlush + 1.0 / sendRate, now);
    }
}

void RoomsClient::Serialize() {
    if (offline || !room || state != ClientState::Joined) return;
    for (auto it = views.begin(); it != views.end();) {
        NetworkView* v = it->second.Get();
        if (!v) {
            it = views.erase(it);
            continue;
        }
        // Moved on before the observers run, so an observer that unregisters this view does not
        // break the loop.
        ++it;
        if (!v->IsStreaming() || !v->GetGameObject().ActiveInHierarchy() || !v->IsMine()) continue;
        Stream stream;
        v->WriteStream(stream, {localActor, v->viewId, true, true});
        if (stream.Count() == 0) continue;
        auto m = std::make_shared<Message>();
        m->kind = MessageKind::Stream;
        m->viewId = v->viewId;
        m->values = stream.Take();
        Queue(std::move(m));
    }
}

void RoomsClient::Queue(std::shared_ptr<Message> m) { outgoing.push_back(std::move(m)); }

void RoomsClient::Flush() {
    if (outgoing.empty()) return;
    // Without a connection the messages have no destination and are discarded, not kept for the
    // next one.
    if (!HasService() || !peer) {
        outgoing.clear();
        return;
    }
    ToService([&](auto& s) { s.Send(peer, outgoing); });
    outgoing.clear();
}

void RoomsClient::AddListener(RoomsListener* l) {
    // Null and a listener already on the list are ignored, so a second registration does not
    // double the callbacks.
    if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(l);
}

void RoomsClient::RemoveListener(RoomsListener* l) { std::erase(listeners, l); }

// ---- RoomsCallbacks ----

void RoomsCallbacks::OnEnable() { RoomsClient::Of(GetWorld()).AddListener(this); }

// Takes effect during a notification too, since Notify checks the current list before it calls.
void RoomsCallbacks::OnDisable() { RoomsClient::Of(GetWorld()).RemoveListener(this); }

}  // namespace platform::rooms
