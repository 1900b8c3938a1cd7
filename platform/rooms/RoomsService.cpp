/*
 * Routes the traffic of multiplayer rooms: requests name a peer by id, change rooms and members
 * under one mutex, and are answered with events. A typical request expires overdue inactive
 * members, finds its peer, queues events in the outboxes of the peers concerned, refreshes lobbies
 * marked dirty and ends with Flush, which turns a filled outbox into one numbered delivery. The
 * queueing helpers post nothing themselves, so a path that skips Flush leaves its events waiting
 * for a later request. A peer points at its room while a member names its peer by id, and both
 * links must change together.
 */
#include "platform/rooms/RoomsService.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/World.h"
#include "platform/rooms/RoomsClient.h"

namespace platform::rooms {

using namespace detail;

// One connection, held by unique_ptr so that its address survives growth of the peers vector.
// `room` and `actor` change together: null and 0 mean outside a room.
struct RoomsService::Peer {
    int id = 0;
    RoomsClient* client = nullptr;
    engine::World* world = nullptr;
    std::function<void(std::shared_ptr<Delivery>)> sink;  // a remote client: set instead of the two above
    uint64_t epoch = 0;
    std::string version;
    std::string userId;
    NetworkConditions conditions;
    // Cleared on entering a room and not restored on leaving, so room lists resume only after
    // another JoinLobby.
    bool inLobby = false;
    RoomState* room = nullptr;
    int actor = 0;
    uint64_t nextSequence = 1;
    // Rate limit: messages in the current one-second window.
    double windowStart = -1e300;
    int windowCount = 0;
    bool warned = false;
    // Events for this peer gathered during one service call, posted together.
    std::vector<Event> outbox;
    // The longest delay among the gathered events, because they travel as one delivery: events due
    // after 0.05 s and 0.08 s both arrive after 0.08 s.
    double outboxDelay = 0;
};

// A place in a room, which can outlive its connection. It is matched to a returning client by
// `userId`, while `actor` stays the same for as long as the place is kept.
struct RoomsService::Member {
    int actor = 0;
    int peer = 0;  // 0 while inactive
    std::string userId;
    Properties properties;
    bool inactive = false;
    // A reading of Now(), meaningful only while `inactive` is set.
    double inactiveUntil = 0;
};

// One live networked object. The original message is kept so that JoinRoom can replay it
// unchanged; `viewIds` reserves the object's numbers until it is destroyed or its actor is
// removed.
struct RoomsService::Instantiation {
    int actor = 0;
    int rootView = 0;
    std::vector<int> viewIds;
    MessagePtr message;
};

struct RoomsService::RoomState {
    std::string version;
    std::string name;
    RoomOptions options;  // the password stays here
    Properties properties;
    // New members are appended with ever larger numbers and a returning one keeps its slot, so the
    // order stays ascending. HandOverMaster relies on this.
    std::vector<Member> members;  // by actor number
    int master = 0;
    // Only grows, so the number of a removed player is not given out again in this room. It starts
    // at 1, which leaves 0 free to mean "nobody".
    int nextActor = 1;
    std::vector<Instantiation> cache;  // networked objects, in creation order, for late joiners
};

// The size that Send holds against maxMessageBytes. An Instantiate with a 5-character name, no
// values and 3 view numbers counts 16 + 5 + 29 + 12 = 62 bytes.
size_t Message::EncodedSize() const {
    size_t n = 16 + name.size();
    // The qualification is needed: inside this member function the plain name would find the
    // member itself and hide the free function.
    for (auto& v : values) n += rooms::EncodedSize(v);
    if (kind == MessageKind::Instantiate) n += 12 + 16 + 1 + 4 * viewIds.size();
    return n;
}

RoomsService::RoomsService(ServiceSettings s) : settings(s), rng(s.seed) {}

// Defined here, where Peer and RoomState are complete; the header only declares them, and
// unique_ptr needs the full type to delete it.
RoomsService::~RoomsService() = default;

// Deadlines and rate windows already stored are readings of the previous clock, so a new one
// should be set before they exist. The function is called with the mutex held and must not call
// back into a locking method of the service.
void RoomsService::SetClock(std::function<double()> c) {
    std::lock_guard lock(mutex);
    clock = std::move(c);
}

// Takes no lock, because ExpireInactive, AdmitRate and RemoveMember call it with the mutex already
// held and std::mutex is not recursive.
double RoomsService::Now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void RoomsService::SetAvailable(bool on) {
    std::lock_guard lock(mutex);
    available = on;
    if (on) return;
    for (auto& p : peers) {
        // Each peer leaves its room before its own disconnect event is queued. Members still
        // waiting their turn in this loop hear of the departure, and a room goes with its last
        // active member.
        if (RoomState* r = p->room) RemoveMember(*r, p->actor, false, false);
        Enqueue(*p, EvDisconnected{DisconnectCause::DisconnectByServer});
    }
    SendRoomLists();
    // Must come before the clear: Flush moves the outboxes into deliveries that no longer depend
    // on the peers.
    Flush();
    peers.clear();
}

std::vector<std::string> RoomsService::RoomNames(const std::string& version) const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    // Hidden rooms are included, unlike in the lobby lists.
    for (auto& r : rooms)
        if (r->version == version) out.push_back(r->name);
    return out;
}

