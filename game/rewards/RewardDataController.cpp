/*
 * Draws rewards from weighted tables, grants them, and leads the player through the dialogs that
 * follow. A draw goes through GetRandomRewards, Draw and Resolve, which may come back to
 * GetRandomRewards for a box inside a table. A grant goes through Apply, which routes each reward
 * by its identifier to the currencies, the items or an installed owner hook, and then through Show
 * and Continue, which step through level-ups and gift packs until none is left. Unopened packs are
 * also kept in the player's record, so they can be taken up again. The tables must be loaded and
 * the hooks installed before rewards are drawn or granted.
 */
#include "engine/Engine.h"
#include "game/rewards/RewardDataController.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/OpenGiftPackDialog.h"

namespace game::rewards {

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
// A case-sensitive substring test. Since "GunFragsBox" also holds "GunFrags" and "Gun", callers
// must test the longer names first.
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Tables that name boxes or chests inside boxes or chests stop here instead of recursing on.
constexpr int kMaxDrawDepth = 4;

RewardDataController::Owners& Installed() { return RewardDataController::S().owners; }

// The hook `hook` of the owners, or an error line naming what could not be granted.
template <class Hook>
const Hook* OwnerHook(const Hook& hook, const std::string& what) {
    // Points at the installed hook itself, not a copy, so the result is for immediate use.
    if (hook) return &hook;
    L().Error("RewardDataController: nothing installed to handle " + what);
    return nullptr;
}

int StoredLevel() {
    const auto* level = OwnerHook(Installed().storedLevel, "the character's level");
    // Without the hook the level is 0 both before and after a grant, so no level-up is shown.
    return level ? (*level)() : 0;
}

}  // namespace

// The state of one chain of dialogs after a grant. The close callbacks and timers share ownership
// of it, while the controller keeps only weak references, so a chain that nothing can continue
// disappears by itself.
struct RewardDataController::FollowUps {
    int levelBefore = 0;
    std::deque<std::string> packs;
    Action onAllShown;
    bool finished = false;
};

// ---- loading ----

RewardDataController::BaseData RewardDataController::BaseFromJson(const std::string& text) {
    return ReadRecord<BaseData>(text);
}

void RewardDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &RewardDataController::GetBaseDataOnServer,
                        &RewardDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void RewardDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &RewardDataController::baseData,
                   {"RewardDataController", KEYBASEDATAONSERVER, TableNeed::Required}, std::move(onComplete),
                   std::move(onFail), BaseFromJson);
}

void RewardDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(*this, &RewardDataController::dataOnServer, {"RewardDataController", KEYDATAONSERVER},
                     std::move(onComplete), std::move(onFail), nullptr,
                     [](RewardDataController& me, Action done, OnFail fail) { me.SaveDataOnServer(done, fail); });
}

void RewardDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Stops here when the record may not be saved, so nothing is written; onFail goes along for
    // that case.
    if (!RecordReadForSave(dataRead, "RewardDataController", KEYDATAONSERVER, onFail)) return;
    L().Info("Saved Data");
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// ---- the draw ----

RewardDataController::RewardList RewardDataController::GetRandomRewards(const RandomRewardData& randomRewardData,
                                                                       int numberOfReward) {
    // Nested boxes come back here through Resolve and DrawFragsBox. Depths 0 to 3 may draw; a
    // fifth nested call gets an empty list, which DrawFragsBox turns into no reward.
    if (drawDepth >= kMaxDrawDepth) {
        L().Error("RewardDataController: a reward table names itself through its boxes or chests");
        return {};
    }
    // Raised only around Draw, so separate draws made one after another each start from the same
    // depth.
    ++drawDepth;
    RewardList out = Draw(randomRewardData, numberOfReward);
    --drawDepth;
    return out;
}

