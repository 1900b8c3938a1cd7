/*
 * Finds, creates and enters battle rooms through PhotonNetworkManager and keeps the records of the
 * players inside. A scan takes the first listed room that fits, a join by number looks for one
 * room, and a creation draws a number as the room's name; success in each case leads to
 * JoinOrCreateRoomCompleted, which empties the list, announces the own record and copies the
 * room's properties. The records sit in PlayersInThisRoom and their actor numbers in playerActors,
 * two vectors that must change together at the same index. Remote calls alter them after a check
 * that the record is the sender's own. The chosen map and mode live in MatchController's statics,
 * which TryCreate, SetTeam and StartMatch read.
 */
#include "game/rooms/RoomManager.h"

#include <charconv>

#include "engine/Engine.h"
#include "game/battle/MatchDataController.h"
#include "game/foundation/Master.h"
#include "game/rooms/PhotonNetworkManager.h"

namespace game {

namespace rooms = platform::rooms;
using CharacterDataInMatch = character::CharacterDataController::CharacterDataInMatch;

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }
rooms::RoomsClient& Client() { return rooms::RoomsClient::Of(engine::CurrentWorld()); }

// The whole text must be one number that fits an int: "8" gives 8, while "", "8x", " 8" and "+8"
// give nothing. A minus sign is accepted, so "-1" gives -1.
std::optional<int> ParseCount(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The Random entry is refused although the data lists it, because it stands for a draw and not for
// a map that can be loaded.
bool OffersMap(const std::string& id) {
    return id != MatchDataController::kRandomID && MatchDataController::Instance()->GetMapBaseDataByID(id);
}

bool OffersMode(MatchController::GameMode mode) {
    return mode != MatchController::GameMode::Random &&
           MatchDataController::Instance()->GetGameModeBaseDataByID(MatchController::GameModeName(mode));
}

int CodeOf(rooms::ErrorCode code) {
    switch (code) {
        case rooms::ErrorCode::RoomNotFound: return RoomManager::kNotFound;
        case rooms::ErrorCode::WrongPassword: return RoomManager::kWrongPassword;
        case rooms::ErrorCode::RoomFull: return RoomManager::kFull;
        // Other causes, such as the NotReady set when the connection is lost, all reach the player
        // as a refusal by the service.
        default: return RoomManager::kServiceRefused;
    }
}

}  // namespace

RoomManager::Statics& RoomManager::S() { return StaticsOf<RoomManager>(); }

// These strings are the ones given to SendOwnRecord, so a rename has to be made in both places.
void RoomManager::RegisterOps(engine::OpRegistrar<RoomManager>& ops) {
    // The only calls a peer can make on this object.
    ops.Add("PlayerJoinedRoom", &RoomManager::PlayerJoinedRoom);
    ops.Add("PlayerLeftRoom", &RoomManager::PlayerLeftRoom);
}

RoomManager* RoomManager::Instance() {
    Statics& s = S();
    if (RoomManager* r = s._instance.Get()) return r;
    engine::World& world = engine::CurrentWorld();
    if (auto* found = world.FindObjectOfType<RoomManager>()) {
        s._instance = found;
        return found;
    }
    engine::GameObject* go = world.CreateObject("RoomManager");
    // The view is added first, so Awake finds it and does not add one of its own.
    go->AddComponent<rooms::NetworkView>();
    auto* created = go->AddComponent<RoomManager>();
    s._instance = created;
    return created;
}

void RoomManager::Awake() {
    if (!S()._instance) S()._instance = this;
    GetWorld().DontDestroyOnLoad(&GetGameObject());
    photonView = GetComponent<rooms::NetworkView>();
    if (!photonView) photonView = GetGameObject().AddComponent<rooms::NetworkView>();
    // Remote calls are sent through this view, so its id has to match on all clients; a constant
    // sees to that.
    photonView->SetViewId(kViewId);
}