int RoomsService::ClientCount() const {
    std::lock_guard lock(mutex);
    return int(peers.size());
}

uint64_t RoomsService::RoutedMessages() const {
    std::lock_guard lock(mutex);
    return routed;
}

uint64_t RoomsService::DroppedMessages() const {
    std::lock_guard lock(mutex);
    return dropped;
}

// ---- requests ----

int RoomsService::Connect(RoomsClient* client, engine::World* world, uint64_t epoch, const std::string& version,
                          const std::string& userId, const NetworkConditions& conditions) {
    // Held while identityOf runs below, so that callback must not call a locking method of the
    // service.
    std::lock_guard lock(mutex);
    ExpireInactive();
    // The identity comes from the backend the world signed in to, never from what the client
    // claims.
    std::string identity = settings.identityOf ? settings.identityOf(*world) : userId;
    // An empty identity is a refusal only when identityOf is set; without it, an empty `userId`
    // gets a generated name further down.
    if (!available || (settings.identityOf && identity.empty())) {
        auto d = std::make_shared<Delivery>();
        d->epoch = epoch;
        d->sequence = 1;
        d->events.emplace_back(EvConnectFailed{DisconnectCause::ServiceUnavailable});
        // There is no peer and so no outbox for a refused client; the answer is posted directly
        // after a round trip, 0.1 s for a latency of 0.05 s.
        world->PostAfter(2 * conditions.latency, [client, d] { client->Receive(d); });
        // Nothing is queued for the refused client, but ExpireInactive may have queued events for
        // others.
        Flush();
        return 0;
    }
    auto p = std::make_unique<Peer>();
    p->id = nextPeer++;
    p->client = client;
    p->world = world;
    p->epoch = epoch;
    p->version = version;
    // Names run "user1", "user2" and so on, and the counter advances only when a name is
    // generated.
    p->userId = identity.empty() ? "user" + std::to_string(nextUser++) : identity;
    p->conditions = conditions;
    Peer& ref = *p;
    peers.push_back(std::move(p));
    // The assigned user id goes back with the event, as it may differ from the one the client
    // passed in.
    EnqueueFrom(&ref, ref, EvConnected{ref.userId});
    Flush();
    return ref.id;
}

int RoomsService::ConnectRemote(std::function<void(std::shared_ptr<Delivery>)> sink, uint64_t epoch,
                                const std::string& version, const std::string& userId) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    // No name is made up for a remote client: an empty `userId` is refused here, whereas Connect
    // can generate one.
    if (!available || userId.empty()) {
        auto d = std::make_shared<Delivery>();
        d->epoch = epoch;
        d->sequence = 1;
        d->events.emplace_back(EvConnectFailed{DisconnectCause::ServiceUnavailable});
        sink(d);
        return 0;
    }
    auto p = std::make_unique<Peer>();
    p->id = nextPeer++;
    // Moved only after the refusal branch, which still needs to call it. `client` and `world` stay
    // null, so Flush has to test `sink` before touching them.
    p->sink = std::move(sink);
    p->epoch = epoch;
    p->version = version;
    p->userId = userId;
    Peer& ref = *p;
    peers.push_back(std::move(p));
    EnqueueFrom(&ref, ref, EvConnected{ref.userId});
    Flush();
    return ref.id;
}