RewardDataController::RewardList RewardDataController::Draw(const RandomRewardData& table, int n) {
    engine::Random& random = engine::CurrentWorld().GetRandom();
    const auto& rows = table.ListRewardDetail;
    // A count of 0 asks the table itself: one entry of NumberOfRewards is picked at random, and
    // repeated entries make a count more likely.
    if (n == 0) {
        if (table.NumberOfRewards.empty()) {
            L().Error("RewardDataController: a reward table without NumberOfRewards");
            return {};
        }
        n = table.NumberOfRewards[size_t(random.Range(0, int(table.NumberOfRewards.size())))];
    }
    RewardList result;
    // A negative count, or a 0 picked from the table, yields an empty list without an error.
    if (n <= 0) return result;
    if (rows.empty()) {
        L().Error("RewardDataController: a reward table without rows");
        return result;
    }
    for (int i = 0; i < n; ++i) {
        // r is a whole number from 0 to 100, as the upper bound of Range is exclusive; the index
        // picks here rely on that too.
        const float r = float(random.Range(0, 101));
        const RandomRewardData::RewardDetail* row = nullptr;
        float s = 0;
        // Each row owns the span from the sum of the rates before it up to, but not including,
        // that sum plus its own. With rates 30, 50 and 20, r = 29 takes the first row, r = 30 the
        // second and r = 80 the third.
        for (const auto& d : rows) {
            if (s <= r && r < s + d.RatePick) {
                row = &d;
                break;
            }
            s += d.RatePick;
        }
        // When r lies beyond the summed rates, or the row hit has no identifier, any row is picked
        // with equal chance. With rates summing to 100 this happens for r = 100; with a sum of 60,
        // for 60 to 100.
        if (!row || row->RewardID.empty()) row = &rows[size_t(random.Range(0, int(rows.size())))];
        if (row->Quantity.empty()) {
            L().Error("RewardDataController: the reward row " + row->RewardID + " has no quantities");
            continue;
        }
        const int q = row->Quantity[size_t(random.Range(0, int(row->Quantity.size())))];
        // A row that resolves to nothing is dropped, not drawn again, so the result can be shorter
        // than n. The same row may also come up more than once, and its rewards are not merged.
        if (auto reward = Resolve(row->RewardID, q)) result.push_back(std::move(*reward));
    }
    return result;
}

// Turns a drawn identifier into something that can be granted. A generic name stands for a random
// pick, while one with an underscore already names its item and is kept.
std::optional<RewardDataController::RewardData> RewardDataController::Resolve(const std::string& id, int q) {
    engine::Random& random = engine::CurrentWorld().GetRandom();
    auto* items = economy::ItemDataController::Instance();
    // Tested before "Item", which every such identifier also contains.
    if (Has(id, "BuffItem")) {
        if (Has(id, "_")) return RewardData{id, q};
        const auto& buffs = items->baseData.listBuffItem;
        if (buffs.empty()) {
            L().Error("RewardDataController: no buff item to draw for " + id);
            return std::nullopt;
        }
        return RewardData{buffs[size_t(random.Range(0, int(buffs.size())))].ID, q};
    }
    if (Has(id, "Item")) {
        if (Has(id, "_")) return RewardData{id, q};
        const auto& list = items->baseData.listItem;
        // The loop below ends only if the list holds an entry without "Energy", so this check must
        // come first; it also catches an empty list.
        if (std::none_of(list.begin(), list.end(), [](const auto& e) { return !Has(e.ID, "Energy"); })) {
            L().Error("RewardDataController: no match item to draw for " + id);
            return std::nullopt;
        }
        // Picks again until the entry is not an energy one, which leaves the other entries equally
        // likely.
        for (;;) {
            const auto& e = list[size_t(random.Range(0, int(list.size())))];
            if (!Has(e.ID, "Energy")) return RewardData{e.ID, q};
        }
    }
    // The box is opened during the draw, so the list shows its contents; both identifier and
    // quantity come from the box's own table, not from q.
    if (Has(id, "GunFragsBox") || Has(id, "SecondWeaponFragsBox")) {
        auto frags = DrawFragsBox(id);
        if (!frags) return std::nullopt;
        return frags;
    }
    if (Has(id, "GemstoneChest")) {
        const auto* open = OwnerHook(Installed().gemstonesFromChest, id);
        auto list = open ? (*open)(id) : RewardList{};
        if (list.empty()) return std::nullopt;
        L().Info("Random GemstoneChest : " + list.front().RewardID + "-" + std::to_string(list.front().Quantity));
        return list.front();
    }
    // Everything else passes through unchanged. A gift pack therefore stays closed here and is
    // queued by ApplyOne.
    return RewardData{id, q};
}

