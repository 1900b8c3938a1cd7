/*
 * Stands between the game and the backend client: it signs the player in, caches title and player
 * data, and passes requests on with the replies turned into plain callbacks. A sign-in takes an
 * attempt number, and a reply counts only while that number is current and pending. Success
 * empties the caches, which have to be filled again before reads by key find anything. Player-data
 * writes go through a queue, and a begin/end pair gathers writes and currency changes into one
 * request. Replies first check that the manager still exists; if it is gone, the callbacks stay
 * silent.
 */
#include "game/backend/PlayFabManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/device/Device.h"
#include "game/backend/BackendAlerts.h"
#include "game/backend/FacebookController.h"
#include "game/backend/GoogleLoginController.h"
#include "game/foundation/Master.h"

namespace game {

namespace bk = platform::backend;

namespace {

// Cuts white space from both ends, and text made of nothing else becomes empty. For two spaces,
// "Bob" and one more space, b is 2 and e is 4, so substr(2, 3) gives "Bob"; e is the last kept
// character, hence the + 1.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

void Run(const PlayFabManager::Action& a) {
    if (a) a();
}

// The list must not be one that a callback can change. A callback may start a new sign-in, which
// clears the member lists, so callers move a list into a local before running it.
void RunAll(const std::vector<PlayFabManager::Action>& list) {
    for (const auto& a : list)
        if (a) a();
}

void RunAll(const std::vector<OnFail>& list, const std::string& reason) {
    for (const auto& f : list) Fail(f, reason);
}

// Why a Google sign-in ended before the service was asked.
constexpr const char* kGoogleSignInFailed = "the Google sign-in failed";

// Meant for a result that was cancelled or has an empty auth code. Cancellation is tested first,
// so a cancelled result without a code reads as cancelled.
std::string GoogleUnfinished(const GoogleLoginController::SignInResult& result) {
    return result.cancelled ? "the Google sign-in was cancelled" : "the Google sign-in gave no server auth code";
}

PlayFabManager::PlayerProfileModel ToModel(const bk::PlayerProfile& p) {
    return PlayFabManager::PlayerProfileModel{p.playerId, p.displayName};
}

// Callers ask only after sign-in: a call before it makes no request and runs neither callback,
// and the log names the operation that was dropped.
bool SignedInFor(const PlayFabManager& gateway, const char* operation) {
    if (gateway.IsSignedIn()) return true;
    gateway.GetWorld().GetLog().Warning(std::string("PlayFab: ") + operation + " dropped: no player is signed in");
    return false;
}

}  // namespace

void PlayFabManager::Awake() {
    // The app-wide object reads "GameInfoData" through the gateway's cache.
    ServeTitleData();
}

// Installs the title-data reader only when none is set, so a reader placed earlier stays. The
// lambda captures nothing and looks the manager up at each call, so it holds no pointer to the
// object that installed it.
void PlayFabManager::ServeTitleData() {
    auto& ms = Master::S();
    if (ms.getTitleData) return;
    ms.getTitleData = [](const std::string& key, std::function<void(const std::string&)> onComplete,
                         std::function<void(const std::string&)> onFail) {
        PlayFabManager::Instance()->GetTitleData(key, std::move(onComplete), std::move(onFail));
    };
}

// Looked up from the world on each call, so the manager keeps no client reference of its own that
// could go stale.
bk::BackendClient& PlayFabManager::Client() const { return GetWorld().Service<bk::BackendClient>(); }

bool PlayFabManager::IsSignedIn() const { return Client().IsClientLoggedIn(); }

// ---------------------------------------------------------------- sign-in and account

void PlayFabManager::AddEventWhenLoginSuccess(Action ev) { Instance()->eventsWhenLogInSuccess.push_back(std::move(ev)); }

// BeginAttempt empties both lists, so a handler added before a sign-in starts is lost; it has to
// be added while the attempt is pending. The lists are emptied again when the attempt ends, so a
// handler answers one attempt at most.
void PlayFabManager::AddEventWhenLoginFail(OnFail ev) { Instance()->eventsWhenLogInFail.push_back(std::move(ev)); }

// Opens an attempt and returns its number, which later callbacks carry to prove they are current.
// If attempt 3 is pending and a new sign-in starts, the handlers of 3 are discarded without being
// called, 4 is returned, and a late reply for 3 is ignored by SignInReply.
int PlayFabManager::BeginAttempt(Action onComplete, OnFail onFail) {
    if (attemptPending) GetWorld().GetLog().Warning("PlayFab: an unfinished sign-in was replaced by a new one");
    // A result answers only the attempt that asked for it.
    eventsWhenLogInSuccess.clear();
    eventsWhenLogInFail.clear();
    AddEventWhenLoginSuccess(std::move(onComplete));
    AddEventWhenLoginFail(std::move(onFail));
    attemptPending = true;
    return ++loginAttempt;
}

// Fails an attempt that ended before the service was asked, such as a cancelled or timed-out
// social sign-in. Unlike OnLoginFailure it opens no alert. A replaced or finished attempt is left
// alone, so a second call for the same number does nothing.
void PlayFabManager::EndAttemptWithoutRequest(int attempt, const std::string& reason) {
    if (attempt != loginAttempt || !attemptPending) return;
    // The handlers move to a local list and the attempt is closed before they run. A handler may
    // start another sign-in at once, and clearing the lists afterwards would wipe the handlers of
    // that new attempt.
    auto fail = std::move(eventsWhenLogInFail);
    eventsWhenLogInFail.clear();
    eventsWhenLogInSuccess.clear();
    attemptPending = false;
    RunAll(fail, reason);
}

// The service's sign-in replies come through here, whichever method asked. Both tests are needed:
// the number rejects a replaced attempt, and the pending flag rejects a second reply to an attempt
// that was already answered.
void PlayFabManager::SignInReply(int attempt, const bk::Result<bk::SignInResult>& r) {
    if (attempt != loginAttempt || !attemptPending) {
        GetWorld().GetLog().Warning("PlayFab: the reply of a replaced sign-in was ignored");
        return;
    }
    if (r) OnLoginSuccess(r.Value());
    else OnLoginFailure(r.Err());
}

void PlayFabManager::Login(Action onComplete, OnFail onFail, LoginType loginType) {
    // Each case returns, so onFail has not been moved from when the code below the switch uses it.
    switch (loginType) {
        case LoginType::Facebook: LoginWithFacebook(std::move(onComplete), std::move(onFail)); return;
        case LoginType::Google: LoginWithGoogle(std::move(onComplete), std::move(onFail)); return;
        case LoginType::CustomID: LoginWithCustomID(std::move(onComplete), std::move(onFail)); return;
    }
    // An unknown method still answers, so the caller does not wait for ever.
    std::string unknown = "PlayFab: unknown sign-in method " + std::to_string(int(loginType));
    GetWorld().GetLog().Error(unknown);
    Fail(onFail, unknown);
}

// Signs in a guest. A set deviceUniqueIdentifier is used directly, and the account is created if
// it is missing. Otherwise up to three sign-ins run in turn: the device identifier without
// creating, the old folder-based identifier without creating, then the device identifier with
// creating. An account found under the old form is first linked to the device identifier, and only
// then does the caller hear.
void PlayFabManager::LoginWithCustomID(Action onComplete, OnFail onFail) {
    int attempt = BeginAttempt(std::move(onComplete), std::move(onFail));
    // The identifier is the guest's only credential: it never goes to the log.
    GetWorld().GetLog().Info("PlayFab: Logining with Custom ID: ");
    engine::Ref<PlayFabManager> self(this);
    auto reply = [self, attempt](const bk::Result<bk::SignInResult>& r) {
        if (self) self->SignInReply(attempt, r);
    };
    if (!deviceUniqueIdentifier.empty()) {
        Client().LoginWithCustomID(deviceUniqueIdentifier + customeIDPlus, true, reply);
        return;
    }
    std::string id = GetWorld().Service<engine::Device>().UniqueIdentifier() + customeIDPlus;
    // Earlier versions signed a guest in under the data folder's path; such an account moves to
    // the device identifier once, the first time that identifier has no account of its own.
    std::string legacy = "device:" + GetWorld().Options().dataDir + ":" + GetWorld().Name() + customeIDPlus;
    // Yields the manager only while this attempt is still the one awaited, so a replaced sign-in
    // sends no further steps. When it yields null, the chain hands its result to reply, and
    // SignInReply ignores it.
    auto current = [self, attempt]() -> PlayFabManager* {
        PlayFabManager* me = self.Get();
        return me && me->attemptPending && me->loginAttempt == attempt ? me : nullptr;
    };
    // Only a missing account moves the chain on. Any other error has to end it: going on to the
    // creating step after, say, a lost connection could give a returning guest a second, empty
    // account.
    auto notFound = [](const bk::Result<bk::SignInResult>& r) {
        return !r && r.Err().code == bk::ErrorCode::AccountNotFound;
    };
    Client().LoginWithCustomID(id, false, [current, notFound, reply, id, legacy](const bk::Result<bk::SignInResult>& r) {
        PlayFabManager* me = current();
        if (!me || !notFound(r)) return reply(r);
        me->Client().LoginWithCustomID(legacy, false, [current, notFound, reply, id](const bk::Result<bk::SignInResult>& old) {
            PlayFabManager* m = current();
            if (!m) return reply(old);
            // Neither identifier has an account, so this is a new guest. Within this chain an
            // account is created only here, after both lookups, so that an older account is not
            // passed over.
            if (notFound(old)) return m->Client().LoginWithCustomID(id, true, reply);
            if (!old) return reply(old);
            // Signed in under the old form: from now on only the device identifier opens it.
            m->Client().LinkCustomID(id, true, [current, reply, old](const bk::Result<bk::Empty>& linked) {
                if (PlayFabManager* p = current()) {
                    if (linked) p->GetWorld().GetLog().Info("PlayFab: the guest account now signs in with the device identifier");
                    else
                        p->GetWorld().GetLog().Warning("PlayFab: the guest account keeps its old identifier for now: " +
                                                       linked.Err().Report());
                }
                // Reported whether or not the link succeeded, since the player is already signed
                // in. After a failed link the next sign-in again finds no account under the device
                // identifier, falls back to the old one and tries the link once more.
                reply(old);
            });
        });
    });
}

// Starts the time limit for the network's own part of a sign-in. sdkWaitAttempt holds the attempt
// being waited for, and zero means none; the answer and the timer both clear it, so whichever
// comes first wins. The message cuts the limit to whole seconds: 30.5 would read as 30 s.
void PlayFabManager::WaitForSocialSdk(int attempt, const char* network) {
    sdkWaitAttempt = attempt;
    engine::Ref<PlayFabManager> self(this);
    std::string why = std::string("the ") + network + " sign-in gave no answer within " +
                      std::to_string(int(socialSignInTimeout)) + " s";
    Delay(
        socialSignInTimeout,
        [self, attempt, why] {
            PlayFabManager* me = self.Get();
            // The timer is not cancelled when an answer arrives; it still fires and finds the
            // number changed or zero. With attempt 5 waiting, an old timer for attempt 4 leaves it
            // alone.
            if (!me || me->sdkWaitAttempt != attempt) return;
            me->sdkWaitAttempt = 0;
            me->GetWorld().GetLog().Error("PlayFab: " + why);
            me->EndAttemptWithoutRequest(attempt, why);
        },
        true);
}

// Claims an answer for its attempt: the first call returns true and closes the wait, so a repeated
// answer gets false. This covers only the network's part; SignInReply still checks the service's
// reply.
bool PlayFabManager::SocialSdkAnswered(int attempt) {
    // An answer after the wait gave up belongs to an attempt that has already failed.
    if (sdkWaitAttempt != attempt) return false;
    sdkWaitAttempt = 0;
    return true;
}

void PlayFabManager::LoginWithFacebook(Action onComplete, OnFail onFail) {
    int attempt = BeginAttempt(std::move(onComplete), std::move(onFail));
    GetWorld().GetLog().Info("PlayFab: Logining Facebook...");
    engine::Ref<PlayFabManager> self(this);
    // Shared by both paths below: a player already signed in to Facebook goes straight to the
    // service with the current token, and others get here once the network has answered.
    auto request = [self, attempt](const std::string& token) {
        if (!self) return;
        self->Client().LoginWithFacebook(token, true, [self, attempt](const bk::Result<bk::SignInResult>& r) {
            if (self) self->SignInReply(attempt, r);
        });
    };
    FacebookController* fb = FacebookController::Instance();
    if (fb->IsLoggedIn()) {
        request(fb->CurrentAccessToken());
        return;
    }
    // The wait has to be open before Login is called: should Login answer at once,
    // SocialSdkAnswered would reject that answer without it.
    WaitForSocialSdk(attempt, "Facebook");
    fb->Login(
        [self, attempt, request](const FacebookController::LoginResult& result) {
            if (self && self->SocialSdkAnswered(attempt)) request(result.accessToken);
        },
        [self, attempt](const std::string& reason) {
            if (self && self->SocialSdkAnswered(attempt)) self->EndAttemptWithoutRequest(attempt, reason);
        });
}

// Follows the Facebook path, but without the shortcut for a player who is already signed in: the
// request needs a server auth code, so the Google sign-in runs on each call. Its success callback
// can still bring a cancelled result or one without a code, and either ends the attempt before the
// service is asked.
void PlayFabManager::LoginWithGoogle(Action onComplete, OnFail onFail) {
    int attempt = BeginAttempt(std::move(onComplete), std::move(onFail));
    GetWorld().GetLog().Info("PlayFab: Logining Google...");
    engine::Ref<PlayFabManager> self(this);
    WaitForSocialSdk(attempt, "Google");
    GoogleLoginController::Instance()->Login(
        [self, attempt](const GoogleLoginController::SignInResult& result) {
            // The wait is claimed first, even for a cancelled result. Otherwise the timer would
            // later log a missing answer for a sign-in that did get one.
            if (!self || !self->SocialSdkAnswered(attempt)) return;
            if (result.cancelled || result.serverAuthCode.empty()) {
                self->EndAttemptWithoutRequest(attempt, GoogleUnfinished(result));
                return;
            }
            self->Client().LoginWithGoogle(result.serverAuthCode, true,
                                           [self, attempt](const bk::Result<bk::SignInResult>& r) {
                                               if (self) self->SignInReply(attempt, r);
                                           });
        },
        [self, attempt] {
            if (self && self->SocialSdkAnswered(attempt)) self->EndAttemptWithoutRequest(attempt, kGoogleSignInFailed);
        });
}

// Moves the manager's state over to the account that has just signed in. Signing in again as the
// same player keeps the queued writes, while a different id drops the unsent ones; the caches are
// emptied in both cases.
void PlayFabManager::SignedInAs(const std::string& id) {
    if (id != playFabID) {
        // Writes of the previous account that have not left yet would land in this one.
        std::vector<OnFail> dropped = writes.DropUnsent();
        if (!dropped.empty())
            GetWorld().GetLog().Warning("PlayFab: player-data writes of the previous account were dropped");
        RunAll(dropped, "another account signed in before the write was sent");
    }
    // Set after the dropped writes have reported, so their failure handlers still see the previous
    // id.
    playFabID = id;
    // Every sign-in starts from nothing: no record of an earlier account stays readable.
    titleDataResult.reset();
    playerDataResult.reset();
    playerProfile.reset();
    userAccountInfo.reset();
    // The links stay marked as absent until GetUserAccountInfo or a successful link call sets them
    // again.
    isConnectedFacebook = false;
    isConnectedGoogle = false;
}

// SignedInAs comes first, so the success handlers run with the new id in place and the caches
// empty. A handler that wants title or player data has to load it before reading by key.
void PlayFabManager::OnLoginSuccess(const bk::SignInResult& result) {
    SignedInAs(result.playFabId);
    auto success = std::move(eventsWhenLogInSuccess);
    eventsWhenLogInSuccess.clear();
    eventsWhenLogInFail.clear();
    attemptPending = false;
    RunAll(success);
}

// The attempt is closed before anyone is told, so a failure handler or the alert's retry can start
// a new sign-in. The handlers run first and the alert opens after them, also when a handler has
// already reacted.
void PlayFabManager::OnLoginFailure(const bk::Error& error) {
    auto fail = std::move(eventsWhenLogInFail);
    eventsWhenLogInFail.clear();
    eventsWhenLogInSuccess.clear();
    attemptPending = false;
    GetWorld().GetLog().Error(error.Report());
    RunAll(fail, error.Report());
    // A sign-in the service is not set up for would fail again after any reconnection: it
    // says so instead of blaming the player's connection.
    if (error.code == bk::ErrorCode::NotConfigured) BackendAlerts::ShowSignInUnavailable();
    else BackendAlerts::ShowConnectFail([] { Master::Instance()->ReLogin(true); });
}

// Linking stands apart from signing in: it uses no attempt number and leaves the login handlers
// alone. The service is asked without force first, and AccountAlreadyLinked leads to one forced
// try with the same token. Any other error goes to the caller with no second try.
void PlayFabManager::LinkAccountToFacebook(Action onComplete, OnFail onFail) {
    GetWorld().GetLog().Info("PlayFab: Linking account to Facebook...");
    engine::Ref<PlayFabManager> self(this);
    FacebookController::Instance()->Login(
        [self, onComplete, onFail](const FacebookController::LoginResult& result) {
            if (!self) return;
            // First without force: an identity that belongs to another account is never taken
            // from it. Only this account's own older link is replaced.
            auto done = [self, onComplete, onFail](const bk::Result<bk::Empty>& r) {
                if (!self) return;
                if (r) {
                    self->isConnectedFacebook = true;
                    Run(onComplete);
                } else {
                    self->GetWorld().GetLog().Error(r.Err().Report());
                    Fail(onFail, r.Err().Report());
                }
            };
            std::string token = result.accessToken;
            self->Client().LinkFacebookAccount(token, false, [self, token, done](const bk::Result<bk::Empty>& r) {
                if (!self) return;
                if (!r && r.Err().code == bk::ErrorCode::AccountAlreadyLinked)
                    self->Client().LinkFacebookAccount(token, true, done);
                else done(r);
            });
        },
        onFail);  // a copy: the success handler above holds it too
}

// Works like LinkAccountToFacebook, with a server auth code in place of the token. The Google
// failure callback carries no reason, so a fixed text is passed on, and a cancelled result or one
// without a code fails before any link is asked for.
void PlayFabManager::LinkAccountToGoogle(Action onComplete, OnFail onFail) {
    GetWorld().GetLog().Info("PlayFab: Linking account to Google...");
    engine::Ref<PlayFabManager> self(this);
    GoogleLoginController::Instance()->Login(
        [self, onComplete, onFail](const GoogleLoginController::SignInResult& result) {
            if (!self) return;
            if (result.cancelled || result.serverAuthCode.empty()) {
                Fail(onFail, GoogleUnfinished(result));
                return;
            }
            // Serves both the plain and the forced try, so the flag is set by whichever succeeds
            // and the caller hears once.
            auto done = [self, onComplete, onFail](const bk::Result<bk::Empty>& r) {
                if (!self) return;
                if (r) {
                    self->isConnectedGoogle = true;
                    Run(onComplete);
                } else {
                    self->GetWorld().GetLog().Error(r.Err().Report());
                    Fail(onFail, r.Err().Report());
                }
            };
            std::string code = result.serverAuthCode;
            self->Client().LinkGoogleAccount(code, false, [self, code, done](const bk::Result<bk::Empty>& r) {
                if (!self) return;
                if (!r && r.Err().code == bk::ErrorCode::AccountAlreadyLinked)
                    self->Client().LinkGoogleAccount(code, true, done);
                else done(r);
            });
        },
        [onFail] { Fail(onFail, kGoogleSignInFailed); });
}

// Asks for the signed-in player's own profile and stores it in playerProfile before the callback
// runs, so a handler can read either. A failure leaves the earlier profile in place.
void PlayFabManager::GetPlayerProfile(ReplyAction<PlayerProfileModel> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetPlayerProfile")) return;
    GetWorld().GetLog().Info("PlayFab: Getting player profile...");
    engine::Ref<PlayFabManager> self(this);
    Client().GetPlayerProfile(playFabID, [self, onComplete, onFail](const bk::Result<bk::PlayerProfile>& r) {
        if (!self) return;
        if (!r) {
            Fail(onFail, r.Err().Report());
            return;
        }
        self->GetWorld().GetLog().Info("PlayFab: Get player profile success!..");
        self->playerProfile = ToModel(r.Value());
        if (onComplete) onComplete(*self->playerProfile);
    });
}

// Stores the account record, then the link flags, then calls back, so a handler sees them all up
// to date. A failure changes none of them.
void PlayFabManager::GetUserAccountInfo(ReplyAction<AccountInfo> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetUserAccountInfo")) return;
    GetWorld().GetLog().Info("PlayFab: Getting User Account Info...");
    engine::Ref<PlayFabManager> self(this);
    Client().GetUserAccountInfo([self, onComplete, onFail](const bk::Result<bk::AccountInfo>& r) {
        if (!self) return;
        if (!r) {
            Fail(onFail, r.Err().Report());
            self->GetWorld().GetLog().Error(r.Err().Report());
            return;
        }
        self->GetWorld().GetLog().Info("PlayFab: Get User Account Info success!..");
        self->userAccountInfo = r.Value();
        // The links of this account, as the service knows them now.
        self->isConnectedFacebook = r.Value().facebookId.has_value();
        self->isConnectedGoogle = r.Value().googleId.has_value();
        if (onComplete) onComplete(r.Value());
    });
}

// Works in three steps: trim the name, look for it among the players of a segment, then ask for
// the change. onFail gets one of three fixed codes rather than the service's text; the text of a
// refused change goes to the log.
void PlayFabManager::UpdateDisplayName(const std::string& name, Action onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "UpdateDisplayName")) return;
    std::string wanted = Trim(name);
    engine::Ref<PlayFabManager> self(this);
    auto fail = [onFail](const char* code) {
        if (onFail) onFail(code);
    };
    Client().GetPlayersInSegment(
        nameTakenSegmentId, [self, wanted, onComplete, fail](const bk::Result<std::vector<bk::PlayerProfile>>& r) {
            if (!self) return;
            if (!r) {
                fail(kCannotGetPlayerProfiles);
                return;
            }
            for (const auto& p : r.Value()) {
                // The player's own name never counts as taken (a retried setup sends it again).
                if (p.playerId == self->playFabID) continue;
                // The match is exact and case-sensitive: with "Bob" in the list, "bob" passes here
                // and is left to the service. A player without a display name cannot match.
                if (p.displayName && *p.displayName == wanted) {
                    fail(kTaken);
                    return;
                }
            }
            // The service decides at the change itself; a name taken meanwhile is refused there.
            self->Client().UpdateUserTitleDisplayName(wanted, [self, onComplete, fail](const bk::Result<std::string>& r2) {
                if (!self) return;
                if (r2) {
                    self->GetWorld().GetLog().Info("PlayFab: Update display name success");
                    Run(onComplete);
                    return;
                }
                // A name refused by the service gives the same code as one found in the segment,
                // so the caller handles a taken name one way however it was discovered.
                fail(r2.Err().code == bk::ErrorCode::NameNotAvailable ? kTaken : kCannotUpdateDisplayName);
                self->GetWorld().GetLog().Error("PlayFab: Got error update display name");
                self->GetWorld().GetLog().Error(r2.Err().message);
            });
        });
}