void RoomsService::Disconnect(int id) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p) return;
    // Before the peer is erased, since RemoveMember follows its pointer and uses its conditions to
    // work out the delay for the others. The place is given up for good, even in a room with a
    // playerTtl.
    if (RoomState* r = p->room) RemoveMember(*r, p->actor, false, false);
    p->outbox.clear();
    SendRoomLists();
    std::erase_if(peers, [id](const std::unique_ptr<Peer>& q) { return q->id == id; });
    Flush();
}

// Affects events queued from now on; deliveries already posted keep their delay. For a remote peer
// the delay is not applied, as Flush hands over at once, but loss still affects streams.
void RoomsService::SetConditions(int id, const NetworkConditions& conditions) {
    std::lock_guard lock(mutex);
    if (Peer* p = FindPeer(id)) p->conditions = conditions;
}

void RoomsService::JoinLobby(int id) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p || p->room) return;
    p->inLobby = true;
    EnqueueFrom(p, *p, EvJoinedLobby{});
    auto list = std::make_shared<std::vector<RoomInfo>>();
    for (auto& r : rooms) {
        // Hidden rooms are left out of the list only; JoinRoom does not look at isVisible, so they
        // can be entered by name.
        if (r->version != p->version || !r->options.isVisible) continue;
        // The player count includes inactive members, whose places are taken. The password is
        // reduced to a yes or no, and only the properties named in lobbyProperties go out.
        list->push_back({r->name, r->properties.Only(r->options.lobbyProperties), int(r->members.size()),
                         int(r->options.maxPlayers), !r->options.password.empty()});
    }
    EnqueueFrom(p, *p, EvRoomList{std::move(list)});
    SendRoomLists();
    Flush();
}

void RoomsService::CreateRoom(int id, const std::string& name, const RoomOptions& options,
                              const Properties& playerProps) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p) return;
    // Queues the refusal and flushes it, so a caller can return straight away.
    auto fail = [&](ErrorCode code, std::string text) {
        EnqueueFrom(p, *p, EvCreateFailed{code, std::move(text)});
        Flush();
    };
    if (p->room) return fail(ErrorCode::NotReady, "already in a room");
    if (name.empty()) return fail(ErrorCode::InvalidName, "a room needs a name");
    // Names are unique per game version, so two versions can each have a room of the same name.
    if (FindRoom(p->version, name)) return fail(ErrorCode::RoomAlreadyExists, "a room named " + name + " exists");
    if (playerProps.EncodedSize() > settings.maxPlayerPropertyBytes ||
        playerProps.EncodedSize() + options.customProperties.EncodedSize() > settings.maxRoomPropertyBytes)
        return fail(ErrorCode::InvalidName, "the room's or the player's properties are too large");
    auto r = std::make_unique<RoomState>();
    r->version = p->version;
    r->name = name;
    r->options = options;
    // The live values are in `properties` from here on; a copy left in the options would go stale
    // with the first change.
    r->options.customProperties = {};
    r->properties = options.customProperties;
    Member m;
    m.actor = r->nextActor++;
    m.peer = p->id;
    m.userId = p->userId;
    m.properties = playerProps;
    r->members.push_back(m);
    r->master = m.actor;
    p->room = r.get();
    p->actor = m.actor;
    p->inLobby = false;
    // The snapshot is taken after the member and the master are set, so the creator finds itself
    // in it as master.
    EnqueueFrom(p, *p, EvJoinedRoom{std::make_shared<Room>(Snapshot(*r)), m.actor});
    dirtyLobbies.push_back(r->version);
    // Empties `r`, so whatever reads the new room through it belongs above. The pointer in
    // `p->room` stays valid because the room itself does not move.
    rooms.push_back(std::move(r));
    SendRoomLists();
    Flush();
}