std::optional<RewardDataController::RewardData> RewardDataController::DrawFragsBox(const std::string& id) {
    const RandomRewardData* table = nullptr;
    if (Has(id, "GunFragsBox")) {
        if (const auto* box = OwnerHook(Installed().gunFragsBox, id)) table = (*box)(id);
    } else if (const auto* box = OwnerHook(Installed().secondWeaponFragsBox, id)) {
        table = (*box)(id);
    }
    if (!table) {
        L().Error("RewardDataController: no frag box " + id);
        return std::nullopt;
    }
    RandomRewardData copy = *table;  // the draw may rebuild the box list
    // The count 0 lets the box's own table decide how many rewards to draw, though only the first
    // one is used.
    auto list = GetRandomRewards(copy, 0);
    if (list.empty()) {
        L().Error("RewardDataController: the frag box " + id + " yields nothing");
        return std::nullopt;
    }
    return list.front();
}

RewardDataController::RewardList RewardDataController::GetGiftPackRewards(const std::string& giftPackID) {
    const auto* pack = GetGiftPackData(giftPackID);
    if (!pack) {
        L().Error("RewardDataController: no gift pack " + giftPackID);
        return {};
    }
    // Only the reward table part of the pack is needed for the draw.
    RandomRewardData table = *pack;
    return GetRandomRewards(table, 0);
}

const RewardDataController::GiftPackRewards::GiftPackData* RewardDataController::GetGiftPackData(
    const std::string& giftPackID) const {
    // The result points into baseData, so it must not be kept across a reload of the table. If an
    // identifier occurs twice, the first entry wins.
    for (const auto& p : baseData.giftPackRewards.listGiftPack)
        if (p.GiftPackID == giftPackID) return &p;
    return nullptr;
}

bool RewardDataController::CheckRewardInListReward(const RewardList& listReward, const RewardData& rewardData,
                                                   bool checkQuantity) {
    // Only the first entry with the identifier is compared. In a list of Gold 100 and Gold 200,
    // Gold 100 matches with checkQuantity and Gold 200 does not.
    auto it = std::find_if(listReward.begin(), listReward.end(),
                           [&](const RewardData& r) { return r.RewardID == rewardData.RewardID; });
    if (it == listReward.end()) return false;
    if (!checkQuantity) return true;
    L().Info("Exist gold quantity");
    return it->Quantity == rewardData.Quantity;
}

// ---- granting ----