// Reads the segment again on each call and caches nothing; the caller gets a new list holding only
// each player's id and display name.
void PlayFabManager::GetAllPlayers(ReplyAction<std::vector<PlayerProfileModel>> onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "GetAllPlayers")) return;
    engine::Ref<PlayFabManager> self(this);
    Client().GetPlayersInSegment(allPlayersSegmentId,
                                 [self, onComplete, onFail](const bk::Result<std::vector<bk::PlayerProfile>>& r) {
                                     if (!self) return;
                                     if (!r) {
                                         if (onFail) onFail(kCannotGetPlayerProfiles);
                                         return;
                                     }
                                     std::vector<PlayerProfileModel> list;
                                     for (const auto& p : r.Value()) list.push_back(ToModel(p));
                                     // An empty segment is still an answer.
                                     if (onComplete) onComplete(list);
                                 });
}

// ---------------------------------------------------------------- caches, title and player data

void PlayFabManager::GetAllData(Action onComplete, TextAction onFail) {
    // Player data is asked for only after the title data has arrived. So onComplete means that
    // both caches are filled, and a failure in the first step skips the second.
    engine::Ref<PlayFabManager> self(this);
    GetAllTitleData(
        [self, onComplete, onFail](const TitleDataResult&) {
            if (!self) return;
            self->GetAllPlayerData([onComplete](const PlayerDataResult&) { Run(onComplete); },
                                   [onFail](const std::string& text) {
                                       if (onFail) onFail(text);
                                   });
        },
        [onFail](const std::string& text) {
            if (onFail) onFail(text);
        });
}

