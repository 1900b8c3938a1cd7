/*
 * Turns the stored progress, the tuning table, the equipment and the active bonuses into the
 * player's fighting stats, and derives match records for the own fighter and for bots. Loading
 * fills baseData and dataOnServer, and SetData then rebuilds currentCharacterData from them and
 * copies it into the match record. Changes to progress go into dataOnServer first, then through
 * SetData, so the derived records are never edited as a source. Saving needs the stored record to
 * have been read first. Bots are scaled from the player's match record, so SetData must have run
 * before one is drawn.
 */
#include "game/character/CharacterDataController.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <optional>

#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/backend/GeoDataController.h"
#include "game/character/CharacterWeaponStats.h"
#include "game/foundation/DecimalRounding.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/weapons/WeaponRows.h"

namespace game::character {

namespace {
// Looked up on each call because the log belongs to the current world, which a cached reference
// could outlive.
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

// SetData comes last because it computes from both baseData and dataOnServer, so running it before
// either is loaded would build stats from the defaults.
void CharacterDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &CharacterDataController::GetBaseDataOnServer,
                        &CharacterDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(true); });
}

void CharacterDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &CharacterDataController::baseData, {"CharacterDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void CharacterDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(
        *this, &CharacterDataController::dataOnServer, {"CharacterDataController", KEYDATAONSERVER},
        std::move(onComplete), std::move(onFail),
        [](CharacterDataController& me, Action done, OnFail) {
            // Levels count from 1. GetMaxEXPAtLevel takes level - 1 growth steps, so a stored 0
            // would ask the curve for -1 steps.
            if (me.dataOnServer.Level == 0) me.dataOnServer.Level = 1;
            if (done) done();
        },
        [](CharacterDataController& me, Action done, OnFail fail) {
            // The save finishes later, when this component may already be gone. The weak reference
            // lets the callback skip SetData then, while the caller is still told that the load is
            // done.
            engine::Ref<CharacterDataController> self(&me);
            me.SaveDataOnServer(
                [self, done] {
                    if (auto* m = self.Get()) m->SetData(true);
                    if (done) done();
                },
                fail);
        });
}

void CharacterDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Until the record has been read, dataOnServer holds only defaults, and writing them would
    // wipe the player's progress. onFail is passed here without a move because the save below
    // still needs it.
    if (!RecordReadForSave(dataRead, "CharacterDataController", KEYDATAONSERVER, onFail)) return;
    weapons::SaveWeaponRecord(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                              std::move(onFail));
}

