/*
 * Loads the ranking rewards table and the player's claim record, reads leaderboard pages and the
 * player's own positions, and pays the daily rank reward. At login these steps run in a chain,
 * since deciding whether a reward can be claimed needs the brackets, the last claim day and the
 * own position together. Own positions are cached per board, and claiming works from that cache
 * without asking the board again. The TotalKills board goes with the PVP fields and the
 * TotalScores board with the Zombie fields throughout. Server replies arrive through callbacks,
 * which check a Ref before they touch the controller.
 */
#include "game/liveops/RankingDataController.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/ServerDay.h"

namespace game::liveops {

namespace {

PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
constexpr const char* kOwner = "RankingDataController";

// A published number: leading and trailing blanks allowed; anything else reads as 0.
int ReadInt(const std::map<std::string, std::string>& profile, const char* key) {
    auto it = profile.find(key);
    if (it == profile.end()) return 0;
    // A view is trimmed instead of the string, so the profile's text is neither copied nor
    // changed.
    std::string_view t = it->second;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the whole trimmed text: " 42 " gives 42 and "-3" gives -3, but "12abc",
    // an empty text and a value too large for int give 0.
    if (ec != std::errc() || end != t.data() + t.size()) return 0;
    return v;
}

// A published text, cut to `limit` bytes on a character boundary.
std::string ReadText(const std::map<std::string, std::string>& profile, const char* key, size_t limit) {
    auto it = profile.find(key);
    if (it == profile.end()) return {};
    std::string t = it->second;
    if (t.size() > limit) {
        // `t[cut]` is the first byte dropped. While it is a UTF-8 continuation byte the cut would
        // split a character, so it moves back. With a limit of 4, "aéé" (5 bytes) has a
        // continuation byte at index 4, so the cut moves to 3 and leaves "aé". The size test above
        // keeps the index inside the string.
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t.resize(cut);
    }
    return t;
}

// The country code names the flag sprite: only two letters pass.
std::string ReadCountry(const std::map<std::string, std::string>& profile) {
    // Three bytes are read although two are wanted: "USA" then stays three long and is refused,
    // while a limit of 2 would turn it into the acceptable "US".
    std::string c = ReadText(profile, "CountryCode", 2 + 1);
    auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    if (c.size() != 2 || !letter(c[0]) || !letter(c[1])) return {};
    return c;
}

}  // namespace

const char* RankingDataController::BoardName(RankingType type) {
    return type == RankingType::TotalScores ? "TotalScores" : "TotalKills";
}

// Both ends are included: {4, 10} holds 4 and 10 but not 11. Positions count from 1, as the rows
// store them. A bracket with fewer than two numbers holds nobody.
bool RankingDataController::Rewards::Holds(int position) const {
    return Positions.size() >= 2 && Positions[0] <= position && Positions[1] >= position;
}

// ---------------------------------------------------------------- loading and saving

void RankingDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    engine::Ref<RankingDataController> self(this);
    // The order matters: the position check at the end reads the brackets from the table and the
    // claim days from the record. A failed position read does not fail the login, because that
    // check continues in either case.
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            if (!self) return;
            L().Info("RankingData GetBaseDataOnServer!");
            self->GetDataOnServer(
                [self, onComplete] {
                    if (!self) return;
                    self->CheckCanGetRankingRewards([self, onComplete] {
                        if (!self) return;
                        // Called for its effect, not its result: it sets the claimed flags of both
                        // boards. The check before it reaches IsClaimedReward only for a positive
                        // value inside a bracket, so without this line the flags could stay unset.
                        self->IsClaimedReward(RankingType::TotalKills);
                        if (onComplete) onComplete();
                    });
                },
                onFail);
        },
        onFail);
}

void RankingDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &RankingDataController::baseData, {kOwner, KEYBASEDATAONSERVER, TableNeed::Required},
                   std::move(onComplete), std::move(onFail));
}

void RankingDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(*this, &RankingDataController::dataOnServer, {kOwner, KEYDATAONSERVER}, std::move(onComplete),
                     std::move(onFail), nullptr,
                     // A new player: the defaults are written before the login goes on.
                     [](RankingDataController& me, Action done, OnFail fail) {
                         me.SaveDataOnServer(std::move(done), std::move(fail));
                     });
}

void RankingDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Until the stored record has been read, nothing is sent, so a save cannot replace the
    // player's claim days with defaults.
    if (!RecordReadForSave(dataRead, kOwner, KEYDATAONSERVER, onFail)) return;
    L().Info("Saved Data");
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// ---------------------------------------------------------------- pages and rows