// Fills the cache that GetTitleData reads. The reply replaces the whole cache and is not merged
// into it, so a key gone from the service is gone here too. A failed read leaves the old cache in
// place.
void PlayFabManager::GetAllTitleData(ReplyAction<TitleDataResult> onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "GetAllTitleData")) return;
    engine::Ref<PlayFabManager> self(this);
    Client().GetTitleData({}, [self, onComplete, onFail](const bk::Result<bk::TextMap>& r) {
        if (!self) return;
        auto& log = self->GetWorld().GetLog();
        if (!r) {
            log.Error("PlayFab: Got error getting titleData:");
            log.Error(r.Err().Report());
            if (onFail) onFail("PlayFab: Got error getting titleData:" + r.Err().Report());
            return;
        }
        log.Info("PlayFab: Successfully get data");
        self->titleDataResult = r.Value();
        if (onComplete) onComplete(*self->titleDataResult);
    });
}

// Fills the cache that GetPlayerData reads. SetPlayerData does not touch this cache, so a read by
// key gives the value as of the last load, not the last write.
void PlayFabManager::GetAllPlayerData(ReplyAction<PlayerDataResult> onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "GetAllPlayerData")) return;
    GetWorld().GetLog().Info("PlayFab: Getting Player Data..");
    engine::Ref<PlayFabManager> self(this);
    Client().GetUserData(playFabID, {}, [self, onComplete, onFail](const bk::Result<bk::DataMap>& r) {
        if (!self) return;
        if (!r) {
            auto& log = self->GetWorld().GetLog();
            log.Error("PlayFab: Got error retrieving player data:");
            log.Error(r.Err().Report());
            if (onFail) onFail(r.Err().Report());
            return;
        }
        // A player without any record yet gets an empty map: a new player, not a failure.
        self->playerDataResult = r.Value();
        if (onComplete) onComplete(*self->playerDataResult);
    });
}