// Gives nothing for a room that lacks one of the six properties, holds one that is not text, or
// has a value not understood here; callers skip or refuse such a room. Counts are text too: "3"
// and "8" become 3 and 8, while "8x" rejects the room.
std::optional<RoomManager::ListedRoom> RoomManager::ReadRoom(const rooms::RoomInfo& room) {
    const rooms::Properties& p = room.properties;
    for (const char* key : {"RoomName", "Status", "MapID", "GameMode", "MaxPlayers", "CurrentPlayers"})
        if (!p.Get<std::string>(key)) return std::nullopt;
    ListedRoom r;
    r.name = p.Text("RoomName");
    r.status = p.Text("Status");
    r.mapID = p.Text("MapID");
    auto mode = MatchController::ParseGameMode(p.Text("GameMode"));
    auto current = ParseCount(p.Text("CurrentPlayers"));
    auto max = ParseCount(p.Text("MaxPlayers"));
    // A room whose number is not its name on the service, or whose map or mode this client does
    // not offer, is not one to enter: its map would become a scene and a picture name here.
    if (r.name != room.name || !mode || !current || !max || !OffersMap(r.mapID) || !OffersMode(*mode))
        return std::nullopt;
    r.gameMode = *mode;
    r.currentPlayers = *current;
    r.maxPlayers = *max;
    return r;
}

// Called before each join or creation and once more on arrival.
void RoomManager::PublishPlayerProperties() {
    rooms::Properties props;
    props.Set("PlayerID", character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID);
    props.Set("Status", std::string(RoomStatus::Playing));
    Client().SetLocalPlayerProperties(props);
}

// ---- join the first fitting room ----

void RoomManager::JoinRoom(const std::string& mapID, MatchController::GameMode gameMode, bool ignorePlayingRoom,
                           Action onComplete, Action onFail) {
    L().Info("Join Room");
    PhotonNetworkManager* net = PhotonNetworkManager::Instance();
    if (Client().IsConnected()) {
        L().Info("doJoinRoom when Photon connected!");
        Client().SetOfflineMode(false);
        Scan(mapID, gameMode, ignorePlayingRoom, std::move(onComplete), std::move(onFail));
        return;
    }
    L().Info("doJoinRoom when Photon not connected!");
    engine::Ref<RoomManager> self(this);
    // The scan needs the room list, which a finished connection does not yet provide, so it waits
    // in the list-update slot and Connect gets no completion. It is stored before Connect, so the
    // first list can not slip past it.
    net->onReceivedRoomListUpdate = [self, mapID, gameMode, ignorePlayingRoom, onComplete, onFail] {
        RoomManager* me = self.Get();
        if (!me) return;
        Client().SetOfflineMode(false);
        me->Scan(mapID, gameMode, ignorePlayingRoom, onComplete, onFail);
    };
    engine::Ref<PhotonNetworkManager> netRef(net);
    // The caller falls back on its own, so no alert; a failed connection also drops the scan.
    net->Connect(nullptr,
                 [netRef, onFail] {
                     if (PhotonNetworkManager* n = netRef.Get()) n->onReceivedRoomListUpdate = nullptr;
                     if (onFail) onFail();
                 },
                 false, false);
}

void RoomManager::Scan(std::string mapID, MatchController::GameMode gameMode, bool ignorePlayingRoom,
                       Action onComplete, Action onFail) {
    // Takes the first room in list order that passes each filter, not the fullest or the emptiest.
    // Rooms with a password are passed over, since a scan has none to give.
    for (const rooms::RoomInfo& info : Client().RoomList()) {
        if (info.hasPassword) continue;
        std::optional<ListedRoom> room = ReadRoom(info);
        if (!room) continue;
        L().Info("currentPlayers:" + std::to_string(room->currentPlayers));
        if (ignorePlayingRoom && room->status == RoomStatus::Playing) continue;
        // A finished match is no place to go.
        if (room->status == RoomStatus::Over || room->status == RoomStatus::MatchOver) continue;
        // Two counts can rule a room out: the published one and the service's own. A room
        // published as 8 of 8 is skipped even if the service counts 2 players in it. A service
        // maximum of 0 switches the second test off.
        if (room->currentPlayers >= room->maxPlayers) continue;
        if (info.maxPlayers > 0 && info.playerCount >= info.maxPlayers) continue;
        // Random as the wanted map, or as the wanted mode on the next line, matches each room that
        // got this far.
        if (mapID != MatchDataController::kRandomID && mapID != room->mapID) continue;
        if (gameMode != MatchController::GameMode::Random && gameMode != room->gameMode) continue;

        // The room's own values are stored, so a search for Random leaves a real map and mode for
        // SetTeam and StartMatch.
        MatchController::S().currentMapID = room->mapID;
        MatchController::S().currentGameMode = room->gameMode;
        // Otherwise GetRoomProperties would report the password of an earlier room for this public
        // one.
        knownPassword.clear();
        PublishPlayerProperties();
        engine::Ref<RoomManager> self(this);
        PhotonNetworkManager::Instance()->JoinRoom(
            info.name,
            [self, onComplete] {
                if (RoomManager* me = self.Get()) me->JoinOrCreateRoomCompleted(onComplete);
            },
            onFail, "", false);
        // One attempt only: if this join fails the caller gets onFail, and rooms further down the
        // list are not tried.
        return;
    }
    if (onFail) onFail();
}