void RoomsService::JoinRoom(int id, const std::string& name, const std::string& password,
                            const Properties& playerProps) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p) return;
    auto fail = [&](ErrorCode code, std::string text) {
        EnqueueFrom(p, *p, EvJoinFailed{code, std::move(text)});
        Flush();
    };
    if (p->room) return fail(ErrorCode::NotReady, "already in a room");
    RoomState* r = FindRoom(p->version, name);
    if (!r) return fail(ErrorCode::RoomNotFound, "no room named " + name);
    if (!r->options.password.empty() && r->options.password != password)
        return fail(ErrorCode::WrongPassword, "wrong password for room " + name);
    // The same user id finds the kept place of an inactive member, but an active one blocks the
    // join, so one identity cannot be in a room twice.
    Member* m = nullptr;
    for (auto& mm : r->members)
        if (mm.userId == p->userId) m = &mm;
    if (m && !m->inactive) return fail(ErrorCode::AlreadyJoined, "already a member of room " + name);
    {
        // Both limits are checked before anything changes, so a refused join leaves a kept place
        // as it was. The old share is swapped for the merged one: a room of 1000 bytes in which
        // this player's 200 grow to 260 is checked as 1060.
        Properties mine = m ? m->properties : Properties();
        size_t before = mine.EncodedSize();
        mine.Merge(playerProps);
        if (mine.EncodedSize() > settings.maxPlayerPropertyBytes ||
            RoomBytes(*r) - before + mine.EncodedSize() > settings.maxRoomPropertyBytes)
            return fail(ErrorCode::RoomFull, "room " + name + " has no room for these player properties");
    }
    if (m) {
        // Takes its kept place back: same actor number, same objects.
        m->inactive = false;
        m->peer = p->id;
        m->properties.Merge(playerProps);
    } else {
        // Inactive members count: with maxPlayers 4, three active and one inactive player fill the
        // room. The inactive one can still return, since its branch skips this test. A maxPlayers
        // of 0 means no limit.
        if (r->options.maxPlayers > 0 && r->members.size() >= r->options.maxPlayers)
            return fail(ErrorCode::RoomFull, "room " + name + " is full");
        Member nm;
        nm.actor = r->nextActor++;
        nm.peer = p->id;
        nm.userId = p->userId;
        nm.properties = playerProps;
        r->members.push_back(nm);
        // Taken after push_back, which may move the members and invalidate earlier pointers.
        m = &r->members.back();
    }
    p->room = r;
    p->actor = m->actor;
    p->inLobby = false;
    if (r->master == 0) r->master = m->actor;
    EnqueueFrom(p, *p, EvJoinedRoom{std::make_shared<Room>(Snapshot(*r)), m->actor});
    // Queued behind the joined event in the same outbox, in creation order, so the client knows
    // the room before its objects appear. A returning player's own objects are replayed too.
    for (auto& inst : r->cache) EnqueueFrom(p, *p, EvMessage{inst.message});
    ToMembers(*r, m->actor, p, EvPlayerEntered{PlayerOf(*m)});
    dirtyLobbies.push_back(r->version);
    SendRoomLists();
    Flush();
}

void RoomsService::LeaveRoom(int id, bool becomeInactive) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p) return;
    if (RoomState* r = p->room) {
        // A place is kept only when the client asks for it and the room has a playerTtl above 0.
        // The room may be destroyed in this call, so `r` must not be used afterwards.
        RemoveMember(*r, p->actor, becomeInactive && r->options.playerTtl > 0, true);
    } else {
        // Outside a room the client still gets its answer, instead of waiting for an event that
        // would not come.
        EnqueueFrom(p, *p, EvLeftRoom{});
    }
    SendRoomLists();
    Flush();
}

void RoomsService::SetRoomProperties(int id, const Properties& changes) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p || !p->room) return;
    RoomState& r = *p->room;
    if (r.master != p->actor) {
        EnqueueFrom(p, *p, EvNotice{"SetRoomProperties refused: only the master client writes room properties"});
        Flush();
        return;
    }
    Properties merged = r.properties;
    merged.Merge(changes);
    // Replaces the old room properties with the merged ones in the total, so bytes that are
    // overwritten are not counted twice.
    if (RoomBytes(r) - r.properties.EncodedSize() + merged.EncodedSize() > settings.maxRoomPropertyBytes) {
        EnqueueFrom(p, *p, EvNotice{"SetRoomProperties refused: the room's properties would pass " +
                                    std::to_string(settings.maxRoomPropertyBytes) + " bytes"});
        Flush();
        return;
    }
    r.properties = std::move(merged);
    // The sender is left out and gets no echo; the others receive the changes, not the merged set.
    ToMembers(r, p->actor, p, EvRoomProperties{changes});
    // The lobby is refreshed only if a changed key is one it shows; a single match is enough.
    for (auto& e : changes.Entries())
        if (std::find(r.options.lobbyProperties.begin(), r.options.lobbyProperties.end(), e.first) !=
            r.options.lobbyProperties.end()) {
            dirtyLobbies.push_back(r.version);
            break;
        }
    SendRoomLists();
    Flush();
}

