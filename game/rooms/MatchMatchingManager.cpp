/*
 * Runs the asynchronous steps that lead from a button to a loaded map. Quick match tries a public
 * room and falls back to an offline one, while create and join connect first if needed. Callbacks
 * may arrive after the player has cancelled or started again, so quick match and the waiting join
 * each carry an attempt number and drop out when it is no longer current. All successful paths
 * meet in StartMatch, which reads the map and mode from the MatchController statics; these must be
 * set beforehand.
 */
#include "game/rooms/MatchMatchingManager.h"

#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/rooms/PhotonNetworkManager.h"
#include "game/rooms/RoomManager.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace rooms = platform::rooms;

namespace {

// Looked up through the current world on each call, because the static methods have no component
// of their own to ask.
platform::Localization& Loc() { return engine::CurrentWorld().Service<platform::Localization>(); }
std::string Term(const std::string& key) { return Loc().GetTerm(key); }
// The term's text, or empty when the table has none.
std::string TermOrEmpty(const std::string& key) { return Loc().HasTerm(key) ? Loc().GetTerm(key) : std::string(); }
rooms::RoomsClient& Client() { return rooms::RoomsClient::Of(engine::CurrentWorld()); }

// Cuts blanks at both ends only: " 42 " gives a = 1 and b = 2, so two characters, "42", are kept.
// Blanks inside the text stay, and a text of nothing but blanks becomes empty.
std::string TrimBlanks(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Ends a session without waiting for a callback. Offline mode is cleared even when there was no
// connection, since GoOffline may have switched it on and the next online attempt must not inherit
// it.
void DisconnectDirectly() {
    rooms::RoomsClient& client = Client();
    if (client.IsConnected()) client.Disconnect();
    client.SetOfflineMode(false);
}

}  // namespace

// ---- quick match ----

namespace {
constexpr float kOfflineNoticeSeconds = 1.5f;
}

void MatchMatchingManager::QuickMatch(bool isShowLoadingAlert, bool isOffline) {
    // Each callback below captures this number. A later quick match or a cancel raises the
    // counter, which makes the older callbacks stale.
    int attempt = ++quickMatchAttempt;
    quickMatching = true;
    engine::Ref<MatchMatchingManager> self(this);
    if (isShowLoadingAlert) {
        // Cancel is offered only for an online search. The attempt is checked on the press too, so
        // a late press cannot end a newer search or a match that has already started.
        DialogController::ShowLoadingAlertDialog(Term("Finding Match"), !isOffline, [self, attempt] {
            MatchMatchingManager* me = self.Get();
            if (me && me->Current(attempt)) me->CancelQuickMatch();
        });
    }
    int seconds = GetWorld().GetRandom().Range(1, 4);
    Extension::WaitAndDo(
        float(seconds),
        [self, attempt, isOffline] {
            MatchMatchingManager* me = self.Get();
            if (!me || !me->Current(attempt)) return;  // cancelled meanwhile
            auto goOffline = [self, attempt] {
                if (MatchMatchingManager* m = self.Get()) m->GoOffline(attempt);
            };
            if (isOffline) {
                // An open connection has to be closed before offline mode is set, so goOffline
                // then runs as the disconnect's callback instead of directly.
                if (Client().IsConnected()) PhotonNetworkManager::Instance()->Disconnect(goOffline);
                else goOffline();
                return;
            }
            RoomManager::Instance()->JoinRoom(
                MatchController::S().currentMapID, MatchController::S().currentGameMode, false,
                [self, attempt] {
                    MatchMatchingManager* m = self.Get();
                    if (!m || !m->Current(attempt)) {
                        RoomManager::Instance()->LeaveRoom();  // joined after Cancel: out again
                        return;
                    }
                    // Cleared before the map loads: from here Current fails for this attempt, so a
                    // late Cancel no longer disconnects the player.
                    m->quickMatching = false;
                    StartMatch(false, true);
                },
                [self, attempt, goOffline] {
                    MatchMatchingManager* m = self.Get();
                    if (!m || !m->Current(attempt)) return;
                    // Still connected means the server answered but gave no room, so the fallback
                    // starts as soon as the connection is closed. Otherwise the notice below is
                    // shown for 1.5 seconds first.
                    if (Client().IsConnected()) {
                        PhotonNetworkManager::Instance()->Disconnect(goOffline);
                        return;
                    }
                    // No server could be reached: the player is told this match is offline,
                    // long enough to read it, before it starts.
                    m->GetWorld().GetLog().Warning("Quick match: the server cannot be reached; playing offline");
                    DialogController::ShowLoadingAlertDialog(Term("Playing Offline"), false);
                    Extension::WaitAndDo(kOfflineNoticeSeconds, goOffline, m);
                });
        },
        this);
}

void MatchMatchingManager::CancelQuickMatch() {
    // Nothing pending may still pull the player into a match.
    quickMatching = false;
    // The flag alone would not do, as the next quick match sets it again. If attempt 1 is
    // cancelled the counter goes to 2 and the next search runs as 3, so callbacks still holding 1
    // stay stale.
    ++quickMatchAttempt;
    DisconnectDirectly();
}

// Last stage of the fallback: creates an offline room and starts the match in it. It is reached
// after a disconnect or a delay, so the attempt is checked anew on entry and once more when the
// room is ready.
void MatchMatchingManager::GoOffline(int attempt) {
    if (!Current(attempt)) return;
    PhotonNetworkManager* net = PhotonNetworkManager::Instance();
    net->onDisconnectedFromPhoton = nullptr;
    // Must come before CreateRoom, so that the room is made in offline mode.
    Client().SetOfflineMode(true);
    int maxPlayers = MatchDataController::Instance()->baseData.MaxPlayers;
    engine::Ref<MatchMatchingManager> self(this);
    RoomManager::Instance()->CreateRoom(
        MatchController::S().currentMapID, MatchController::S().currentGameMode, "", -1, maxPlayers, true,
        [self, attempt] {
            MatchMatchingManager* m = self.Get();
            if (!m || !m->Current(attempt)) {
                // A stale attempt also has to undo the offline mode set above, which leaving the
                // room alone would not do.
                DisconnectDirectly();
                return;
            }
            m->quickMatching = false;
            StartMatch(false, true);
        },
        [self, attempt] {
            MatchMatchingManager* m = self.Get();
            if (!m || !m->Current(attempt)) return;
            m->quickMatching = false;
            DialogController::CloseLoadingAlertDialog();
            ShowJoinFailAlert(RoomManager::kServiceRefused);
        });
}

// ---- create ----

void MatchMatchingManager::CreateMatch(const std::string& password, int maxPlayers) {
    DialogController::ShowLoadingAlertDialog(Term("Creating Match"), false);
    // A password is what makes a match private, and StartMatch then leaves the AI off.
    bool isPrivateMatch = !password.empty();
    // Captures copies, because Connect may call it after this method has returned and the
    // referenced password is gone.
    auto create = [password, maxPlayers, isPrivateMatch] {
        RoomManager::Instance()->CreateRoom(
            MatchController::S().currentMapID, MatchController::S().currentGameMode, password, maxPlayers, 0, true,
            [isPrivateMatch] { StartMatch(isPrivateMatch, false); },
            [] {
                // Not left under a loading alert that has no Cancel.
                DialogController::CloseLoadingAlertDialog();
                ShowJoinFailAlert(RoomManager::kServiceRefused);
            });
    };
    if (Client().IsConnected()) {
        create();
        return;
    }
    // A failed connection shows the connection's own alert.
    PhotonNetworkManager::Instance()->Connect(create, [] { DialogController::CloseLoadingAlertDialog(); }, false);
}

// ---- join by number ----

void MatchMatchingManager::JoinMatch(const std::string& matchID, const std::string& password) {
    // Room numbers are digits: blanks around a typed number are not part of it.
    std::string roomName = TrimBlanks(matchID);
    DialogController::ShowLoadingAlertDialog(Term("Joining Match"), false);
    // With a connection the join is sent at once, and a failure leaves that connection open.
    // Without one, the code below connects, waits for the room list and closes its own connection
    // again if the join fails.
    if (Client().IsConnected()) {
        RoomManager::Instance()->JoinRoomWithRoomName(roomName, password, [] { StartMatch(false, false); },
                                                     [](int code) { ShowJoinFailAlert(code); });
        return;
    }
    MatchMatchingManager* me = Instance();
    // Works as a single-use ticket for the wait. The room list, a failed connection and the
    // timeout compete for it; the first to arrive raises the counter and the timeout or list that
    // follows finds a mismatch.
    int attempt = ++me->joinAttempt;
    engine::Ref<MatchMatchingManager> self(me);
    auto failAndDisconnect = [](int code) {
        ShowJoinFailAlert(code);
        DisconnectDirectly();
    };
    PhotonNetworkManager* net = PhotonNetworkManager::Instance();
    // Set before Connect, so a list that arrives early is not missed.
    net->onReceivedRoomListUpdate = [self, attempt, roomName, password, failAndDisconnect] {
        MatchMatchingManager* m = self.Get();
        if (!m || m->joinAttempt != attempt) return;
        ++m->joinAttempt;  // the wait is over
        RoomManager::Instance()->JoinRoomWithRoomName(roomName, password, [] { StartMatch(false, false); },
                                                     failAndDisconnect);
    };
    net->Connect(nullptr, [self, attempt] {
        MatchMatchingManager* m = self.Get();
        // Ends the wait, so the timeout does not add a second alert later.
        if (m && m->joinAttempt == attempt) ++m->joinAttempt;
        DialogController::CloseLoadingAlertDialog();
    });
    // The room list may never come: the player is not left under the alert.
    Extension::WaitAndDo(
        kRoomListTimeout,
        [self, attempt, failAndDisconnect] {
            MatchMatchingManager* m = self.Get();
            if (!m || m->joinAttempt != attempt) return;
            ++m->joinAttempt;
            // Removed so that a list arriving after the timeout does not call into a wait that is
            // over.
            PhotonNetworkManager::Instance()->onReceivedRoomListUpdate = nullptr;
            engine::CurrentWorld().GetLog().Warning("MatchMatchingManager: no room list arrived; the join is given up");
            failAndDisconnect(RoomManager::kServiceRefused);
        },
        me);
}

void MatchMatchingManager::ShowJoinFailAlert(int code) {
    // Text for any code not matched below, such as kServiceRefused.
    const char* content = "AlertDialog/Can not join match content";
    if (code == RoomManager::kNotFound) content = "AlertDialog/Can not find match ID";
    else if (code == RoomManager::kWrongPassword) content = "AlertDialog/Wrong password content";
    else if (code == RoomManager::kFull) content = "AlertDialog/Full players content";
    DialogController::CloseLoadingAlertDialog();
    DialogController::ShowConfirmAlertDialog(Term("AlertDialog/Can not join match"), Term(content), true, false, nullptr,
                                             nullptr, "OK", "No");
}

// ---- start ----

void MatchMatchingManager::StartMatch(bool isPrivateMatch, bool isCreateAIFromStartMatch) {
    auto& ms = MatchController::S();
    // Both conditions count: a client that is not the master leaves the AI off whatever room it
    // joined, and the creator of a password room leaves it off too.
    ms.useAI = Client().IsMasterClient() && !isPrivateMatch;
    ms.isCreateAIFromStartMatch = isCreateAIFromStartMatch;
    Master::S().currentGameMode = Master::GameMode::Classic;

    MatchDataController* data = MatchDataController::Instance();
    std::string mapTitle;
    const MatchDataController::MapBaseData* map = data->GetMapBaseDataByID(ms.currentMapID);
    if (map) mapTitle = TermOrEmpty("Maps/" + map->Name);
    // Logged before the fallback below, so a missing term shows up as two bars with nothing
    // between them.
    engine::CurrentWorld().GetLog().Info("mapTitleName|" + mapTitle + "|");
    // The title falls back from the translated term to the map's plain name, and to the bare ID
    // when the map has no data.
    if (mapTitle.empty()) mapTitle = map ? map->Name : ms.currentMapID;

    std::string description;
    // An unknown mode or a missing term leaves the description empty; the map is loaded all the
    // same.
    if (auto* mode = data->GetGameModeBaseDataByID(MatchController::GameModeName(ms.currentGameMode)))
        description = TermOrEmpty("Gamemodes/" + mode->Name);

    PhotonNetworkManager::LoadLevel(ms.currentMapID, mapTitle, description, "BG_" + ms.currentMapID, nullptr, 2, true);
}

}  // namespace game