// Answers at once from the cache and sends no request. A key with an empty value counts as
// missing, and so does every key until GetAllTitleData has succeeded for the current sign-in.
void PlayFabManager::GetTitleData(const std::string& key, TextAction onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "GetTitleData")) return;
    if (titleDataResult) {
        auto it = titleDataResult->find(key);
        if (it != titleDataResult->end() && !it->second.empty()) {
            if (onComplete) onComplete(it->second);
            return;
        }
    }
    auto& log = GetWorld().GetLog();
    log.Error("PlayFab: Got error getting titleData:");
    log.Error("No Title Data: " + key);
    if (onFail) onFail(kNoData);
}

// Differs from GetTitleData in two ways: a record with an empty value is still found, and a
// missing key is not logged as an error, since it is the normal state of a new player.
void PlayFabManager::GetPlayerData(const std::string& key, TextAction onComplete, TextAction onFail) {
    if (!SignedInFor(*this, "GetPlayerData")) return;
    if (playerDataResult) {
        auto it = playerDataResult->find(key);
        if (it != playerDataResult->end()) {
            if (onComplete) onComplete(it->second.value);
            return;
        }
    }
    if (onFail) onFail(kNoData);
}

void PlayFabManager::SetPlayerData(const std::string& key, const std::string& json, Action onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "SetPlayerData")) return;
    SetPlayerData(std::map<std::string, std::string>{{key, json}}, std::move(onComplete), std::move(onFail));
}