void RoomsService::SetPlayerProperties(int id, const Properties& changes) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p || !p->room) return;
    if (Member* m = MemberOf(*p->room, p->actor)) {
        Properties merged = m->properties;
        merged.Merge(changes);
        size_t room = RoomBytes(*p->room) - m->properties.EncodedSize() + merged.EncodedSize();
        if (merged.EncodedSize() > settings.maxPlayerPropertyBytes || room > settings.maxRoomPropertyBytes) {
            EnqueueFrom(p, *p, EvNotice{"SetPlayerProperties refused: properties past " +
                                        std::to_string(settings.maxPlayerPropertyBytes) + " bytes a player or " +
                                        std::to_string(settings.maxRoomPropertyBytes) + " a room"});
            Flush();
            return;
        }
        // Stored only after both limits pass, so a refusal changes neither the member nor what the
        // others see.
        m->properties = std::move(merged);
        ToMembers(*p->room, p->actor, p, EvPlayerProperties{p->actor, changes});
    }
    Flush();
}

void RoomsService::SetMasterClient(int id, int actor) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p || !p->room) return;
    RoomState& r = *p->room;
    Member* target = MemberOf(r, actor);
    if (r.master != p->actor) {
        EnqueueFrom(p, *p, EvNotice{"SetMasterClient refused: only the master client hands its role on"});
    } else if (!target || target->inactive) {
        EnqueueFrom(p, *p, EvNotice{"SetMasterClient refused: actor " + std::to_string(actor) + " is not an active player"});
    } else if (actor != r.master) {
        r.master = actor;
        // Actor 0 matches nobody, so the old master hears of the switch too, unlike the sender of
        // a property change.
        ToMembers(r, 0, p, EvMasterSwitched{actor});
    }
    Flush();
}

void RoomsService::Send(int id, std::vector<std::shared_ptr<Message>>& messages) {
    std::lock_guard lock(mutex);
    ExpireInactive();
    Peer* p = FindPeer(id);
    if (!p || !p->room) {
        dropped += messages.size();
        return;
    }
    RoomState& r = *p->room;
    for (auto& m : messages) {
        // Comes before the size check, so an oversized message also uses up quota.
        if (!AdmitRate(*p)) {
            ++dropped;
            // One notice per window: with a limit of 500, message 501 triggers it and later ones
            // are dropped silently until the window restarts.
            if (!p->warned) {
                p->warned = true;
                EnqueueFrom(p, *p, EvNotice{"messages over " + std::to_string(settings.maxMessagesPerSecond) +
                                            " a second are dropped"});
            }
            continue;
        }
        size_t size = m->EncodedSize();
        if (size > settings.maxMessageBytes) {
            ++dropped;
            EnqueueFrom(p, *p, EvNotice{"message \"" + m->name + "\" of " + std::to_string(size) +
                                        " bytes is over the limit of " + std::to_string(settings.maxMessageBytes) +
                                        " and was dropped"});
            continue;
        }
        // Set before the message is shared: from here the same object may sit in several outboxes
        // and in the cache, so it must not be changed afterwards.
        m->sender = p->actor;  // the service's word, whatever the client put there
        switch (m->kind) {
        case MessageKind::Call:
            ToMembers(r, p->actor, p, EvMessage{m});
            break;
        case MessageKind::Stream: {
            // A view number divided by kViewsPerActor gives its owner. If that were 1000, view
            // 2003 would belong to actor 2, while numbers below 1000 belong to whoever is master
            // now.
            bool owner = m->viewId >= kViewsPerActor ? m->viewId / kViewsPerActor == p->actor : p->actor == r.master;
            if (!owner) {
                ++dropped;
                break;
            }
            MessagePtr shared = m;
            for (auto& mem : r.members) {
                if (mem.inactive || mem.actor == p->actor) continue;
                Peer* to = FindPeer(mem.peer);
                if (!to) continue;
                bool lost = false;
                // Loss is drawn per receiver, so one member can miss an update that another gets.
                // Streams are not resent; the other message kinds take the reliable path through
                // ToMembers.
                double delay = Delay(*p, *to, false, lost);
                if (lost) {
                    ++dropped;
                    continue;
                }
                to->outbox.emplace_back(EvMessage{shared});
                to->outboxDelay = std::max(to->outboxDelay, delay);
                ++routed;
            }
            break;
        }
        case MessageKind::Instantiate: {
            // The root view must be the first in the list, because Destroy finds the object by its
            // root number alone.
            bool ok = !m->viewIds.empty() && m->viewIds.front() == m->viewId;
            for (int v : m->viewIds) {
                // Each number must lie in the sender's own range, not be a multiple of
                // kViewsPerActor, and not be held by a cached object. This keeps view numbers
                // distinct across objects in the room.
                ok = ok && v / kViewsPerActor == p->actor && v % kViewsPerActor != 0;
                for (auto& inst : r.cache)
                    ok = ok && std::find(inst.viewIds.begin(), inst.viewIds.end(), v) == inst.viewIds.end();
            }
            if (!ok) {
                ++dropped;
                EnqueueFrom(p, *p, EvNotice{"instantiation of \"" + m->name + "\" refused: its view numbers are not free numbers of actor " +
                                            std::to_string(p->actor)});
                break;
            }
            // Cached before relaying, so players who join later are sent the object as well.
            r.cache.push_back({p->actor, m->viewId, m->viewIds, m});
            ToMembers(r, p->actor, p, EvMessage{m});
            break;
        }
        case MessageKind::Destroy: {
            auto it = std::find_if(r.cache.begin(), r.cache.end(),
                                   [&](const Instantiation& i) { return i.rootView == m->viewId; });
            if (it == r.cache.end()) break;  // already gone
            if (it->actor != p->actor) {
                ++dropped;
                EnqueueFrom(p, *p, EvNotice{"destroy of view " + std::to_string(m->viewId) + " refused: it belongs to actor " +
                                            std::to_string(it->actor)});
                break;
            }
            // Dropped from the cache as well as announced; otherwise later joiners would be sent
            // an object that is gone. Its view numbers become free again.
            r.cache.erase(it);
            ToMembers(r, p->actor, p, EvMessage{m});
            break;
        }
        }
    }
    messages.clear();
    Flush();
}