void RewardDataController::ApplyOne(RewardData& reward, std::vector<std::string>& giftPacks) {
    // Copied because reward is overwritten below when a box or chest is opened.
    const std::string id = reward.RewardID;
    const int q = reward.Quantity;
    if (id.empty()) return;
    auto* currency = economy::CurrencyController::Instance();
    // Gold and Gem must match exactly; the rest match by substring, so the order of the branches
    // matters. Were "Gun" tested before "GunFragsBox", a frag box would be handled as a gun to
    // unlock.
    if (id == "Gold") {
        currency->Gold(currency->Gold() + q);
    } else if (id == "Gem") {
        currency->Gem(currency->Gem() + q);
    } else if (Has(id, "BuffItem")) {
        economy::ItemDataController::Instance()->AddBuffItem(id, q, true);
    } else if (Has(id, "Item")) {
        economy::ItemDataController::Instance()->AddItem(id, q, true);
    } else if (Has(id, "Ticket")) {
        if (const auto* add = OwnerHook(Installed().addTicket, id)) (*add)(q);
    } else if (Has(id, "EXP")) {
        if (const auto* got = OwnerHook(Installed().gotEXP, id)) (*got)(q);
    } else if (Has(id, "GiftPack")) {
        // Packs are collected for the caller, not opened here. A quantity of 3 adds three entries,
        // each with its own dialog; 0 or less still adds one.
        for (int i = 0; i < std::max(q, 1); ++i) giftPacks.push_back(id);
    } else if (Has(id, "CharacterSkin")) {
        if (const auto* unlock = OwnerHook(Installed().unlockCharacterSkin, id)) (*unlock)(id);
    } else if (Has(id, "GunFragsBox") || Has(id, "SecondWeaponFragsBox")) {
        auto frags = DrawFragsBox(id);
        if (!frags) return;
        // The caller's entry is replaced by what the box gave, so the congratulation shows that
        // instead of the box. The second call grants it by its own identifier.
        reward = *frags;
        ApplyOne(reward, giftPacks);
    } else if (Has(id, "GunFrags") || Has(id, "SecondWeaponFrags")) {
        const auto* weaponOf = OwnerHook(Installed().weaponOfFrags, id);
        const std::string weapon = weaponOf ? (*weaponOf)(id) : std::string();
        if (weapon.empty()) {
            L().Error("RewardDataController: frags of no weapon: " + id);
            return;
        }
        // Frags are added to the weapon they belong to, not under their own identifier; the name
        // decides between guns and second weapons.
        const auto* add = OwnerHook(Has(id, "GunFrags") ? Installed().addGunFrags : Installed().addSecondWeaponFrags, id);
        if (add) (*add)(weapon, q);
    } else if (Has(id, "Gun")) {
        if (const auto* unlock = OwnerHook(Installed().unlockGun, id)) (*unlock)(id);
    } else if (Has(id, "Axe") || Has(id, "Sword")) {
        if (const auto* unlock = OwnerHook(Installed().unlockSecondWeapon, id)) (*unlock)(id);
    } else if (Has(id, "GemstoneChest")) {
        // A fixed list may name a chest: it is opened here, as frag boxes are.
        const auto* open = OwnerHook(Installed().gemstonesFromChest, id);
        auto list = open ? (*open)(id) : RewardList{};
        if (list.empty()) return;
        reward = list.front();
        ApplyOne(reward, giftPacks);
    } else if (Has(id, "Gemstone")) {
        if (const auto* add = OwnerHook(Installed().addGemstone, id)) (*add)(id, std::max(q, 1));
    }
}

RewardDataController::Applied RewardDataController::Apply(RewardList& rewards) {
    Applied a;
    // Read before anything is granted, because EXP among the rewards may raise the level; Continue
    // compares against this value.
    a.levelBefore = StoredLevel();
    for (auto& r : rewards) ApplyOne(r, a.giftPacks);
    // Packs go into the player's record before any dialog opens, and leave it only when opened, so
    // an interrupted chain can be resumed by OpenPendingGiftPacks.
    RememberGiftPacks(a.giftPacks);
    return a;
}

void RewardDataController::RememberGiftPacks(const std::vector<std::string>& packs) {
    if (packs.empty()) return;
    auto& list = dataOnServer.listGiftPackUnopened;
    list.insert(list.end(), packs.begin(), packs.end());
    SaveDataOnServer();
}

void RewardDataController::ForgetGiftPack(const std::string& pack) {
    auto& list = dataOnServer.listGiftPackUnopened;
    auto it = std::find(list.begin(), list.end(), pack);
    if (it == list.end()) return;
    // Removes a single entry, as the list may hold the same pack several times: A, A, B becomes A,
    // B after one A is opened.
    list.erase(it);
    SaveDataOnServer();
}

CongratulationDialog* RewardDataController::GotRewards(RewardList&& rewards, bool isShowCongratulationDialog,
                                                       Action onAllShown) {
    // Gives the temporary a name so that the overload below can rewrite its boxes; the caller does
    // not see those changes.
    RewardList list = std::move(rewards);
    return GotRewards(list, isShowCongratulationDialog, std::move(onAllShown));
}

CongratulationDialog* RewardDataController::GotRewards(RewardList& rewards, bool isShowCongratulationDialog,
                                                       Action onAllShown) {
    // The caller's list is changed in place: boxes and chests in it become their contents.
    Applied a = Apply(rewards);
    auto f = std::make_shared<FollowUps>();
    f->levelBefore = a.levelBefore;
    f->packs.assign(a.giftPacks.begin(), a.giftPacks.end());
    f->onAllShown = std::move(onAllShown);
    return Show(rewards, isShowCongratulationDialog, std::move(f));
}