// Outside a held pair the records go straight to the queue. Inside one they are gathered with
// their callbacks, and nothing is sent before EndOneWrite. Two held writes of one key send only
// the second value, yet both callers are answered.
void PlayFabManager::SetPlayerData(const std::map<std::string, std::string>& dict, Action onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "SetPlayerData")) return;
    GetWorld().GetLog().Info("PlayFab: Updating Player Data..");
    if (held.depth > 0) {
        // A record is written whole: a later write of the key inside the pair replaces the earlier.
        for (const auto& [k, v] : dict) held.data[k] = v;
        held.written.push_back(std::move(onComplete));
        held.notWritten.push_back(std::move(onFail));
        return;
    }
    writes.Set(bk::TextMap(dict.begin(), dict.end()), std::move(onComplete), std::move(onFail));
}

// Opens a pair that turns the player-data writes and currency changes up to the matching
// EndOneWrite into one request. Pairs may nest: an inner end lowers the depth from 2 to 1, and
// only the outer end sends. Each begin needs its end, or later writes stay held.
void PlayFabManager::BeginOneWrite() { ++held.depth; }

// Keeps an action that takes back a local change if the pair's request fails. Outside a pair the
// action is neither stored nor run.
void PlayFabManager::OnOneWriteRefused(Action undo) {
    if (held.depth > 0 && undo) held.refused.push_back(std::move(undo));
}

