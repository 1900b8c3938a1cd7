/*
 * Keeps the player's mini-game record, with its spins, tickets, watched videos and wheel layout,
 * and draws new layouts from the loaded table. Spending the last free spin stores the time of its
 * return and starts a one-second countdown in CheckNewDay that gives it back; a later load
 * compares the stored time with the server's. Changes are made in dataOnServer and then written
 * whole by SaveDataOnServer. A draw reads baseData and the reward and item catalogues, so these
 * have to be loaded first.
 */
#include "game/liveops/MiniGameDataController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/backend/StatsDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Saturating.h"
#include "game/liveops/ServerDay.h"

namespace game::liveops {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
constexpr const char* kOwner = "MiniGameDataController";
// Redraws of a gold or gem quantity that equals the first one's before a differing quantity
// is taken directly (or, when the row has none, the equal one is kept).
constexpr int kRedraws = 16;

using RewardDetail = rewards::RewardDataController::RandomRewardData::RewardDetail;
}  // namespace

void MiniGameDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &MiniGameDataController::GetBaseDataOnServer,
                        &MiniGameDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void MiniGameDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &MiniGameDataController::baseData, {kOwner, KEYBASEDATAONSERVER}, std::move(onComplete),
                   std::move(onFail));
}

void MiniGameDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    RecordLoad how{kOwner, KEYDATAONSERVER};
    how.keepReadable = true;
    LoadPlayerRecord(
        *this, &MiniGameDataController::dataOnServer, how, std::move(onComplete),
        std::move(onFail),
        [](MiniGameDataController& me, Action done, OnFail fail) {
            auto& d = me.dataOnServer;
            std::optional<ServerDateTime> back;
            if (!d.LastDaySaved.empty()) {
                // LastDaySaved holds the moment the free spin comes back, as StartWaitFrom writes
                // it, not the day of a save. Unreadable text is logged and then treated like an
                // empty one.
                back = ParseServerTime(d.LastDaySaved);
                if (!back) L().Error(std::string(kOwner) + ": unreadable LastDaySaved \"" + d.LastDaySaved + "\"");
            }
            // A player who never used the free spin (or whose return time names no time) has it.
            if (!back) {
                d.WheelOfPownTimes = 1;
                me.SaveDataOnServer(std::move(done), std::move(fail));
                return;
            }
            auto now = ServerDay::Now();
            // Negative once the return time has passed. Without a server time the full wait is
            // assumed, so an unknown time does not bring the spin back early.
            me.secondsRemaining =
                now ? int(std::chrono::duration_cast<std::chrono::seconds>(*back - *now).count()) : me.secondsTime;
            me.RestartTimer();
            if (now && *back < *now) {
                // Set to 1 rather than raised, so several waits passed while away still give a
                // single spin.
                d.WheelOfPownTimes = 1;
                me.SaveDataOnServer(std::move(done), std::move(fail));
                return;
            }
            if (done) done();
        },
        [](MiniGameDataController& me, Action done, OnFail fail) {
            me.dataOnServer.WheelOfPownTimes = 1;
            me.SaveDataOnServer(std::move(done), std::move(fail));
        });
}

void MiniGameDataController::RestartTimer() {
    // Cancelled first, because two running timers would take two seconds off the wait every
    // second.
    CancelInvoke("CheckNewDay");
    InvokeRepeating("CheckNewDay", 1, 1);
}

void MiniGameDataController::StartWaitFrom(ServerDateTime from) {
    auto& d = dataOnServer;
    d.WheelOfPownTimes = 0;
    d.LastDaySaved = FormatServerTime(from + std::chrono::seconds(secondsTime));
    auto back = ParseServerTime(d.LastDaySaved);
    // Measured from the text just written, so the countdown agrees with the stored time whatever
    // the format drops. The caller does the saving.
    secondsRemaining = back ? int(std::chrono::duration_cast<std::chrono::seconds>(*back - from).count()) : secondsTime;
    RestartTimer();
    S().spinsListeners.Raise();
}

void MiniGameDataController::SaveDataOnServer(Action onComplete, OnFail onFail, bool dataNull) {
    // Without a record read first, the defaults in memory could replace the player's stored one.
    if (!RecordReadForSave(dataRead, kOwner, KEYDATAONSERVER, onFail)) return;
    // dataNull marks a save made because the last free spin was spent, so its wait has to start.
    // Other saves just write the record.
    if (!dataNull) {
        Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                                SaveFailed(KEYDATAONSERVER, std::move(onFail)));
        return;
    }
    // The wait starts now, from the last server time read, and is written at once: until the
    // fresh time answers (or if it never does) the timer must not give the spin back, and a
    // restart must not find it unspent.
    if (auto last = ServerDay::Now()) {
        StartWaitFrom(*last);
    } else {
        dataOnServer.WheelOfPownTimes = 0;
        secondsRemaining = secondsTime;
        RestartTimer();
        S().spinsListeners.Raise();
    }
    // Written without the caller's callbacks, which are kept for the save that follows the
    // server's answer and so are not run twice.
    SaveDataOnServer();
    engine::Ref<MiniGameDataController> self(this);
    StatsDataController::Instance()->GetDateTimeOnServer(
        [self, onComplete, onFail](ServerDateTime now) {
            if (!self) return;
            // A spin given back meanwhile stays given; the wait is only corrected.
            if (self->dataOnServer.WheelOfPownTimes <= 0) self->StartWaitFrom(now);
            // dataNull stays false here, so this save does not start yet another wait.
            self->SaveDataOnServer(onComplete, onFail);
        },
        [self, onComplete, onFail](const std::string& reason) {
            if (!self) return;
            L().Warning(std::string(kOwner) + ": the server time could not be read; the wait runs from the last one: " +
                        reason);
            self->SaveDataOnServer(onComplete, onFail);
        });
}