// ---- join by number ----

void RoomManager::JoinRoomWithRoomName(const std::string& roomName, const std::string& password, Action onComplete,
                                       CodeAction onFail) {
    // Points into the client's room list, so it is used during this call alone; the callbacks
    // below do not capture it.
    const rooms::RoomInfo* found = nullptr;
    for (const rooms::RoomInfo& info : Client().RoomList())
        if (info.properties.Text("RoomName") == roomName) {
            found = &info;
            break;
        }
    auto fail = [onFail](int code) {
        if (onFail) onFail(code);
    };
    if (!found) return fail(kNotFound);
    std::optional<ListedRoom> room = ReadRoom(*found);
    // The number exists but the room can not be read or played here, which is a different answer
    // from not found.
    if (!room) return fail(kServiceRefused);
    // A private room's password is the service's to check, and a wrong one is reported before a
    // full room; a password typed for a public room is as wrong as any other, and a public room
    // full of players (or bots) is full at once.
    if (!found->hasPassword && !password.empty()) return fail(kWrongPassword);
    // Fullness of a private room is left to the service, whose answer comes back through
    // lastRoomError and CodeOf. With password "12" typed for a full public room, the line above
    // answers first, with kWrongPassword.
    if (!found->hasPassword && room->currentPlayers >= room->maxPlayers) return fail(kFull);

    knownPassword = password;
    PublishPlayerProperties();
    engine::Ref<RoomManager> self(this);
    PhotonNetworkManager::Instance()->JoinRoom(
        found->name,
        [self, onComplete, fail] {
            RoomManager* me = self.Get();
            if (!me) return;
            // JoinOrCreateRoomCompleted refreshes roomProperties before it runs this inner
            // callback, so the checks see the values as they stand in the room and not those of
            // the listing.
            me->JoinOrCreateRoomCompleted([self, onComplete, fail] {
                RoomManager* me = self.Get();
                if (!me) return;
                auto mode = MatchController::ParseGameMode(me->roomProperties.GameMode);
                if (!mode || !OffersMap(me->roomProperties.MapID) || !OffersMode(*mode)) {
                    // Its properties changed since the listing into something this client can not play.
                    me->LeaveRoom();
                    fail(kServiceRefused);
                    return;
                }
                // Set after the check, so a room that is turned down leaves the earlier choice of
                // map and mode as it was.
                MatchController::S().currentMapID = me->roomProperties.MapID;
                MatchController::S().currentGameMode = *mode;
                if (onComplete) onComplete();
            });
        },
        [fail] { fail(CodeOf(PhotonNetworkManager::Instance()->lastRoomError)); }, password);
}

// ---- create ----

void RoomManager::CreateRoom(const std::string& mapID, MatchController::GameMode gameMode, const std::string& password,
                             int maxPlayers, int currentPlayers, bool isVisible, Action onComplete, Action onFail) {
    auto& data = MatchDataController::Instance()->baseData;
    auto& rng = GetWorld().GetRandom();
    // A draw writes its result to MatchController's statics, which TryCreate publishes. A mapID or
    // gameMode that is not Random is not written there, so the caller must have set the statics to
    // the same values beforehand.
    if (mapID == MatchDataController::kRandomID) {
        // Index 0 is the Random entry itself; with nothing else listed the city map stands in.
        if (data.listMap.size() >= 2)
            MatchController::S().currentMapID = data.listMap[size_t(rng.Range(1, int(data.listMap.size())))].ID;
        else
            MatchController::S().currentMapID = "Map_City";
    }
    if (gameMode == MatchController::GameMode::Random) {
        std::optional<MatchController::GameMode> drawn;
        if (data.listGameMode.size() >= 2)
            drawn = MatchController::ParseGameMode(data.listGameMode[size_t(rng.Range(1, int(data.listGameMode.size())))].ID);
        // No list to draw from, an ID that does not parse, or Random itself all end in
        // FreeKilling, so the room is published with a mode that can be played.
        MatchController::S().currentGameMode =
            drawn && *drawn != MatchController::GameMode::Random ? *drawn : MatchController::GameMode::FreeKilling;
    }
    // -1 asks for the maximum from the match data.
    if (maxPlayers == -1) maxPlayers = data.MaxPlayers;
    knownPassword = password;
    TryCreate(password, maxPlayers, currentPlayers, isVisible, std::move(onComplete), std::move(onFail), kCreateAttempts);
}