// An end without a begin does nothing, which also keeps the depth from going below zero.
void PlayFabManager::EndOneWrite() {
    if (held.depth == 0 || --held.depth > 0) return;
    // The gathered work leaves the member before anything is sent, so a handler that opens a new
    // pair starts from an empty one.
    HeldWrite h = std::move(held);
    held = HeldWrite{};
    // With neither data nor currency changes there is nothing to send, and none of the gathered
    // callbacks or undo actions run.
    if (h.data.empty() && h.changes.empty()) return;
    // Both lambdas take their own copy of h, which has to happen before data and changes are moved
    // out in the call below. On failure the currency callers hear first, then the writers, and the
    // undo actions run last.
    auto failed = [h](const std::string& reason) {
        for (const auto& done : h.changed) done(bk::MakeError(bk::ErrorCode::ServiceUnavailable, reason));
        for (const auto& f : h.notWritten) Fail(f, reason);
        for (const auto& undo : h.refused) Run(undo);
    };
    // Results are matched to currency changes by position, so the two lists in the pair must grow
    // together, as they do in ChangeCurrency. The index test keeps a shorter reply from being read
    // past its end. The writers hear after the currency callers.
    auto landed = [h](const PlayerDataWriteQueue::CurrencyResults& results) {
        for (size_t i = 0; i < h.changed.size(); ++i)
            if (i < results.size()) h.changed[i](results[i]);
        for (const auto& a : h.written) Run(a);
    };
    writes.SetWithCurrency(std::move(h.data), std::move(h.changes), std::move(landed), std::move(failed));
}

// Goes to the queue directly even inside a held pair, so a removal is not part of the pair's
// single request.
void PlayFabManager::RemovePlayerData(const std::string& key, Action onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "RemovePlayerData")) return;
    writes.Remove(key, std::move(onComplete), std::move(onFail));
}

// Gives the write queue its way to the client, the delay timer, the log and the account. The hooks
// hold a bare this, so they must not outlive the manager; replies arrive later and therefore check
// a Ref. Timing and account are read at each call, so changed settings or a new sign-in count at
// once.
PlayerDataWriteQueue::Hooks PlayFabManager::WriteHooks() {
    PlayerDataWriteQueue::Hooks h;
    h.send = [this](const bk::TextMap& data, const std::vector<std::string>& removals, PlayerDataWriteQueue::Reply reply) {
        engine::Ref<PlayFabManager> self(this);
        Client().UpdateUserData(data, removals, [self, reply = std::move(reply)](const bk::Result<bk::Empty>& r) {
            if (self) reply(r);
        });
    };
    h.sendWithCurrency = [this](const bk::TextMap& data, const std::vector<bk::CurrencyChange>& changes,
                                const std::string& requestId, PlayerDataWriteQueue::CurrencyReply reply) {
        engine::Ref<PlayFabManager> self(this);
        Client().UpdateUserDataAndCurrency(
            data, changes, requestId,
            [self, reply = std::move(reply)](const bk::Result<std::vector<bk::CurrencyResult>>& r) {
                if (self) reply(r);
            });
    };
    h.after = [this](float seconds, Action fn) { Delay(seconds, std::move(fn), true); };
    h.timing = [this] {
        return PlayerDataWriteQueue::Timing{writeRetryDelay, writeRetryMaxDelay, writeRetryLimit, writeTimeout};
    };
    h.account = [this] { return playFabID; };
    h.signedIn = [this] { return IsSignedIn(); };
    h.log = [this]() -> engine::Log& { return GetWorld().GetLog(); };
    return h;
}

// Writes title data, which belongs to the game and not to one player. The title cache stays as it
// was, so GetTitleData gives the old value until the next GetAllTitleData.
void PlayFabManager::SetData(const std::string& key, const std::string& json, Action onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "SetData")) return;
    GetWorld().GetLog().Info("PlayFab: Setting Data..");
    engine::Ref<PlayFabManager> self(this);
    Client().SetTitleData(key, json, [self, onComplete, onFail](const bk::Result<bk::Empty>& r) {
        if (!self) return;
        auto& log = self->GetWorld().GetLog();
        if (r) {
            Run(onComplete);
            log.Info("PlayFab: Set titleData successful");
        } else {
            Fail(onFail, r.Err().Report());
            log.Error("PlayFab: Got error setting titleData:");
            log.Error(r.Err().Report());
        }
    });
}

// ---------------------------------------------------------------- currencies and purchases

void PlayFabManager::AddCurrency(const std::string& currencyCode, int amount,
                                 ReplyAction<bk::CurrencyResult> onComplete, OnFail onFail,
                                 bool isShowProgressingDialog, const std::string&) {
    // The direction travels as a flag and the amount keeps the form the caller gave it, so adding
    // and subtracting share one path for logging, alerts and held pairs.
    ChangeCurrency(true, currencyCode, amount, std::move(onComplete), std::move(onFail), isShowProgressingDialog);
}

void PlayFabManager::SubtractCurrency(const std::string& currencyCode, int amount,
                                      ReplyAction<bk::CurrencyResult> onComplete, OnFail onFail,
                                      bool isShowProgressingDialog, const std::string&) {
    ChangeCurrency(false, currencyCode, amount, std::move(onComplete), std::move(onFail), isShowProgressingDialog);
}