void MiniGameDataController::CheckNewDay() {
    auto& d = dataOnServer;
    if (d.WheelOfPownTimes > 0) return;
    --secondsRemaining;
    // The spin returns when the count falls below 0: from 2 the ticks leave 1, 0 and -1, and the
    // third one gives it back.
    if (secondsRemaining >= 0) return;
    d.WheelOfPownTimes = 1;
    S().spinsListeners.Raise();
    SaveDataOnServer([] {}, [](const std::string&) {});
}

void MiniGameDataController::AddTicket(int quantiy) {
    // A sum too large for the counter stops at its limit instead of wrapping round to a negative
    // one.
    dataOnServer.MiniGameTickets = SaturatingAdd(dataOnServer.MiniGameTickets, quantiy);
    SaveDataOnServer();
}

bool MiniGameDataController::ConsumeWheelOfPown(int quantity) {
    auto& d = dataOnServer;
    // Extra spins go first, which leaves the free spin and its wait untouched.
    if (d.ExtraSpins > 0) {
        d.ExtraSpins -= 1;  // one spin, whatever the quantity
        SaveDataOnServer();
        S().spinsListeners.Raise();
        return true;
    }
    if (d.WheelOfPownTimes <= 0) return false;
    // At least one is spent even for a quantity of 0 or less, and the count stops at 0: one spin
    // with a quantity of 3 leaves 0.
    d.WheelOfPownTimes = std::max(0, d.WheelOfPownTimes - std::max(1, quantity));
    // The last argument starts the wait when this was the last free spin.
    SaveDataOnServer(nullptr, nullptr, d.WheelOfPownTimes <= 0);
    return true;
}

void MiniGameDataController::NewVideoWatched() {
    auto& d = dataOnServer;
    d.VideoCounter = SaturatingAdd(d.VideoCounter, 1);
    // With a threshold of 3 the third video gives the spin and counting starts again from 0.
    if (d.VideoCounter >= baseData.videosForExtraSpin) {
        d.ExtraSpins = SaturatingAdd(d.ExtraSpins, 1);
        d.VideoCounter = 0;
    }
    S().spinsListeners.Raise();
    SaveDataOnServer();
}

// ---------------------------------------------------------------- the layout