void RankingDataController::GetListPlayerRankingByPositions(RankingType rankingType, std::vector<int> positions,
                                                            std::function<void(const Rows&)> onComplete,
                                                            OnFail onFail) {
    // Only the first position is used, as a start counted from 0, and the page length is fixed by
    // kPageSize. {20, 39} starts at 20, an empty list at 0, and a negative start is raised to 0.
    const int start = positions.empty() ? 0 : std::max(0, positions[0]);
    const std::string board = BoardName(rankingType);
    engine::Ref<RankingDataController> self(this);
    Gateway().GetLeaderBoard(
        board, start, kPageSize,
        [self, onComplete](const std::vector<PlayFabManager::LeaderboardEntry>& entries) {
            if (!self) return;
            // An empty board must be answered here: with no profiles to request, the counter below
            // would never run and the caller would wait forever.
            if (entries.empty()) {
                if (onComplete) onComplete({});
                return;
            }
            // This page's own rows, in board order; the last profile to arrive completes it.
            struct Page {
                std::vector<PublisherData> rows;
                size_t arrived = 0;
            };
            // The page is shared by the profile callbacks and lives until the last of them is
            // gone. Its rows are sized before the first request, so each reply can write to its
            // own index whatever the order: replies for 2, 0, 1 still give rows 0, 1, 2.
            auto page = std::make_shared<Page>();
            page->rows.resize(entries.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                const auto& entry = entries[i];
                self->GetUserPublisherData(entry.playFabId, [page, i, entry, onComplete](const PublisherData& row) {
                    // The board's figures replace those of the profile, and board position 0
                    // becomes rank 1. Kills takes the board's value on both boards, so on
                    // TotalScores it carries the score.
                    PublisherData r = row;
                    r.RankPosition = entry.position + 1;
                    r.Kills = entry.statValue;
                    page->rows[i] = std::move(r);
                    if (++page->arrived == page->rows.size() && onComplete) onComplete(page->rows);
                });
            }
        },
        [board, onFail](const std::string& reason) {
            L().Error(std::string(kOwner) + ": the board \"" + board + "\" could not be read: " + reason);
            Fail(onFail, "the board \"" + board + "\" could not be read: " + reason);
        });
}

// There is no failure callback: an unreadable profile is answered with a made-up row. The page
// loader depends on this, since it counts one answer per entry before it completes.
void RankingDataController::GetUserPublisherData(const std::string& userID,
                                                 std::function<void(const PublisherData&)> onComplete) {
    engine::Ref<RankingDataController> self(this);
    Gateway().GetUserPublisherData(
        userID,
        [self, userID, onComplete](const std::map<std::string, std::string>& profile) {
            if (!self) return;
            PublisherData row = self->RowFromProfile(userID, profile);
            if (onComplete) onComplete(row);
        },
        [self, userID, onComplete](const std::string& reason) {
            if (!self) return;
            // The row still stands on its page, with its real position and value.
            L().Warning(std::string(kOwner) + ": the profile of " + userID + " could not be read: " + reason);
            PublisherData row = self->MadeUpRow(userID);
            if (onComplete) onComplete(row);
        });
}

RankingDataController::PublisherData RankingDataController::RowFromProfile(
    const std::string& userID, const std::map<std::string, std::string>& profile) {
    // A player who has published nothing gets a made-up row. If only some keys are missing, the
    // row is kept, with 0 for missing numbers and empty text for missing names or countries.
    if (profile.empty()) return MadeUpRow(userID);
    PublisherData row;
    row.PlayerID = userID;
    row.DisplayName = ReadText(profile, "DisplayName", kMaxNameBytes);
    row.CountryCode = ReadCountry(profile);
    row.Level = ReadInt(profile, "Level");
    row.AchievementRank = ReadInt(profile, "AchievementRank");
    row.Kills = ReadInt(profile, "Kills");
    row.Dead = ReadInt(profile, "Dead");
    row.Wins = ReadInt(profile, "Wins");
    row.Losses = ReadInt(profile, "Losses");
    row.Scores = ReadInt(profile, "Scores");
    return row;
}

// Fills in a name, country, level and achievement rank, and leaves the other counts at the row's
// defaults. The picks are random on each call, so the same player can look different the next time
// the page is loaded.
RankingDataController::PublisherData RankingDataController::MadeUpRow(const std::string& userID) {
    auto& random = engine::CurrentWorld().GetRandom();
    PublisherData row;
    row.PlayerID = userID;
    const auto& list = character::CharacterDataController::Instance()->NameList();
    row.DisplayName = list.empty() ? "Player" : list[size_t(random.Range(0, int(list.size())))];
    auto* geo = GeoDataController::Instance();
    // The country list is requested only when it is still empty. If it is empty even after that,
    // the fallback code is used, so the random pick never indexes an empty list.
    if (geo->countries.ListCountry.empty()) geo->GetCountries();
    const auto& countries = geo->countries.ListCountry;
    row.CountryCode = countries.empty() ? GeoDataController::kFallbackCountryCode
                                        : countries[size_t(random.Range(0, int(countries.size())))].Code;
    row.Level = random.Range(5, 15);
    row.AchievementRank = random.Range(1, 5);
    return row;
}