void PlayFabManager::ChangeCurrency(bool add, const std::string& currencyCode, int amount,
                                    ReplyAction<bk::CurrencyResult> onComplete, OnFail onFail,
                                    bool isShowProgressingDialog) {
    // This check comes before the progress alert is opened. A dropped call runs neither callback,
    // so nothing would close an alert opened earlier.
    if (!SignedInFor(*this, "ChangeCurrency")) return;
    auto& log = GetWorld().GetLog();
    log.Info(add ? "PlayFab: Adding Currency.." : "PlayFab: Subtracting currency..");
    if (isShowProgressingDialog) {
        // The alert this call opened is the one it closes, after the caller has heard.
        auto progress = BackendAlerts::ShowProgressing();
        // The capture copies the caller's callback before the assignment replaces it, so the
        // wrapper calls the old one and not itself. Both callbacks are wrapped, so the alert
        // closes on success and on failure alike.
        onComplete = [onComplete, progress](const bk::CurrencyResult& reply) {
            if (onComplete) onComplete(reply);
            BackendAlerts::CloseProgressing(progress);
        };
        onFail = [onFail, progress](const std::string& reason) {
            Fail(onFail, reason);
            BackendAlerts::CloseProgressing(progress);
        };
    }
    engine::Ref<PlayFabManager> self(this);
    // Used for a direct call and for a held one. In a pair it waits in held.changed, and
    // EndOneWrite hands it either its own result or the error that failed the whole request.
    auto done = [self, add, onComplete, onFail](const bk::Result<bk::CurrencyResult>& r) {
        if (!self) return;
        auto& l = self->GetWorld().GetLog();
        if (!r) {
            l.Error(add ? "PlayFab: Error" : "PlayFab: Error: ");
            l.Error(r.Err().Report());
            Fail(onFail, r.Err().Report());
            return;
        }
        l.Info(add ? "PlayFab: Add currency success!.." : "PlayFab: Subtract currency success!");
        if (onComplete) onComplete(r.Value());
    };
    if (held.depth > 0) {
        // A held change carries its direction in the sign: subtracting 5 is stored as -5, adding 5
        // as 5. The callback is stored in the same step because results are matched by position.
        held.changes.push_back({currencyCode, add ? amount : -amount});
        held.changed.push_back(std::move(done));
        return;
    }
    if (add) Client().AddUserVirtualCurrency(currencyCode, amount, done);
    else Client().SubtractUserVirtualCurrency(currencyCode, amount, done);
}

void PlayFabManager::PurchaseItem(const std::string& itemID, const std::string& catalog, int price,
                                  const std::string& currencyCode, ReplyAction<bk::PurchaseResult> onComplete,
                                  OnFail onFail) {
    if (!SignedInFor(*this, "PurchaseItem")) return;
    GetWorld().GetLog().Info("PlayFab: Purchasing Item <" + itemID + ">..");
    engine::Ref<PlayFabManager> self(this);
    // The client takes the catalog before the item, the reverse of this method's own order. Both
    // are strings, so a swap would still compile.
    Client().PurchaseItem(catalog, itemID, price, currencyCode,
                          [self, onComplete, onFail](const bk::Result<bk::PurchaseResult>& r) {
                              if (!self) return;
                              auto& log = self->GetWorld().GetLog();
                              if (!r) {
                                  log.Error("PlayFab: Error");
                                  log.Error(r.Err().Report());
                                  Fail(onFail, r.Err().Report());
                                  return;
                              }
                              log.Info("PlayFab: Purchase item success!");
                              if (onComplete) onComplete(r.Value());
                          });
}

// Uses one callback for both outcomes and passes the whole result on, so the caller can tell one
// error code from another. The receipt itself is not written to the log here.
void PlayFabManager::RedeemStoreReceipt(const std::string& catalog, const std::string& receipt,
                                        ReplyAction<bk::Result<bk::ReceiptRedemption>> onReply) {
    if (!SignedInFor(*this, "RedeemStoreReceipt")) return;
    GetWorld().GetLog().Info("PlayFab: Redeeming store receipt..");
    engine::Ref<PlayFabManager> self(this);
    Client().RedeemStoreReceipt(catalog, receipt, [self, onReply](const bk::Result<bk::ReceiptRedemption>& r) {
        if (!self) return;
        if (!r) {
            auto& log = self->GetWorld().GetLog();
            log.Error("PlayFab: Error");
            log.Error(r.Err().Report());
        } else {
            self->GetWorld().GetLog().Info("PlayFab: Store receipt redeemed!");
        }
        if (onReply) onReply(r);
    });
}

// Asks the service on each call and caches nothing, so a caller that needs the inventory later has
// to keep it or ask again.
void PlayFabManager::GetCurrentInventory(ReplyAction<bk::Inventory> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetCurrentInventory")) return;
    GetWorld().GetLog().Info("PlayFab: Getting Current Inventory..");
    engine::Ref<PlayFabManager> self(this);
    Client().GetUserInventory([self, onComplete, onFail](const bk::Result<bk::Inventory>& r) {
        if (!self) return;
        if (!r) {
            auto& log = self->GetWorld().GetLog();
            log.Error("PlayFab: Got error retrieving player data:");
            log.Error(r.Err().Report());
            Fail(onFail, r.Err().Report());
            return;
        }
        if (onComplete) onComplete(r.Value());
    });
}

void PlayFabManager::GetCatalogItems(ReplyAction<std::vector<bk::CatalogItem>> onComplete, OnFail onFail,
                                     const std::string& catalogVersion) {
    if (!SignedInFor(*this, "GetCatalogItems")) return;
    engine::Ref<PlayFabManager> self(this);
    // An empty list is a success and reaches onComplete; only an error result goes to onFail.
    Client().GetCatalogItems(catalogVersion,
                             [self, onComplete, onFail](const bk::Result<std::vector<bk::CatalogItem>>& r) {
                                 if (!self) return;
                                 if (!r) Fail(onFail, r.Err().Report());
                                 else if (onComplete) onComplete(r.Value());
                             });
}

// ---------------------------------------------------------------- statistics and leaderboards