// ---- internals (under the lock) ----

RoomsService::Peer* RoomsService::FindPeer(int id) {
    if (id == 0) return nullptr;
    for (auto& p : peers)
        if (p->id == id) return p.get();
    return nullptr;
}

RoomsService::RoomState* RoomsService::FindRoom(const std::string& version, const std::string& name) {
    for (auto& r : rooms)
        if (r->name == name && r->version == version) return r.get();
    return nullptr;
}

size_t RoomsService::RoomBytes(const RoomState& r) {
    size_t n = r.properties.EncodedSize();
    for (const auto& m : r.members) n += m.properties.EncodedSize();
    return n;
}

RoomsService::Member* RoomsService::MemberOf(RoomState& r, int actor) {
    for (auto& m : r.members)
        if (m.actor == actor) return &m;
    return nullptr;
}

// Simulated seconds from one peer to another through the service. Latencies of 0.05 and 0.03 give
// 0.08 between the two, and 0.10 for the first peer's answer to itself, which goes up and back.
// `lost` is written only when `reliable` is false and there is some loss.
double RoomsService::Delay(const Peer& from, const Peer& to, bool reliable, bool& lost) {
    const NetworkConditions& a = from.conditions;
    const NetworkConditions& b = to.conditions;
    double d = &from == &to ? 2 * a.latency : a.latency + b.latency;
    if (a.jitter > 0 || b.jitter > 0) {
        std::uniform_real_distribution<double> u(0, 1);
        d += u(rng) * a.jitter + u(rng) * b.jitter;
    }
    // The packet must survive both legs: losses of 0.1 and 0.2 give 1 - 0.9 * 0.8 = 0.28.
    double loss = &from == &to ? a.loss : 1 - (1 - a.loss) * (1 - b.loss);
    if (loss > 0) {
        std::uniform_real_distribution<double> u(0, 1);
        if (!reliable) {
            lost = u(rng) < loss;
        } else {
            // A lost reliable packet is sent again after a round trip.
            for (int i = 0; i < 8 && u(rng) < loss; ++i) d += 2 * (a.latency + b.latency);
        }
    }
    return d;
}