// ---------------------------------------------------------------- own rows and the rank reward

void RankingDataController::GetMyRanking(RankingType rankingType,
                                         std::function<void(const PublisherData&)> onComplete, OnFail onFail) {
    engine::Ref<RankingDataController> self(this);
    const std::string board = BoardName(rankingType);
    Gateway().GetMyPositionInLeaderBoard(
        board,
        [self, rankingType, onComplete](const PlayFabManager::LeaderboardEntry& entry) {
            if (!self) return;
            L().Info("GetMyRanking Finish");
            // Only the position and Kills come from the board. The rest is taken from the
            // character and stats already in memory, so no profile request is needed for the own
            // row.
            const auto& character = character::CharacterDataController::Instance()->currentCharacterData;
            const auto& stats = StatsDataController::Instance()->dataOnServer;
            PublisherData row;
            row.PlayerID = Gateway().playFabID;
            row.RankPosition = entry.position + 1;
            row.DisplayName = character.Name;
            row.CountryCode = character.CountryCode;
            row.Level = character.Level;
            row.AchievementRank = character.AchievementRank;
            row.Kills = entry.statValue;
            row.Dead = stats.TotalDead;
            row.Wins = stats.TotalWins;
            row.Losses = stats.TotalLosses;
            row.Scores = stats.TotalScores;
            (rankingType == RankingType::TotalScores ? self->myRankingDataZombie : self->myRankingDataPVP) = row;
            if (onComplete) onComplete(row);
        },
        [board, onFail](const std::string& reason) {
            L().Warning(std::string(kOwner) + ": the own position on \"" + board + "\" could not be read: " + reason);
            Fail(onFail, "the own position on \"" + board + "\" could not be read: " + reason);
        });
}

// Refreshes the claimed flags of both boards whichever type is asked for, then returns the one
// requested. The result depends on the server's day, so it is worked out again at each call.
bool RankingDataController::IsClaimedReward(RankingType rankingType) {
    auto now = ServerDay::Now();
    auto claimed = [&](const std::string& day) {
        // No stored day means nothing was claimed. An unknown server time also gives false, so
        // false alone does not permit a payout, and ClaimReward tests the time itself.
        if (day.empty() || !now) return false;
        if (!ServerDay::Parse(day)) {
            L().Error(std::string(kOwner) + ": unreadable claim day \"" + day + "\"");
            return false;
        }
        return ServerDay::IsToday(day, *now);
    };
    isClaimedRewardsPVP = claimed(dataOnServer.DayClaimedRewardPVP);
    isClaimedRewardsZombie = claimed(dataOnServer.DayClaimedRewardZombie);
    switch (rankingType) {
        case RankingType::TotalKills: return isClaimedRewardsPVP;
        case RankingType::TotalScores: return isClaimedRewardsZombie;
    }
    return false;
}

// For TotalScores this is the player's own stats total, which GetMyRanking puts into Scores. For
// TotalKills it is the value the board returned.
int RankingDataController::MyValue(RankingType rankingType, const PublisherData& row) {
    return rankingType == RankingType::TotalScores ? row.Scores : row.Kills;
}

const RankingDataController::PublisherData& RankingDataController::MyRanking(RankingType rankingType) const {
    return rankingType == RankingType::TotalScores ? myRankingDataZombie : myRankingDataPVP;
}

void RankingDataController::DecideCanClaim(RankingType rankingType) {
    const bool zombie = rankingType == RankingType::TotalScores;
    bool& flag = zombie ? isCanGetRankingRewardsZombie : isCanGetRankingRewardsPVP;
    const PublisherData& row = MyRanking(rankingType);
    // A rank without a positive value earns nothing, even when its position falls in a bracket.
    // With 12 kills at position 3, a bracket {1, 5} and no claim today, the flag becomes true.
    if (MyValue(rankingType, row) <= 0) {
        flag = false;
        return;
    }
    // Every bracket holding the position decides, to the same value; none: the flag stays.
    for (const Rewards& bracket : zombie ? baseData.ListRewardZombie : baseData.ListRewardPVP)
        if (bracket.Holds(row.RankPosition)) flag = !IsClaimedReward(rankingType);
}