void PlayFabManager::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& listStatistics, Action onComplete,
                                            OnFail onFail) {
    if (!SignedInFor(*this, "UpdatePlayerStatistics")) return;
    GetWorld().GetLog().Info("UpdatePlayerStatistics");
    engine::Ref<PlayFabManager> self(this);
    // The whole list goes out in one request, so the updates share a single answer and the caller
    // cannot tell from it which entry was at fault.
    Client().UpdatePlayerStatistics(listStatistics, [self, onComplete, onFail](const bk::Result<bk::Empty>& r) {
        if (!self) return;
        auto& log = self->GetWorld().GetLog();
        if (r) {
            log.Info("UpdatePlayerStatistics Done!");
            Run(onComplete);
        } else {
            log.Error("UpdatePlayerStatistics Fail! - " + r.Err().message);
            Fail(onFail, r.Err().Report());
        }
    });
}

void PlayFabManager::GetPlayerStatistics(ReplyAction<std::vector<StatisticValue>> onComplete, OnFail onFail) {
    // Sent even while signed out; the service then refuses it.
    engine::Ref<PlayFabManager> self(this);
    // Without the signed-in check a signed-out caller hears the refusal through onFail, where the
    // checked calls would stay silent.
    Client().GetPlayerStatistics([self, onComplete, onFail](const bk::Result<std::vector<bk::StatisticValue>>& r) {
        if (!self) return;
        if (!r) Fail(onFail, r.Err().Report());
        else if (onComplete) onComplete(r.Value());
    });
}

void PlayFabManager::GetLeaderBoard(const std::string& statisticName, int startPosition, int maxRes,
                                    ReplyAction<std::vector<LeaderboardEntry>> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetLeaderBoard")) return;
    engine::Ref<PlayFabManager> self(this);
    // The start position and the entry limit are passed on as given; no range check is made here.
    Client().GetLeaderboard(statisticName, startPosition, maxRes,
                            [self, onComplete, onFail](const bk::Result<std::vector<bk::LeaderboardEntry>>& r) {
                                if (!self) return;
                                if (!r) Fail(onFail, r.Err().Report());
                                else if (onComplete) onComplete(r.Value());
                            });
}

void PlayFabManager::GetMyPositionInLeaderBoard(const std::string& statisticName,
                                                ReplyAction<LeaderboardEntry> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetMyPositionInLeaderBoard")) return;
    engine::Ref<PlayFabManager> self(this);
    // Asks for one entry around the player. The reply is still searched by id, against the account
    // signed in when it arrives.
    Client().GetLeaderboardAroundPlayer(
        statisticName, 1, [self, onComplete, onFail](const bk::Result<std::vector<bk::LeaderboardEntry>>& r) {
            if (!self) return;
            if (!r) {
                Fail(onFail, r.Err().Report());
                return;
            }
            // The caller needs the player's own entry; a reply without it is a failure, not a
            // read past the end.
            const auto& list = r.Value();
            auto mine = std::find_if(list.begin(), list.end(),
                                     [&](const bk::LeaderboardEntry& e) { return e.playFabId == self->playFabID; });
            if (mine == list.end()) {
                if (list.empty()) {
                    Fail(onFail, "the leaderboard has no entry around the player");
                    return;
                }
                mine = list.begin();
            }
            if (onComplete) onComplete(*mine);
        });
}

// ---------------------------------------------------------------- publisher data and clock

void PlayFabManager::SetUserPublisherData(const std::map<std::string, std::string>& dict, Action onComplete,
                                          OnFail onFail) {
    if (!SignedInFor(*this, "SetUserPublisherData")) return;
    // The service writes into the session's own player only; no target is sent.
    engine::Ref<PlayFabManager> self(this);
    // Goes to the client at once: unlike SetPlayerData, it neither passes through the write queue
    // nor joins a held pair.
    Client().UpdateUserPublisherData(bk::TextMap(dict.begin(), dict.end()),
                                     [self, onComplete, onFail](const bk::Result<bk::Empty>& r) {
                                         if (!self) return;
                                         auto& log = self->GetWorld().GetLog();
                                         if (r) {
                                             log.Info("Complete setting Regular User Publisher Data");
                                             Run(onComplete);
                                         } else {
                                             log.Error("Error setting Regular User Publisher Data");
                                             log.Error(r.Err().Report());
                                             Fail(onFail, r.Err().Report());
                                         }
                                     });
}

void PlayFabManager::GetUserPublisherData(const std::string& playerID,
                                          ReplyAction<std::map<std::string, std::string>> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetUserPublisherData")) return;
    // An empty playerID stands for the signed-in player. The id is settled before the request is
    // sent, so a later change of account does not redirect it.
    std::string id = playerID.empty() ? playFabID : playerID;
    engine::Ref<PlayFabManager> self(this);
    Client().GetUserPublisherData(id, [self, onComplete, onFail](const bk::Result<bk::TextMap>& r) {
        if (!self) return;
        if (!r) {
            auto& log = self->GetWorld().GetLog();
            log.Error("Got error getting Regular Publisher Data:");
            log.Error(r.Err().Report());
            Fail(onFail, r.Err().Report());
            return;
        }
        if (onComplete) onComplete(std::map<std::string, std::string>(r.Value().begin(), r.Value().end()));
    });
}

// Gives the service's time and not the device's, which the player can set. Nothing is cached, so
// each call costs a request.
void PlayFabManager::GetDateTime(ReplyAction<ServerDateTime> onComplete, OnFail onFail) {
    if (!SignedInFor(*this, "GetDateTime")) return;
    engine::Ref<PlayFabManager> self(this);
    Client().GetTime([self, onComplete, onFail](const bk::Result<bk::TimePoint>& r) {
        if (!self) return;
        if (!r) Fail(onFail, r.Err().Report());
        else if (onComplete) onComplete(r.Value());
    });
}

// Returns before the time is known. lastLoginTime keeps its earlier value until the reply arrives,
// and also when the request fails or no player is signed in.
void PlayFabManager::SetLastLoginTime() {
    engine::Ref<PlayFabManager> self(this);
    GetDateTime([self](const ServerDateTime& t) {
        if (self) self->lastLoginTime = t;
    });
}

}  // namespace game