std::vector<MiniGameDataController::RewardData> MiniGameDataController::GetLuckyWheelRewards(bool isSaveOnServer) {
    auto& random = engine::CurrentWorld().GetRandom();
    const auto& wheel = baseData.luckyWheelBaseData;
    // A negative slot count is taken as 0, which gives an empty layout.
    const int total = std::max(0, wheel.TotalSlots);
    // Range leaves out its upper end, so a size of 4 gives 0 to 3. An empty list has no index to
    // pick, so callers test for that first.
    auto pickIndex = [&](size_t size) { return size_t(random.Range(0, int(size))); };

    auto row = [&](auto matches, const char* what) -> const RewardDetail* {
        for (const auto& r : wheel.ListRewardDetail)
            if (matches(r.RewardID)) return &r;
        L().Error(std::string(kOwner) + ": the wheel table has no \"" + what + "\" row");
        return nullptr;
    };
    // A missing row, or one without quantities, gives 0; the reward still takes its slot.
    auto quantity = [&](const RewardDetail* r) {
        return r && !r->Quantity.empty() ? r->Quantity[pickIndex(r->Quantity.size())] : 0;
    };
    auto count = [&](const std::vector<int>& choices, int most) {
        int n = choices.empty() ? 0 : choices[pickIndex(choices.size())];
        // Limited to the room left: 8 gems drawn for 10 slots with 5 golds become 5, so the counts
        // cannot exceed the total.
        return std::clamp(n, 0, most);
    };

    std::vector<RewardData> drawn;
    auto* rewardsController = rewards::RewardDataController::Instance();
    // A gold or gem whose quantity differs from the first of its kind drawn so far.
    auto drawDistinct = [&](const std::string& id, const RewardDetail* r) {
        RewardData reward{id, quantity(r)};
        for (int tries = 0; tries < kRedraws && rewardsController->CheckRewardInListReward(drawn, reward, true);
             ++tries)
            reward.Quantity = quantity(r);
        if (r && rewardsController->CheckRewardInListReward(drawn, reward, true)) {
            // Reached when the redraws kept hitting the first quantity. From {100, 100, 200} with
            // 100 drawn, this leaves {200} to pick from; from {100} alone it leaves nothing and
            // 100 stays.
            std::vector<int> other;
            for (int q : r->Quantity)
                if (q != reward.Quantity) other.push_back(q);
            if (!other.empty()) reward.Quantity = other[pickIndex(other.size())];
        }
        drawn.push_back(reward);
    };

    const int goldCount = count(wheel.GoldSlots, total);
    const int gemCount = count(wheel.GemSlots, total - goldCount);
    const RewardDetail* gold = nullptr;
    bool goldLooked = false;
    auto goldRow = [&] {
        // Looked up at most once per layout, so a missing row is logged once however many golds
        // need it.
        if (!goldLooked) gold = row([](const std::string& id) { return id == "Gold"; }, "Gold");
        goldLooked = true;
        return gold;
    };
    for (int i = 0; i < goldCount; ++i) drawDistinct("Gold", goldRow());
    if (gemCount > 0) {
        const RewardDetail* gem = row([](const std::string& id) { return id == "Gem"; }, "Gem");
        for (int i = 0; i < gemCount; ++i) drawDistinct("Gem", gem);
    }

    const int rest = total - goldCount - gemCount;
    auto* items = economy::ItemDataController::Instance();
    // With 10 slots, 3 golds and 2 gems the rest is 5: a gift pack, an item, a buff and two more
    // golds.
    for (int k = 0; k < rest; ++k) {
        if (k == 0) {
            const auto& packs = rewardsController->baseData.giftPackRewards.listGiftPack;
            if (!packs.empty()) {
                const auto* r = row([](const std::string& id) { return id.find("GiftPack") != std::string::npos; },
                                    "GiftPack");
                // The ID comes from the catalogue, the quantity from the one table row for this
                // kind of prize. The item and the buff below work the same way.
                drawn.push_back({packs[pickIndex(packs.size())].GiftPackID, quantity(r)});
                continue;
            }
        } else if (k == 1) {
            // Energy is no wheel prize: only the other match items are drawn.
            std::vector<const std::string*> ids;
            for (const auto& item : items->baseData.listItem)
                if (item.ID.find("Energy") == std::string::npos) ids.push_back(&item.ID);
            if (!ids.empty()) {
                const auto* r = row([](const std::string& id) { return id == "Item"; }, "Item");
                drawn.push_back({*ids[pickIndex(ids.size())], quantity(r)});
                continue;
            }
        } else if (k == 2) {
            const auto& buffs = items->baseData.listBuffItem;
            if (!buffs.empty()) {
                const auto* r = row([](const std::string& id) { return id == "BuffItem"; }, "BuffItem");
                drawn.push_back({buffs[pickIndex(buffs.size())].ID, quantity(r)});
                continue;
            }
        }
        // Past the three prizes, and in place of one the catalogues cannot give: more gold.
        drawDistinct("Gold", goldRow());
    }

    // The golds drawn first go around the wheel two or three slots apart; one landing on a
    // taken slot moves on to the next free one.
    std::vector<std::optional<RewardData>> slots(static_cast<size_t>(total));
    if (total > 0) {
        int d = random.Range(0, total);
        // goldCount is at most the number of slots, so a free one is left for each gold and the
        // search for it ends.
        for (int i = 0; i < goldCount; ++i) {
            while (slots[size_t(d)]) d = (d + 1) % total;
            slots[size_t(d)] = drawn[size_t(i)];
            // Range(2, 4) gives 2 or 3. On 10 slots a gold on slot 8 and a step of 3 make 11,
            // which wraps to slot 1.
            d += random.Range(2, 4);
            while (d > total - 1) d -= total;
        }
    }
    // The first goldCount entries are placed already. Golds that filled in for other prizes come
    // later in the list and are mixed with the rest, so they can land beside another gold.
    std::vector<RewardData> others(drawn.begin() + goldCount, drawn.end());
    // Each place swaps with a random one from itself to the end, which shuffles evenly. Writing
    // the test as i + 1 avoids subtracting from the size of an empty list.
    for (size_t i = 0; i + 1 < others.size(); ++i)
        std::swap(others[i], others[i + size_t(random.Range(0, int(others.size() - i)))]);
    size_t next = 0;
    // Exactly as many rewards are left as slots are free, because the draws above add up to the
    // total.
    for (auto& slot : slots)
        if (!slot && next < others.size()) slot = others[next++];

    std::vector<RewardData> layout;
    layout.reserve(slots.size());
    for (auto& slot : slots) layout.push_back(slot ? *slot : RewardData{});
    if (isSaveOnServer) {
        // Stored with the record, so a restarted game shows the same wheel instead of drawing a
        // new one.
        dataOnServer.currentLuckyWheelRewards = layout;
        SaveDataOnServer();
    }
    return layout;
}

}  // namespace game::liveops