// For events that no request of this peer caused, such as a lobby refresh. Delay treats a peer
// sending to itself as a round trip, so half of it is the way down.
void RoomsService::Enqueue(Peer& to, Event ev) {
    bool lost = false;
    double delay = Delay(to, to, true, lost) / 2;  // one way
    to.outbox.push_back(std::move(ev));
    to.outboxDelay = std::max(to.outboxDelay, delay);
}

// With `from` equal to `to` this is an answer to a request and takes a round trip; a null `from`
// marks an event of the service itself, which takes one way.
void RoomsService::EnqueueFrom(Peer* from, Peer& to, Event ev) {
    if (!from) return Enqueue(to, std::move(ev));
    bool lost = false;
    double delay = Delay(*from, to, true, lost);
    to.outbox.push_back(std::move(ev));
    to.outboxDelay = std::max(to.outboxDelay, delay);
}

void RoomsService::ToMembers(RoomState& r, int exceptActor, Peer* from, const Event& ev) {
    bool isMessage = std::holds_alternative<EvMessage>(ev);
    for (auto& m : r.members) {
        if (m.inactive || m.actor == exceptActor) continue;
        Peer* to = FindPeer(m.peer);
        if (!to) continue;
        EnqueueFrom(from, *to, ev);
        // Counts receivers, not messages: a call relayed to three members adds 3.
        if (isMessage) ++routed;
    }
}

Player RoomsService::PlayerOf(const Member& m) const {
    Player pl;
    pl.actorNumber = m.actor;
    pl.userId = m.userId;
    pl.properties = m.properties;
    pl.isInactive = m.inactive;
    return pl;
}

// A copy made under the lock, so clients do not read live state. Inactive members are included,
// marked as such.
Room RoomsService::Snapshot(const RoomState& r) const {
    Room room;
    room.name = r.name;
    room.properties = r.properties;
    room.maxPlayers = r.options.maxPlayers;
    room.isVisible = r.options.isVisible;
    room.hasPassword = !r.options.password.empty();
    room.playerTtl = r.options.playerTtl;
    room.masterActor = r.master;
    for (auto& m : r.members) room.players.push_back(PlayerOf(m));
    return room;
}

// The single way out of a room, for leaving, disconnecting and expiry. `r` may be destroyed by the
// last step, so callers must not use it afterwards.
void RoomsService::RemoveMember(RoomState& r, int actor, bool becomeInactive, bool tellLeaver) {
    Member* m = MemberOf(r, actor);
    if (!m) return;
    Peer* leaver = FindPeer(m->peer);
    // Copied before the member is erased, and flagged by hand because the member is not yet marked
    // inactive.
    Player gone = PlayerOf(*m);
    gone.isInactive = becomeInactive;
    if (leaver) {
        leaver->room = nullptr;
        leaver->actor = 0;
        if (tellLeaver) EnqueueFrom(leaver, *leaver, EvLeftRoom{});
    }
    if (becomeInactive) {
        m->inactive = true;
        // No peer has id 0, so FindPeer returns null for this member until JoinRoom sets a new id.
        m->peer = 0;
        m->inactiveUntil = Now() + r.options.playerTtl;
    } else {
        std::erase_if(r.members, [actor](const Member& x) { return x.actor == actor; });
    }
    // A player that was already inactive has been reported; its expiry is silent for the others'
    // events but still removes it from their player lists.
    ToMembers(r, actor, leaver, EvPlayerLeft{gone});
    // An inactive member's objects stay in the cache for its return.
    if (!becomeInactive) DropInstantiationsOf(r, actor);
    // After the member has been erased or marked inactive, so that it cannot be chosen as its own
    // successor.
    if (r.master == actor) HandOverMaster(r);
    dirtyLobbies.push_back(r.version);
    RemoveRoomIfEmpty(r);
}

void RoomsService::HandOverMaster(RoomState& r) {
    // The next active player after the old master by actor number, wrapping around.
    int old = r.master;
    // With active actors 1, 2 and 5, an old master 2 hands over to 5, and an old master 5 wraps
    // around to 1.
    int next = 0;
    for (auto& m : r.members)
        if (!m.inactive && m.actor > old) {
            next = m.actor;
            break;
        }
    if (next == 0)
        for (auto& m : r.members)
            if (!m.inactive) {
                next = m.actor;
                break;
            }
    // Becomes 0 when nobody active is left, and RemoveRoomIfEmpty then deletes the room. A former
    // master who returns does not get the role back.
    r.master = next;
    if (next != 0 && next != old) ToMembers(r, 0, nullptr, EvMasterSwitched{next});
}