std::function<void(Action)> RewardDataController::GotRewardsShownLater(RewardList rewards) {
    // The grant happens now, and only the dialogs wait for the returned function. The list is
    // captured after Apply, so it already holds what the boxes gave.
    Applied a = Apply(rewards);
    auto f = std::make_shared<FollowUps>();
    f->levelBefore = a.levelBefore;
    f->packs.assign(a.giftPacks.begin(), a.giftPacks.end());
    return [f, rewards](Action onAllShown) mutable {
        auto* me = RewardDataController::Instance();
        // Once the chain has run to its end, calling the function again does nothing.
        if (!me || f->finished) return;
        f->onAllShown = std::move(onAllShown);
        me->Show(rewards, true, f);
    };
}

std::shared_ptr<RewardDataController::FollowUps> RewardDataController::Track(std::shared_ptr<FollowUps> f) {
    followUps.push_back(f);
    return f;
}

int RewardDataController::RunningFollowUps() {
    // A chain lives in the close actions of its dialogs and in its timer; once those are gone
    // (closed, or destroyed with their scene) nothing can carry it on.
    std::erase_if(followUps, [](const std::weak_ptr<FollowUps>& w) {
        auto f = w.lock();
        return !f || f->finished;
    });
    return int(followUps.size());
}

CongratulationDialog* RewardDataController::Show(RewardList& rewards, bool isShowCongratulationDialog,
                                                 std::shared_ptr<FollowUps> f) {
    // A grant made through GotRewardsShownLater is counted as running only from here on, not while
    // it waits to be shown.
    Track(f);
    if (isShowCongratulationDialog)
        return CongratulationDialog::ShowNew(CongratulationDialog::TypeFor(rewards), rewards, [f] {
            if (auto* me = RewardDataController::Instance()) me->Continue(f);
        });
    // With no level gained and no pack queued there is nothing to wait for, so the chain ends at
    // once and onAllShown runs before this returns.
    if (StoredLevel() <= f->levelBefore && f->packs.empty()) {
        Continue(f);
        return nullptr;
    }
    // Real time, on this controller that outlives scene loads: a paused match or a scene change
    // does not drop the level-up or the packs.
    engine::Ref<RewardDataController> self(this);
    Extension::WaitAndDo(
        2,
        [self, f] {
            if (auto* me = self.Get()) me->Continue(f);
        },
        this, true);
    return nullptr;
}

// Takes one step of the chain per call: a level-up first, then one pack, then the end. Each dialog
// calls back here when it closes, so only one step is on screen at a time.
void RewardDataController::Continue(const std::shared_ptr<FollowUps>& f) {
    const int level = StoredLevel();
    if (level > f->levelBefore) {
        // Raised to the present level, so the same gain is not shown again on the next call. Going
        // from level 3 to 5 in one grant gives one dialog, not two.
        f->levelBefore = level;
        CongratulationDialog::ShowNew(CongratulationDialog::Type::LevelUp, {}, [f] {
            if (auto* me = RewardDataController::Instance()) me->Continue(f);
        });
        return;
    }
    if (!f->packs.empty()) {
        std::string pack = f->packs.front();
        f->packs.pop_front();
        OpenGiftPack(pack, f);
        return;
    }
    // Set before the callback runs, so that a callback which calls OpenPendingGiftPacks does not
    // find this chain still running.
    f->finished = true;
    if (f->onAllShown) {
        // Moved out and cleared first, so the callback runs once and the chain no longer holds on
        // to what it captured.
        auto done = std::move(f->onAllShown);
        f->onAllShown = nullptr;
        done();
    }
}