void RoomManager::TryCreate(const std::string& password, int maxPlayers, int currentPlayers, bool isVisible,
                            Action onComplete, Action onFail, int attemptsLeft) {
    // With 12 rooms listed, a draw of 1500 names the room "1512". The name is not checked against
    // the list; a clash shows up as RoomAlreadyExists and is handled in the failure callback.
    int number = GetWorld().GetRandom().Range(1000, 3000) + int(Client().RoomList().size());
    std::string roomName = std::to_string(number);
    rooms::Properties props;
    // Must equal the name given to the service, since ReadRoom rejects a room where the two
    // differ.
    props.Set("RoomName", roomName);
    props.Set("MapID", MatchController::S().currentMapID);
    props.Set("GameMode", std::string(MatchController::GameModeName(MatchController::S().currentGameMode)));
    props.Set("Status", std::string(RoomStatus::Playing));
    // Counts are written as text because ReadRoom accepts nothing but strings.
    props.Set("MaxPlayers", std::to_string(maxPlayers));
    props.Set("CurrentPlayers", std::to_string(currentPlayers));
    rooms::RoomOptions options;
    // The clamp comes before the narrowing cast: 300 becomes 255 and 0 becomes 1, while a bare
    // cast would turn 256 into 0.
    options.maxPlayers = uint8_t(std::clamp(maxPlayers, 1, 255));
    options.isVisible = isVisible;
    options.customProperties = props;
    // All six keys that ReadRoom requires; with one left out, other clients would not find it in
    // the listing and would pass the room over.
    options.lobbyProperties = {"RoomName", "MapID", "GameMode", "Status", "MaxPlayers", "CurrentPlayers"};
    options.password = password;
    PublishPlayerProperties();
    engine::Ref<RoomManager> self(this);
    PhotonNetworkManager::Instance()->CreateRoom(
        roomName, options,
        [self, onComplete] {
            if (RoomManager* me = self.Get()) me->JoinOrCreateRoomCompleted(onComplete);
        },
        [self, password, maxPlayers, currentPlayers, isVisible, onComplete, onFail, attemptsLeft] {
            RoomManager* me = self.Get();
            if (!me) return;
            // Only a taken name is worth another draw; any other error ends the creation. The
            // count includes the current try, so a start with 3 allows creations at 3, 2 and 1,
            // and a failure at 1 reaches onFail.
            if (PhotonNetworkManager::Instance()->lastRoomError == rooms::ErrorCode::RoomAlreadyExists &&
                attemptsLeft > 1) {
                me->GetWorld().GetLog().Warning("RoomManager: the room name is taken; drawing another");
                me->TryCreate(password, maxPlayers, currentPlayers, isVisible, onComplete, onFail, attemptsLeft - 1);
                return;
            }
            me->GetWorld().GetLog().Error("RoomManager: the room could not be created");
            if (onFail) onFail();
        });
}

// ---- in the room ----

void RoomManager::JoinOrCreateRoomCompleted(Action onComplete) {
    // A new room: nobody of the last one is in it.
    PlayersInThisRoom.clear();
    playerActors.clear();
    PublishPlayerProperties();
    // The targets include this client, so its own record enters the list through PlayerJoinedRoom
    // like anyone else's. The vectors therefore have to be emptied before this call, not after it.
    SendOwnRecord("PlayerJoinedRoom", rooms::Targets::All);
    // Comes before the completion, which may read roomProperties, as the join by number does.
    GetRoomProperties();
    if (onComplete) onComplete();
}

void RoomManager::SendOwnRecord(const char* call, rooms::Targets targets) {
    if (!photonView) return;
    // The record travels as a single byte array, the one argument that SendersRecord expects at
    // the other end.
    Bytes bytes = Master::ObjectToByteArray(character::CharacterDataController::Instance()->currentCharacterDataInMatch);
    photonView->Rpc(call, targets, std::move(bytes));
}