// Sends the remaining members a Destroy in the name of the departed actor for each of its objects,
// so they vanish without the owner having to clean up.
void RoomsService::DropInstantiationsOf(RoomState& r, int actor) {
    for (auto it = r.cache.begin(); it != r.cache.end();) {
        if (it->actor != actor) {
            ++it;
            continue;
        }
        auto m = std::make_shared<Message>();
        m->kind = MessageKind::Destroy;
        m->sender = actor;
        m->viewId = it->rootView;
        ToMembers(r, actor, nullptr, EvMessage{m});
        it = r.cache.erase(it);
    }
}

void RoomsService::RemoveRoomIfEmpty(RoomState& r) {
    for (auto& m : r.members)
        if (!m.inactive) return;
    // No active player left: the room goes, and with it the places of inactive members.
    dirtyLobbies.push_back(r.version);
    std::erase_if(rooms, [&r](const std::unique_ptr<RoomState>& x) { return x.get() == &r; });
}

// There is no timer; places expire when a later request comes in. The first scan avoids reading
// the clock when nobody is inactive.
void RoomsService::ExpireInactive() {
    bool any = false;
    for (auto& r : rooms)
        for (auto& m : r->members) any = any || m.inactive;
    if (!any) return;
    double now = Now();
    // A room always keeps an active member (it goes with the last one), so expiring inactive
    // members never removes a room here.
    for (auto& r : rooms) {
        // Collected first, because RemoveMember erases from the vector being walked.
        std::vector<int> expired;
        for (auto& m : r->members)
            if (m.inactive && m.inactiveUntil <= now) expired.push_back(m.actor);
        for (int a : expired) RemoveMember(*r, a, false, false);
    }
    SendRoomLists();
}

void RoomsService::SendRoomLists() {
    if (dirtyLobbies.empty()) return;
    std::vector<std::string> versions;
    // Takes the marks and clears them in one step. A version can be marked several times in one
    // request, so sorting and unique reduce it to one list.
    versions.swap(dirtyLobbies);
    std::sort(versions.begin(), versions.end());
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
    for (auto& version : versions) {
        std::shared_ptr<std::vector<RoomInfo>> list;
        for (auto& p : peers) {
            if (!p->inLobby || p->version != version) continue;
            // Built only when someone in that lobby needs it, then shared by its receivers, so it
            // must not be changed once queued.
            if (!list) {
                list = std::make_shared<std::vector<RoomInfo>>();
                for (auto& r : rooms) {
                    if (r->version != version || !r->options.isVisible) continue;
                    list->push_back({r->name, r->properties.Only(r->options.lobbyProperties), int(r->members.size()),
                                     int(r->options.maxPlayers), !r->options.password.empty()});
                }
            }
            Enqueue(*p, EvRoomList{list});
        }
    }
}

// A fixed window that starts with the first message after at least a second, not a sliding one.
// Refused messages are counted too, which does not prolong the window.
bool RoomsService::AdmitRate(Peer& p) {
    double now = Now();
    if (now - p.windowStart >= 1.0) {
        p.windowStart = now;
        p.windowCount = 0;
        p.warned = false;
    }
    return ++p.windowCount <= settings.maxMessagesPerSecond;
}

void RoomsService::Flush() {
    for (auto& p : peers) {
        if (p->outbox.empty()) continue;
        auto d = std::make_shared<Delivery>();
        d->epoch = p->epoch;
        // Numbers rise by one per delivery to a peer, starting at 1. Delays vary, so a later
        // delivery can be due before an earlier one, and the number still tells their order.
        d->sequence = p->nextSequence++;
        d->events.swap(p->outbox);
        double delay = p->outboxDelay;
        // Reset with the outbox, or one slow batch would hold back later ones.
        p->outboxDelay = 0;
        if (p->sink) {
            // Called with the lock held and without the simulated delay. The `continue` is
            // essential, as a remote peer has no world to post to.
            p->sink(d);
            continue;
        }
        RoomsClient* client = p->client;
        if (delay > 0) p->world->PostAfter(delay, [client, d] { client->Receive(d); });
        else p->world->Post([client, d] { client->Receive(d); });
    }
}

}  // namespace platform::rooms