namespace {

// Quotient-first percent step: S + (v / 100) * S.
void QuotientStep(float& s, float v) { s = s + (v / 100.0f) * s; }
// Product-first percent step: S + (S * v) / 100.
void ProductStep(float& s, float v) { s = s + (s * v) / 100.0f; }

// The match is case-sensitive: ability clauses are lowered before the test, while gemstone and
// item identifiers must contain the stat name exactly as written.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A float count truncated toward zero, held within the int's range (a steep curve must not
// overflow the conversion).
int TruncToInt(float v) {
    // Only NaN differs from itself. It has to be caught first, since it fails both range tests
    // below and converting it to int is undefined.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31, so the next float up no longer fits an int.
    // Infinity ends here too.
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return int(v);
}

// The ability's bonus clauses: each comma-separated clause naming a stat applies its own entry
// of the parameters. A clause without its parameter adds nothing (an error line).
void ApplyAbility(const std::string& weaponID, const WeaponAbility& a, CharacterDataController::CharacterData& c) {
    // The clause's position picks its parameter, so clauses that name no stat still use up an
    // index. With "Burns, health up, dodge up" and parameters 3, 5, 8, health gets 5 % and dodge 8
    // %, and the 3 is left alone. Text without a comma is one clause.
    std::vector<std::string> clauses;
    size_t from = 0;
    for (;;) {
        size_t comma = a.Ability.find(',', from);
        clauses.push_back(a.Ability.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    L().Info(std::to_string(clauses.size()));
    for (size_t i = 0; i < clauses.size(); ++i) {
        std::string clause = clauses[i];
        std::transform(clause.begin(), clause.end(), clause.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        const bool health = Contains(clause, "health"), armor = Contains(clause, "armor"),
                   moveSpeed = Contains(clause, "move speed"), dodge = Contains(clause, "dodge");
        if (!health && !armor && !moveSpeed && !dodge) continue;
        if (!a.OtherParameters || i >= a.OtherParameters->size()) {
            L().Error("CharacterDataController: the ability of " + weaponID + " has no parameter for clause " +
                      std::to_string(i));
            continue;
        }
        const float v = (*a.OtherParameters)[i];
        // The tests are independent: a clause naming two stats raises both by the same value.
        // Steps compound on what earlier bonuses left, so two 10 % steps turn 100 into 121.
        if (health) QuotientStep(c.MaxHealth, v);
        if (armor) QuotientStep(c.Armor, v);
        if (moveSpeed) QuotientStep(c.MoveSpeed, v);
        if (dodge) QuotientStep(c.Dodge, v);
    }
}

}  // namespace

// The order of the steps decides the result, because percent steps compound and a gemstone adds
// dodge as flat points. Dodge 10 with a 10 % skin becomes 11, a gemstone of 5 makes it 16, and a
// 10 % achievement bonus makes it 17.6. The sequence is skin, gun, melee weapon, gemstones,
// achievements, rounding, then buff items on the match record alone.
void CharacterDataController::SetData(bool isFromBegining) {
    CharacterData c;
    const auto& profile = Gateway().playerProfile;
    // Without a profile the record keeps its default ID and name, and a profile without a display
    // name keeps the default name.
    if (profile) {
        c.ID = profile->PlayerId;
        if (profile->DisplayName) c.Name = *profile->DisplayName;
    }
    c.Level = dataOnServer.Level;
    c.CurrentEXP = dataOnServer.EXP;
    c.MaxEXP = GetMaxEXPAtLevel(c.Level);
    c.CurrentEnergy = 0;
    c.MaxEnergyToPowerUp = baseData.MaxEnergyToPowerUpInMatch;

    const BaseData& b = baseData;
    // Health and armor grow through the shared percent curve. Dodge and move speed grow by a fixed
    // amount per upgrade: with the default table, three dodge upgrades give 2 + 1 * 3 = 5.
    c.MaxHealth = b.Health + Master::IncreaseValues(b.Health, dataOnServer.UpgradedHealth,
                                                    b.IncreasePercentHealthPerUpgrade, true);
    c.Armor = b.Armor + Master::IncreaseValues(b.Armor, dataOnServer.UpgradedArmor, b.IncreasePercentArmorPerUpgrade, true);
    c.Dodge = b.Dodge + b.IncreaseDodgePerUpgrade * float(dataOnServer.UpgradedDodge);
    c.MoveSpeed = b.MoveSpeed + b.IncreaseMoveSpeedPerUpgrade * float(dataOnServer.UpgradedMoveSpeed);

    // Read once per rebuild and kept, so the rank stored here and the percentages applied further
    // down come from the same answer.
    achievementBonus = AchievementBonus::Current();
    c.AchievementRank = achievementBonus.rank;
    auto* skins = CharacterSkinDataController::Instance();
    c.CharacterSkinID = skins->dataOnServer.UsedCharacterSkinID;
    c.EquippedGunID = EquippedGunID();
    c.EquippedSecondWeaponID = EquippedSecondWeaponID();
    c.DefaultWeapon = dataOnServer.DefaultWeapon;
    c.CountryCode = GeoDataController::Instance()->geoData.countryCode;

    if (auto skin = skins->GetDataByID(c.CharacterSkinID)) {
        if (skin->BonusHeatlh > 0) QuotientStep(c.MaxHealth, skin->BonusHeatlh);
        if (skin->BonusArmor > 0) QuotientStep(c.Armor, skin->BonusArmor);
        if (skin->BonusMoveSpeed > 0) QuotientStep(c.MoveSpeed, skin->BonusMoveSpeed);
        if (skin->BonusDodge > 0) QuotientStep(c.Dodge, skin->BonusDodge);
    } else if (!c.CharacterSkinID.empty()) {
        L().Warning("CharacterDataController: the skin " + c.CharacterSkinID + " is not in the catalogue");
    }
    // The three bonus methods below work on currentCharacterData, not on the local record, so it
    // has to be stored before they run.
    currentCharacterData = std::move(c);
    SetBonusByGun();
    SetBonusBySecondWeapon();
    SetBonusByGemstone();

    CharacterData& d = currentCharacterData;
    const AchievementBonus& a = achievementBonus;
    if (a.health > 0) QuotientStep(d.MaxHealth, a.health);
    if (a.armor > 0) QuotientStep(d.Armor, a.armor);
    if (a.moveSpeed > 0) QuotientStep(d.MoveSpeed, a.moveSpeed);
    if (a.dodge > 0) QuotientStep(d.Dodge, a.dodge);

    // During a match the rebuild writes into the own fighter's live record.
    CharacterDataInMatch* target = &currentCharacterDataInMatch;
    if (!isFromBegining && S().ownFighterRecord)
        if (CharacterDataInMatch* fighter = S().ownFighterRecord()) target = fighter;

    // Rounding happens once, after all permanent bonuses, so small errors do not build up between
    // steps. Buff items are applied later and their results are not rounded again. Current health
    // is taken from the rounded maximum so that the two match exactly.
    d.MaxHealth = RoundDecimals(d.MaxHealth, 1);
    d.Armor = RoundDecimals(d.Armor, 1);
    d.MoveSpeed = RoundDecimals(d.MoveSpeed, 1);
    d.Dodge = RoundDecimals(d.Dodge, 1);
    d.CurrentHealth = d.MaxHealth;

    CharacterDataInMatch& m = *target;
    // A rebuild during a match keeps what the match gave: the energy gathered, and a running
    // power-up's raised stats (the rebuilt ones come back when it ends).
    const int energyGathered = m.CurrentEnergy;
    CharacterDataInMatch* afterPowerUp =
        !isFromBegining && S().ownFighterStatsAfterPowerUp ? S().ownFighterStatsAfterPowerUp() : nullptr;
    // The copy must be taken before the assignments below overwrite the raised stats in m.
    const CharacterDataInMatch raised = afterPowerUp ? m : CharacterDataInMatch{};
    m.ID = d.ID;
    m.Name = d.Name;
    m.Level = d.Level;
    m.CurrentEXP = d.CurrentEXP;
    m.MaxEXP = d.MaxEXP;
    m.CurrentEnergy = isFromBegining ? d.CurrentEnergy : energyGathered;
    m.MaxEnergyToPowerUp = d.MaxEnergyToPowerUp;
    m.MaxHealth = d.MaxHealth;
    // A rebuild during a match leaves the current health alone, so switching weapons does not heal
    // the fighter. Team and RankPosition are not touched in either case.
    if (isFromBegining) m.CurrentHealth = d.CurrentHealth;
    m.Armor = d.Armor;
    m.Dodge = d.Dodge;
    m.MoveSpeed = d.MoveSpeed;
    m.AchievementRank = d.AchievementRank;
    m.CharacterSkinID = d.CharacterSkinID;
    m.EquippedGunID = d.EquippedGunID;
    m.EquippedSecondWeaponID = d.EquippedSecondWeaponID;
    m.DefaultWeapon = d.DefaultWeapon;
    m.CountryCode = d.CountryCode;
    if (isFromBegining) {
        auto* items = economy::ItemDataController::Instance();
        // These are shared pointers, so the match record and the item controller see the same buff
        // list.
        m.BuffItemsUsing = items->listBuffItemUsing;
        // The item controller's own list: pickups and uses during the match count in one place.
        m.ItemsHaving = items->listItem;
        m.Stats = StatsDataController::Instance()->statsInMatch;
    }
    if (target != &currentCharacterDataInMatch) currentCharacterDataInMatch = m;  // keeps the lists shared
    // The item step works on currentCharacterDataInMatch, so a fighter's record is copied there
    // before it and back after it. Skipping the copy back would leave the fighter without its item
    // buffs.
    SetCharacterDataInMatchByItem(isFromBegining);
    if (target != &currentCharacterDataInMatch) *target = currentCharacterDataInMatch;
    if (afterPowerUp) {
        // The two sets of stats change places: the rebuilt ones wait in the record used when the
        // power-up ends, and the fighter gets its raised ones back. If it runs with 140 health and
        // the rebuild gives 110, it keeps 140 now and returns to 110 later.
        afterPowerUp->MaxHealth = target->MaxHealth;
        afterPowerUp->Armor = target->Armor;
        afterPowerUp->MoveSpeed = target->MoveSpeed;
        afterPowerUp->Dodge = target->Dodge;
        target->MaxHealth = raised.MaxHealth;
        target->Armor = raised.Armor;
        target->MoveSpeed = raised.MoveSpeed;
        target->Dodge = raised.Dodge;
    }
    isSetData = true;
}

void CharacterDataController::SetBonusByGun() {
    CharacterData& c = currentCharacterData;
    L().Info("currentCharacterData.EquippedGunID: " + c.EquippedGunID);
    std::string rowText;
    const WeaponAbility a = GunAbility(c.EquippedGunID, &rowText);
    L().Info("GunData: " + rowText);
    if (!a.found) {
        L().Warning("CharacterDataController: the gun " + c.EquippedGunID + " is not in the catalogue");
        return;
    }
    // Gun abilities feed the stats only when their text has the "[BonusValue]" marker; other
    // abilities leave the character as it is. Melee abilities need no such marker.
    if (a.Ability == "None" || !Contains(a.Ability, "[BonusValue]")) return;
    ApplyAbility(c.EquippedGunID, a, c);
}

void CharacterDataController::SetBonusBySecondWeapon() {
    CharacterData& c = currentCharacterData;
    const WeaponAbility a = SecondWeaponAbility(c.EquippedSecondWeaponID);
    if (!a.found) {
        L().Warning("CharacterDataController: the melee weapon " + c.EquippedSecondWeaponID +
                    " is not in the catalogue");
        return;
    }
    if (a.Ability == "None") return;
    ApplyAbility(c.EquippedSecondWeaponID, a, c);
}

// Gemstones are tested against each stat separately, so an identifier containing two stat names
// raises both. Health, armor and move speed take the value as a percent, dodge takes it as points:
// dodge 10 with value 5 gives 15, not 10.5.
void CharacterDataController::SetBonusByGemstone() {
    if (!S().slottedGemstones) return;
    CharacterData& c = currentCharacterData;
    for (const SlottedGemstone& g : S().slottedGemstones()) {
        if (Contains(g.BaseID, "Health")) ProductStep(c.MaxHealth, g.Value);
        if (Contains(g.BaseID, "Armor")) ProductStep(c.Armor, g.Value);
        if (Contains(g.BaseID, "MoveSpeed")) ProductStep(c.MoveSpeed, g.Value);
        if (Contains(g.BaseID, "Dodge")) c.Dodge = c.Dodge + g.Value;
    }
}

// Relies on SetData having just rewritten the match stats. Calling it again without that would
// stack the same buffs a second time.
void CharacterDataController::SetCharacterDataInMatchByItem(bool isFromBegining) {
    const auto& using_ = economy::ItemDataController::Instance()->listBuffItemUsing;
    if (!using_ || using_->empty()) return;
    CharacterDataInMatch& m = currentCharacterDataInMatch;
    for (const auto& item : *using_) {
        if (!item) continue;
        const float v = item->FirstParameter();
        // The chain stops at the first match, so one item raises one stat at most.
        if (Contains(item->ID, "Health")) {
            QuotientStep(m.MaxHealth, v);
            // Full health was set before this buff, so it has to follow the new maximum: 100 with
            // a 20 % item starts the match at 120 of 120.
            if (isFromBegining) m.CurrentHealth = m.MaxHealth;
        } else if (Contains(item->ID, "Armor")) {
            QuotientStep(m.Armor, v);
        } else if (Contains(item->ID, "MoveSpeed")) {
            QuotientStep(m.MoveSpeed, v);
        } else if (Contains(item->ID, "Dodge")) {
            QuotientStep(m.Dodge, v);
        }
    }
}

// The given record stays unchanged, so the caller can return to it when the power-up ends. With
// the default 40 %, 100 maximum health becomes 140, and the copy starts at full health whatever
// the fighter had left.
CharacterDataController::CharacterDataInMatch CharacterDataController::GetDataPowerUp(
    const CharacterDataInMatch& currentData, float increasePercent) const {
    if (increasePercent == -1) increasePercent = baseData.IncreasePercentPowerUp;
    const float p = increasePercent / 100.0f;
    CharacterDataInMatch copy = Master::CloneObject(currentData);
    copy.MaxHealth = copy.MaxHealth + p * copy.MaxHealth;
    copy.CurrentHealth = copy.MaxHealth;
    copy.Armor = copy.Armor + p * copy.Armor;
    copy.MoveSpeed = copy.MoveSpeed + p * copy.MoveSpeed;
    copy.Dodge = copy.Dodge + p * copy.Dodge;
    return copy;
}

CharacterDataController::WeaponTypes CharacterDataController::ChangeDefaultWeapon(bool isSaveOnServer,
                                                                                  bool isFromBregining) {
    // Any stored value other than Gun switches back to Gun, so repeated calls alternate between
    // the two weapons.
    const WeaponTypes type = dataOnServer.DefaultWeapon != WeaponTypes::Gun ? WeaponTypes::Gun : WeaponTypes::SecondWeapon;
    ChangeDefaultWeaponTo(type, isSaveOnServer, isFromBregining);
    return type;
}

void CharacterDataController::ChangeDefaultWeaponTo(WeaponTypes weaponType, bool isSaveOnServer, bool isFromBregining) {
    // Stored before SetData, which copies it into the character and match records. Without
    // isSaveOnServer the choice stays in memory until some later save writes the whole record.
    dataOnServer.DefaultWeapon = weaponType;
    SetData(isFromBregining);
    if (isSaveOnServer) SaveDataOnServer();
}

void CharacterDataController::UpgradeValue(UpgradeableTypes type, Action onComplete, OnFail onFail) {
    // The panel offers an upgrade only with a point to spend; no other caller may go below 0.
    if (dataOnServer.Points <= 0) {
        L().Error("CharacterDataController: no upgrade point to spend");
        Fail(onFail, "no upgrade point to spend");
        return;
    }
    switch (type) {
        case UpgradeableTypes::Health: ++dataOnServer.UpgradedHealth; break;
        case UpgradeableTypes::MoveSpeed: ++dataOnServer.UpgradedMoveSpeed; break;
        case UpgradeableTypes::Armor: ++dataOnServer.UpgradedArmor; break;
        case UpgradeableTypes::Dodge: ++dataOnServer.UpgradedDodge; break;
    }
    // The point and the raised count change in memory together and the stats are rebuilt at once,
    // so the new values show without waiting for the save.
    dataOnServer.Points -= 1;
    SetData(true);
    SaveDataOnServer(std::move(onComplete), std::move(onFail));
}

int CharacterDataController::GetMaxEXPAtLevel(int level) const {
    // -1 stands for the character's current level, which is the one from the last SetData.
    if (level == -1) level = currentCharacterData.Level;
    return TruncToInt(Master::IncreaseValues(float(baseData.FirstMaxEXP), level - 1,
                                             baseData.IncreasePercentEXPPerLevel, true));
}

std::array<int, 2> CharacterDataController::GotEXP(int exp, int currentLevel, bool isShowLevelUpDialog) {
    if (currentLevel == -1) currentLevel = currentCharacterData.Level;
    // Starts from the leftover that the last SetData copied out of dataOnServer. If this level
    // needs 100 and the next 120, then 90 held plus 150 earned is 240; two levels take 220, and
    // the result is {2, 20}. From MaxLevel on no level is converted, but the experience still adds
    // up.
    int total = currentCharacterData.CurrentEXP + exp;
    int gained = 0;
    if (dataOnServer.Level < baseData.MaxLevel) {
        // The level index stops at 1000, so a curve that gives 0 cannot loop for ever.
        while (currentLevel + gained < 1000) {
            const int need = GetMaxEXPAtLevel(currentLevel + gained);
            if (total < need) break;
            total -= need;
            ++gained;
        }
        if (gained >= 1) dataOnServer.Points += gained;
    }
    dataOnServer.Level += gained;
    dataOnServer.EXP = total;
    SaveDataOnServer();
    // Must come before SetPublisherData, which publishes the level held in currentCharacterData.
    SetData(true);
    SetPublisherData();
    if (gained >= 1 && AchievementBonus::S().levelReached) AchievementBonus::S().levelReached(dataOnServer.Level);
    if (gained >= 1 && isShowLevelUpDialog) {
        L().Info("CongratulationDialog: True");
        rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::LevelUp, {});
    }
    return {gained, total};
}

namespace {

int Draw(int min, int max) {
    // A crossed range collapses to min instead of reaching the generator. Range excludes its upper
    // end, hence the + 1.
    if (max < min) max = min;
    if (const auto& scripted = CharacterDataController::S().drawInclusive) return scripted(min, max);
    return engine::CurrentWorld().GetRandom().Range(min, max + 1);
}

// A two-entry window of the tuning table, or its default when the table gives fewer entries.
std::pair<int, int> Pair(const std::vector<int>& v, std::pair<int, int> fallback) {
    return v.size() >= 2 ? std::pair<int, int>{v[0], v[1]} : fallback;
}

}  // namespace

// Blank lines (and a line feed at the end) give no name.
const std::vector<std::string>& CharacterDataController::NameList() {
    if (nameList) return *nameList;
    engine::Resources& resources = engine::CurrentWorld().GetResources();
    // A registered text called "Names" takes precedence over the "texts/Names" resource.
    std::optional<std::string> text =
        resources.LoadText(resources.HasRegisteredText("Names") ? "Names" : "texts/Names");
    // The list is created before the text is checked, so a missing resource is remembered as an
    // empty list and not looked up again.
    std::vector<std::string>& names = nameList.emplace();
    if (!text) {
        L().Error("CharacterDataController: the text resource \"Names\" is missing");
        return names;
    }
    size_t from = 0;
    while (from <= text->size()) {
        size_t lf = text->find('\n', from);
        std::string piece = text->substr(from, lf == std::string::npos ? std::string::npos : lf - from);
        // Text with Windows line ends would otherwise leave a carriage return at the end of each
        // name.
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        if (!piece.empty()) names.push_back(std::move(piece));
        if (lf == std::string::npos) break;
        from = lf + 1;
    }
    return names;
}

namespace {

// Pads to two digits as the catalogue identifiers do: 7 gives "Gun_07" and 12 gives "Gun_12".
std::string Numbered(const std::string& prefix, int n) {
    return prefix + (n < 10 ? "_0" : "_") + std::to_string(n);
}

}  // namespace

// Scripted draws are answered in the order of the calls here, so moving or adding a draw shifts
// every later one.
CharacterDataController::CharacterDataInMatch CharacterDataController::GetCharacterDataForAI() {
    const AIBaseData& ai = baseData.AIBaseData;
    const CharacterDataInMatch& player = currentCharacterDataInMatch;
    CharacterDataInMatch bot;

    bot.ID = std::to_string(Draw(100, 99998));
    const std::vector<std::string>& names = NameList();
    if (names.empty()) bot.Name = "Player";
    else bot.Name = names[size_t(std::clamp(Draw(0, int(names.size()) - 1), 0, int(names.size()) - 1))];

    const auto [lowDiff, highDiff] = Pair(ai.LevelDiff, {-5, 10});
    // The upper entry is exclusive: {-5, 10} gives offsets from -5 to 9, so bot levels run from 1
    // to 10, with negative offsets all landing on level 1.
    const int d = Draw(lowDiff, highDiff - 1);
    // The record's own level plus the offset; the player's level plays no part (the stats are
    // scaled from the player's record instead).
    bot.Level = std::max(1, 1 + d);

    const float f = ai.PercentIncreasePerLevelDiff;
    const float fd = float(d);
    // The stats use the unclamped offset, so a level 1 bot can still be weaker than the player. At
    // 0.05 per step and 100 health, -5 gives 75 and 9 gives 145. Buff items already in the
    // player's match record count too.
    bot.MaxHealth = player.MaxHealth + (f * player.MaxHealth) * fd;
    bot.CurrentHealth = bot.MaxHealth;
    bot.MoveSpeed = player.MoveSpeed + (f * player.MoveSpeed) * fd;
    bot.Armor = player.Armor + (f * player.Armor) * fd;
    bot.Dodge = player.Dodge + (f * player.Dodge) * fd;

    bot.AchievementRank = Draw(1, 9);

    const auto& skins = CharacterSkinDataController::Instance()->baseData.listCharacterSkin;
    if (!skins.empty()) bot.CharacterSkinID = skins[size_t(std::clamp(Draw(0, int(skins.size()) - 1), 0, int(skins.size()) - 1))].ID;

    const auto [gunOffset, gunWidth] = Pair(ai.GunIndex, {-2, 4});
    // The second entry is a width, not an upper bound. Owning guns up to 5 with {-2, 4} gives 3 to
    // 7, cut at the catalogue's size.
    const int gunLow = std::max(1, weapons::GunDataController::Instance()->GetMaxOwnGunIndex() + gunOffset);
    const int gunHigh = std::min(GunCatalogueSize(), gunLow + gunWidth);
    bot.EquippedGunID = Numbered("Gun", Draw(gunLow, gunHigh));
    // A beginner meets only the first three guns. The draw above has already been made by then, so
    // at level 1 two gun draws are used.
    if (currentCharacterData.Level <= 1) bot.EquippedGunID = "Gun_0" + std::to_string(Draw(1, 3));

    const auto [meleeOffset, meleeWidth] = Pair(ai.SecondWeaponIndex, {-1, 2});
    const int meleeLow =
        std::max(1, weapons::SecondWeaponDataController::Instance()->GetMaxOwnSecondWeaponIndex() + meleeOffset);
    int meleeHigh = std::min(6, meleeLow + meleeWidth);
    const std::string kind = Draw(1, 2) == 1 ? "Sword" : "Axe";
    // Never a number the catalogue lacks for the kind drawn, which no fighter could hold.
    if (const int ofKind = SecondWeaponCountOfKind(kind); ofKind > 0) meleeHigh = std::min(meleeHigh, ofKind);
    // The lower end drops to the upper one when the kind has fewer weapons than the window starts
    // at. Owning up to 6 gives 5 to 6; with four of the kind, both ends become 4.
    bot.EquippedSecondWeaponID = kind + "_0" + std::to_string(Draw(std::min(meleeLow, meleeHigh), meleeHigh));

    bot.DefaultWeapon = WeaponTypes::Gun;
    // The bot gets its own empty list, so its items never mix with the player's. Its buff list
    // stays null.
    bot.ItemsHaving = std::make_shared<economy::ItemDataController::ItemList>();

    // Draws 0 to 4 keep the player's country and 5 to 10 pick from the list, so about 5 bots in 11
    // share it. An unknown player country also leads to the list.
    std::string country = Draw(0, 10) > 4 ? std::string() : currentCharacterData.CountryCode;
    if (country.empty()) {
        auto* geo = GeoDataController::Instance();
        if (geo->countries.ListCountry.empty()) geo->GetCountries();
        const auto& list = geo->countries.ListCountry;
        // The list can still be empty right after the request, and the fallback code then keeps
        // the bot from having no country.
        country = list.empty() ? std::string(GeoDataController::kFallbackCountryCode)
                               : list[size_t(std::clamp(Draw(0, int(list.size()) - 1), 0, int(list.size()) - 1))].Code;
    }
    bot.CountryCode = country;
    return bot;
}

// Name and level come from the last SetData, while the rank is asked for anew and the totals are
// the career ones, not those of the running match.
std::vector<std::pair<std::string, std::string>> CharacterDataController::PublisherProfile() const {
    const auto& career = StatsDataController::Instance()->dataOnServer;
    return {
        {"DisplayName", currentCharacterData.Name},
        {"CountryCode", GeoDataController::Instance()->geoData.countryCode},
        {"Level", std::to_string(currentCharacterData.Level)},
        {"AchievementRank", std::to_string(AchievementBonus::Current().rank)},
        {"Kills", std::to_string(career.TotalKills)},
        {"Dead", std::to_string(career.TotalDead)},
        {"Wins", std::to_string(career.TotalWins)},
        {"Losses", std::to_string(career.TotalLosses)},
        {"Scores", std::to_string(career.TotalScores)},
    };
}

void CharacterDataController::SetPublisherData(Action onComplete, OnFail onFail) {
    const auto profile = PublisherProfile();
    Gateway().SetUserPublisherData(std::map<std::string, std::string>(profile.begin(), profile.end()),
                                   std::move(onComplete), std::move(onFail));
}

}  // namespace game::character