// Publishes the local roomProperties as a whole, so change those fields first and then call this.
// On a client that is not the master it does nothing. The password is not among the published
// values.
void RoomManager::SetRoomProperties() {
    if (!Client().IsMasterClient()) return;
    rooms::Properties props;
    props.Set("RoomName", roomProperties.RoomName);
    props.Set("MapID", roomProperties.MapID);
    props.Set("GameMode", roomProperties.GameMode);
    props.Set("Status", roomProperties.Status);
    props.Set("MaxPlayers", std::to_string(roomProperties.MaxPlayers));
    props.Set("CurrentPlayers", std::to_string(roomProperties.CurrentPlayers));
    Client().SetRoomProperties(props);
}

void RoomManager::GetRoomProperties() {
    L().Info("GetRoomProperties");
    // Built from scratch, so nothing of an earlier room remains; outside a room just the password
    // is filled in.
    RoomProperties r;
    if (const rooms::Room* room = Client().CurrentRoom()) {
        const rooms::Properties& p = room->properties;
        r.RoomName = p.Text("RoomName");
        r.Status = p.Text("Status");
        r.MapID = p.Text("MapID");
        r.GameMode = p.Text("GameMode");
        // A missing or malformed count becomes 0 here, whereas ReadRoom would reject the room for
        // it.
        r.CurrentPlayers = ParseCount(p.Text("CurrentPlayers")).value_or(0);
        r.MaxPlayers = ParseCount(p.Text("MaxPlayers")).value_or(0);
    }
    r.Password = knownPassword;
    roomProperties = std::move(r);
    L().Info("DoneGetRoomProperties: " + roomProperties.RoomName);
}

void RoomManager::LeaveRoom(Action onComplete) {
    // Sent before leaving, while there is still a room to carry it. This client is left out
    // because its own record is removed in the callback below.
    SendOwnRecord("PlayerLeftRoom", rooms::Targets::Others);
    engine::Ref<RoomManager> self(this);
    PhotonNetworkManager::Instance()->LeaveRoom([self, onComplete] {
        RoomManager* me = self.Get();
        if (!me) return;
        // Does nothing if OnLeftRoom has already emptied the list.
        me->RemovePlayer(character::CharacterDataController::Instance()->currentCharacterDataInMatch);
        if (onComplete) onComplete();
    });
}

void RoomManager::RemovePlayer(const CharacterDataInMatch& characterData) {
    for (size_t i = 0; i < PlayersInThisRoom.size(); ++i)
        if (PlayersInThisRoom[i].ID == characterData.ID) {
            // The same index is erased from both vectors; erasing from one alone would pair later
            // records with the wrong actors.
            PlayersInThisRoom.erase(PlayersInThisRoom.begin() + long(i));
            playerActors.erase(playerActors.begin() + long(i));
            return;
        }
}

// Writes the team to this client's current record only. The listed copy keeps its old team until
// the record is announced again.
void RoomManager::SetTeam() {
    auto& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    int me = Client().LocalActorNumber();
    std::vector<int> teams;  // the others'
    std::vector<int> listed;  // every listed record's, the own one included
    for (size_t i = 0; i < PlayersInThisRoom.size(); ++i) {
        listed.push_back(PlayersInThisRoom[i].Team);
        // The own record is left out here, or a player would count its own number as taken and
        // move on at each call.
        if (playerActors[i] != me) teams.push_back(PlayersInThisRoom[i].Team);
    }
    switch (MatchController::S().currentGameMode) {
        // If the others hold 1, 2 and 4, the search stops at 3.
        case MatchController::GameMode::FreeKilling: {
            // The smallest number nobody else holds: after a departure a newcomer never shares one.
            int team = 1;
            while (std::find(teams.begin(), teams.end(), team) != teams.end()) ++team;
            own.Team = team;
            break;
        }
        case MatchController::GameMode::TeamDeathmatch: {
            if (listed.empty()) {
                own.Team = 1;
                break;
            }
            // The smaller team gets the player and a tie goes to team 1: two ones and one two give
            // 2, one of each gives 1. If the own record is listed, it counts for the team it was
            // announced with.
            long ones = std::count(listed.begin(), listed.end(), 1);
            long twos = std::count(listed.begin(), listed.end(), 2);
            own.Team = twos < ones ? 2 : 1;
            break;
        }
        // Other modes leave the team as it is.
        default: break;
    }
}

void RoomManager::StartMatch() {
    // Players who arrive from now on are still recorded, but the callback set for the time before
    // the match no longer runs.
    OnPlayerJoinedRoom = nullptr;
    Client().LoadLevel(MatchController::S().currentMapID);
}