// The OnFail parameter is unnamed and never called, since a failed read only turns that board's
// flag off.
void RankingDataController::CheckCanGetRankingRewards(Action onComplete, OnFail) {
    engine::Ref<RankingDataController> self(this);
    // A position that cannot be read cannot be claimed; the check goes on.
    auto after = [self](RankingType type, Action next) {
        // Makes the success and failure callbacks for one board. Both end in `next`, so the chain
        // goes on whichever of them is called.
        return std::make_pair(
            [self, type, next](const PublisherData&) {
                if (!self) return;
                self->DecideCanClaim(type);
                next();
            },
            [self, type, next](const std::string&) {
                if (!self) return;
                (type == RankingType::TotalScores ? self->isCanGetRankingRewardsZombie
                                                  : self->isCanGetRankingRewardsPVP) = false;
                next();
            });
    };
    // The steps are built in reverse because the kills step captures the scores step. They run one
    // after the other, kills first, and `onComplete` follows the second answer.
    auto zombieThen = after(RankingType::TotalScores, [onComplete] {
        if (onComplete) onComplete();
    });
    auto pvpThen = after(RankingType::TotalKills, [self, zombieThen] {
        if (self) self->GetMyRanking(RankingType::TotalScores, zombieThen.first, zombieThen.second);
    });
    GetMyRanking(RankingType::TotalKills, pvpThen.first, pvpThen.second);
}

// When brackets overlap, the last match wins: for position 7, {1, 10} followed by {5, 20} gives
// the second. The pointer leads into `baseData` and must not be kept past a reload of the table.
// Null means no bracket holds the position.
const RankingDataController::Rewards* RankingDataController::GetRewardOfMyPosition(RankingType rankingType) const {
    const bool zombie = rankingType == RankingType::TotalScores;
    const int position = MyRanking(rankingType).RankPosition;
    const Rewards* found = nullptr;
    for (const Rewards& bracket : zombie ? baseData.ListRewardZombie : baseData.ListRewardPVP)
        if (bracket.Holds(position)) found = &bracket;
    return found;
}

// Tests the conditions afresh instead of relying on the can-claim flags. False means nothing was
// changed or paid. The position is the cached one, so GetMyRanking must have succeeded for this
// board beforehand.
bool RankingDataController::ClaimReward(RankingType rankingType) {
    auto now = ServerDay::Now();
    if (!dataRead || !now) return false;
    if (IsClaimedReward(rankingType)) return false;
    if (MyValue(rankingType, MyRanking(rankingType)) <= 0) return false;
    const Rewards* bracket = GetRewardOfMyPosition(rankingType);
    if (!bracket) return false;
    // A copy, because the list is moved into GotRewards below and the table must keep its own
    // rewards for later claims.
    std::vector<RewardData> rewards = bracket->ListReward;
    const std::string day = ServerDay::Stamp(*now);
    // The day's mark and the payout go as one request, so a mark that is not stored pays nothing.
    PlayFabManager::OneWrite together;
    // Refused: the day's mark is put back, so a later save cannot store it without the payout.
    engine::Ref<RankingDataController> self(this);
    // `before` copies the record at this point, while it is still unmarked. Registering this after
    // the mark is set would make a refusal restore the marked record.
    together.IfRefused([self, rankingType, before = dataOnServer] {
        auto* me = self.Get();
        if (!me) return;
        me->dataOnServer = before;
        if (rankingType == RankingType::TotalScores) {
            // The claim had passed its checks, so the state to return to is claimable and
            // unclaimed, and the player can try again.
            me->isCanGetRankingRewardsZombie = true;
            me->isClaimedRewardsZombie = false;
        } else {
            me->isCanGetRankingRewardsPVP = true;
            me->isClaimedRewardsPVP = false;
        }
        me->SaveDataOnServer();
    });
    // The mark is set in memory without waiting for the server, so a second call on the same day
    // stops at IsClaimedReward and cannot pay twice.
    if (rankingType == RankingType::TotalScores) {
        dataOnServer.DayClaimedRewardZombie = day;
        isCanGetRankingRewardsZombie = false;
        isClaimedRewardsZombie = true;
    } else {
        dataOnServer.DayClaimedRewardPVP = day;
        isCanGetRankingRewardsPVP = false;
        isClaimedRewardsPVP = true;
    }
    // The save and the payout must both be issued while `together` is in scope, and the save must
    // come after the mark, because it serializes the record as it is now.
    SaveDataOnServer();
    rewards::RewardDataController::Instance()->GotRewards(std::move(rewards), true);
    // True means the claim was accepted and issued here; a later refusal is handled by the
    // callback above, not by this result.
    return true;
}

}  // namespace game::liveops