void RewardDataController::OpenGiftPack(const std::string& pack, const std::shared_ptr<FollowUps>& f) {
    // Shared by both ways of opening: the dialog calls it after its animation, and the last line
    // calls it directly when no dialog could be made.
    auto opened = [pack, f](RewardList drawn) {
        auto* me = RewardDataController::Instance();
        me->ForgetGiftPack(pack);
        Applied a = me->Apply(drawn);
        // Packs inside the pack join the queue; a level gained here is congratulated next.
        f->packs.insert(f->packs.end(), a.giftPacks.begin(), a.giftPacks.end());
        // Continue has already shown earlier gains, so the comparison restarts from the level just
        // before this pack's contents were granted.
        f->levelBefore = a.levelBefore;
        CongratulationDialog::ShowNew(CongratulationDialog::TypeFor(drawn), drawn, [f] {
            if (auto* m = RewardDataController::Instance()) m->Continue(f);
        });
    };
    if (!GetGiftPackData(pack)) {
        L().Error("RewardDataController: no gift pack " + pack);
        // A pack missing from the table cannot be opened, so it is taken off the record, or it
        // would return with every OpenPendingGiftPacks; the chain then goes on with the next one.
        ForgetGiftPack(pack);
        Continue(f);
        return;
    }
    if (!OpenGiftPackDialog::ShowNew(pack, opened)) opened(GetGiftPackRewards(pack));
}

void RewardDataController::OpenPendingGiftPacks(Action onAllShown) {
    // A running chain may still have recorded packs in its queue, and they stay on the record
    // until opened; a second chain would open them twice. The caller's callback still runs at
    // once.
    if (RunningFollowUps() > 0 || dataOnServer.listGiftPackUnopened.empty()) {
        if (onAllShown) onAllShown();
        return;
    }
    auto f = std::make_shared<FollowUps>();
    f->levelBefore = StoredLevel();
    // The queue is a copy, as the recorded list shrinks while the chain works through it.
    f->packs.assign(dataOnServer.listGiftPackUnopened.begin(), dataOnServer.listGiftPackUnopened.end());
    f->onAllShown = std::move(onAllShown);
    Track(f);
    Continue(f);
}

// ---- match earnings ----

float RewardDataController::GetEXPKilledEnemy(int levelPlayerKilled, int levelPlayerWereKilled) const {
    const auto& b = baseData.rewardInMatch;
    // Only a positive difference adds a bonus, which is capped before the base is added. With 2
    // per level, a cap of 5 and a base of 10, levels 3 and 7 give 4 * 2 = 8, capped to 5, so 15;
    // equal levels give 10.
    const int d = levelPlayerWereKilled - levelPlayerKilled;
    float extra = 0;
    if (d > 0) {
        extra = b.EXPChangingPerKillPerDiffLevel * float(d);
        if (b.MaxEXPChangingPerKillPerDiffLevel < extra) extra = b.MaxEXPChangingPerKillPerDiffLevel;
    }
    return extra + float(b.EXPPerKill);
}

int RewardDataController::GetGoldKilledEnemy(int levelPlayerKilled, int levelPlayerWereKilled) const {
    const auto& b = baseData.rewardInMatch;
    // Works like the EXP rule above, in whole numbers and with the gold settings.
    const int d = levelPlayerWereKilled - levelPlayerKilled;
    int extra = 0;
    if (d > 0) {
        extra = b.GoldChangingPerKillPerDiffLevel * d;
        if (b.MaxGoldChangingPerKillPerDiffLevel < extra) extra = b.MaxGoldChangingPerKillPerDiffLevel;
    }
    return extra + b.GoldPerKill;
}

float RewardDataController::GetEXPKilledZombie(float currentEXP, int zombieLevel) const {
    const auto& b = baseData.rewardInZombieMatch;
    if (zombieLevel < 1) return 0;
    // The rate is a percentage per zombie level, added on top of currentEXP. With a rate of 10,
    // level 3 and 50 EXP, this gives 0.3 * 50 + 50 = 65. The cap below limits the whole sum, not
    // just the bonus.
    float v = (b.EXPChangingPerKillPerDiffLevel * float(zombieLevel) / 100.0f) * currentEXP + currentEXP;
    if (b.MaxEXPChangingPerKillPerDiffLevel < v) v = b.MaxEXPChangingPerKillPerDiffLevel;
    return v;
}

// These calls only keep running totals for the match; they grant nothing to the player's currency
// or level.
void RewardDataController::EarnEXP(float val) { currentRewardInMatch.EXPEarned += val; }
void RewardDataController::EarnGold(int val) { currentRewardInMatch.GoldEarned += float(val); }
void RewardDataController::ResetRewardInMatch() { currentRewardInMatch = CurrentRewardInMatch{}; }

}  // namespace game::rewards