// ---- remote calls ----

namespace {

// The record a room call carries, when it is the sender's own: none otherwise (logged).
std::optional<CharacterDataInMatch> SendersRecord(const rooms::RemoteCall& call, int& actor) {
    const char* what = call.Name().c_str();
    // Exactly one argument of the byte type is accepted; a call with more, fewer or another type
    // is dropped.
    std::optional<rooms::Bytes> bytes = call.Count() == 1 ? call.Arg<rooms::Bytes>(0) : std::nullopt;
    if (!bytes) {
        L().Warning(std::string("RoomManager: ") + what + " ignored: no record");
        return std::nullopt;
    }
    std::string error;
    std::optional<CharacterDataInMatch> record = Master::ByteArrayToObject<CharacterDataInMatch>(*bytes, &error);
    if (!record) {
        L().Warning(std::string("RoomManager: ") + what + " ignored: " + error);
        return std::nullopt;
    }
    const rooms::MessageInfo& info = call.Info();
    rooms::RoomsClient& client = Client();
    // Written only once a record has been read, so callers must not use it when nothing is
    // returned.
    actor = info.local ? client.LocalActorNumber() : info.senderActor;
    // A remote sender's identity is the one the service bound to its connection: a "PlayerID"
    // property is the player's to rewrite, so it never decides whose record this is. This
    // client's own calls carry its own record.
    const rooms::Player* sender = info.local ? nullptr : client.FindPlayer(actor);
    std::string senderId = sender ? sender->userId : std::string();
    // A remote sender the client does not know has an empty id and is refused. With a bound id of
    // "a1", a record whose ID is "b2" is dropped, so one player can not announce or remove
    // another.
    if (!info.local && (senderId.empty() || senderId != record->ID)) {
        L().Warning(std::string("RoomManager: ") + what + " ignored: the record is not the sender's own");
        return std::nullopt;
    }
    return record;
}

}  // namespace

void RoomManager::PlayerJoinedRoom(const rooms::RemoteCall& call) {
    int actor = 0;
    std::optional<CharacterDataInMatch> record = SendersRecord(call, actor);
    if (!record) return;
    // One record per player: a second announcement replaces the first.
    for (size_t i = 0; i < playerActors.size(); ++i)
        if (playerActors[i] == actor) {
            PlayersInThisRoom.erase(PlayersInThisRoom.begin() + long(i));
            playerActors.erase(playerActors.begin() + long(i));
            break;
        }
    // A replaced record goes to the end of the list, so positions are not stable across
    // announcements.
    PlayersInThisRoom.push_back(*record);
    playerActors.push_back(actor);
    L().Info("Player Joined Room: " + record->Name);
    if (OnPlayerJoinedRoom) {
        // The callback is copied because it may lead to StartMatch, which nulls the field and
        // would destroy the function while it runs. Unlike a one-shot slot, the field otherwise
        // stays set for the next arrival.
        Action fn = OnPlayerJoinedRoom;
        fn();
    }
}

void RoomManager::PlayerLeftRoom(const rooms::RemoteCall& call) {
    int actor = 0;
    std::optional<CharacterDataInMatch> record = SendersRecord(call, actor);
    if (!record) return;
    for (size_t i = 0; i < playerActors.size(); ++i)
        if (playerActors[i] == actor && PlayersInThisRoom[i].ID == record->ID) {
            PlayersInThisRoom.erase(PlayersInThisRoom.begin() + long(i));
            playerActors.erase(playerActors.begin() + long(i));
            return;
        }
}

// Empties the list however the room was left, whether or not LeaveRoom began it.
void RoomManager::OnLeftRoom() {
    PlayersInThisRoom.clear();
    playerActors.clear();
}

void RoomManager::OnPlayerLeft(const rooms::Player& player) {
    // The service's own word that a player left: its record goes even if no call came.
    for (size_t i = 0; i < playerActors.size();) {
        // The index moves on only when nothing is erased, because an erase shifts the next entry
        // into place. With actors 3, 5, 7 and 5 leaving, index 1 then holds 7 and is tested next.
        if (playerActors[i] == player.actorNumber) {
            PlayersInThisRoom.erase(PlayersInThisRoom.begin() + long(i));
            playerActors.erase(playerActors.begin() + long(i));
        } else {
            ++i;
        }
    }
}

}  // namespace game
