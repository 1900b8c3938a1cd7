#pragma once
// The character's stored progress (player data "Character"), its tuning table (title data
// "CharacterBaseData"), the runtime character record with its final fighting stats, the match
// record peers receive, the bots' records and the published profile.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/backend/StatsDataController.h"
#include "game/character/AchievementBonus.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/Payload.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/SaneRanges.h"
#include "game/foundation/Singleton.h"

namespace game::character {

using Action = std::function<void()>;

class CharacterDataController : public Singleton<CharacterDataController> {
    VEX_COMPONENT(CharacterDataController, Singleton<CharacterDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<CharacterDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "CharacterBaseData";
    static constexpr const char* KEYDATAONSERVER = "Character";

    using WeaponTypes = GameContrants::WeaponTypes;
    enum class UpgradeableTypes { Health = 0, MoveSpeed = 1, Armor = 2, Dodge = 3 };
    VEX_ENUM_RANGE(UpgradeableTypes, Health, Dodge)

    struct DataOnServer {
        int Level = 1;
        int EXP = 0;
        int Points = 0;
        int UpgradedHealth = 0;
        int UpgradedMoveSpeed = 0;
        int UpgradedArmor = 0;
        int UpgradedDodge = 0;
        WeaponTypes DefaultWeapon = WeaponTypes::Gun;
        VEX_RECORD(DataOnServer, VEX_FIELD(Level), VEX_FIELD(EXP), VEX_FIELD(Points), VEX_FIELD(UpgradedHealth),
                   VEX_FIELD(UpgradedMoveSpeed), VEX_FIELD(UpgradedArmor), VEX_FIELD(UpgradedDodge),
                   VEX_FIELD(DefaultWeapon))
    };
    struct AIRatingForEachLevelData {
        std::vector<int> Level{1, 5};
        float DeflectionValue = 3.5f;
        VEX_RECORD(AIRatingForEachLevelData, VEX_FIELD(Level).In(0, sane::kLevel), VEX_FIELD(DeflectionValue).InOrDefault(0, 360))
    };
    struct AIBaseData {
        std::vector<int> LevelDiff{-5, 10};
        float PercentIncreasePerLevelDiff = 0.05f;
        std::vector<int> GunIndex{-2, 4};
        std::vector<int> SecondWeaponIndex{-1, 2};
        std::vector<AIRatingForEachLevelData> RatingForEachLevel;
        VEX_RECORD(AIBaseData, VEX_FIELD(LevelDiff).In(-sane::kLevel, sane::kLevel),
                   VEX_FIELD(PercentIncreasePerLevelDiff).In(0, sane::kPercent),
                   VEX_FIELD(GunIndex).In(-sane::kRows, sane::kRows),
                   VEX_FIELD(SecondWeaponIndex).In(-sane::kRows, sane::kRows),
                   VEX_FIELD(RatingForEachLevel).Rows(0, sane::kRows))
    };
    struct BaseData {
        int MaxLevel = 30;
        float Health = 100;
        float MoveSpeed = 7;
        float Armor = 100;
        float Dodge = 2;
        int FirstMaxEXP = 100;
        int PowerUpTime = 5;
        int MaxEnergyToPowerUpInMatch = 100;
        float IncreasePercentPowerUp = 40;
        float IncreasePercentEXPPerLevel = 20;
        float IncreasePercentHealthPerUpgrade = 3;
        float IncreaseMoveSpeedPerUpgrade = 1;
        float IncreasePercentArmorPerUpgrade = 3;
        float IncreaseDodgePerUpgrade = 1;
        CharacterDataController::AIBaseData AIBaseData;
        VEX_RECORD(BaseData, VEX_FIELD(MaxLevel).In(1, sane::kLevel), VEX_FIELD(Health).In(0, sane::kStat),
                   VEX_FIELD(MoveSpeed).In(0, sane::kStat), VEX_FIELD(Armor).In(0, sane::kStat),
                   VEX_FIELD(Dodge).In(0, sane::kStat), VEX_FIELD(FirstMaxEXP).In(0, sane::kQuantity),
                   VEX_FIELD(PowerUpTime).In(0, 3600), VEX_FIELD(MaxEnergyToPowerUpInMatch).In(0, sane::kQuantity),
                   VEX_FIELD(IncreasePercentPowerUp).In(0, sane::kPercent),
                   VEX_FIELD(IncreasePercentEXPPerLevel).In(0, sane::kPercent),
                   VEX_FIELD(IncreasePercentHealthPerUpgrade).In(0, sane::kPercent),
                   VEX_FIELD(IncreaseMoveSpeedPerUpgrade).In(0, sane::kStat),
                   VEX_FIELD(IncreasePercentArmorPerUpgrade).In(0, sane::kPercent),
                   VEX_FIELD(IncreaseDodgePerUpgrade).In(0, sane::kStat), VEX_FIELD(AIBaseData))
    };
    struct CharacterData {
        std::string ID = "Player_01";
        std::string Name = "Player 01";
        int Level = 1;
        int CurrentEXP = 0;
        int MaxEXP = 100;
        int CurrentEnergy = 0;
        int MaxEnergyToPowerUp = 100;
        float MaxHealth = 200;
        float CurrentHealth = 200;
        float MoveSpeed = 7;
        float Armor = 100;
        float Dodge = 10;
        int AchievementRank = 1;
        std::string CharacterSkinID = "CharacterSkin_01";
        std::string EquippedGunID = "Gun_01";
        std::string EquippedSecondWeaponID = "Sword_01";
        WeaponTypes DefaultWeapon = WeaponTypes::Gun;
        std::string CountryCode;
        VEX_RECORD(CharacterData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Level), VEX_FIELD(CurrentEXP),
                   VEX_FIELD(MaxEXP), VEX_FIELD(CurrentEnergy), VEX_FIELD(MaxEnergyToPowerUp), VEX_FIELD(MaxHealth),
                   VEX_FIELD(CurrentHealth), VEX_FIELD(MoveSpeed), VEX_FIELD(Armor), VEX_FIELD(Dodge),
                   VEX_FIELD(AchievementRank), VEX_FIELD(CharacterSkinID), VEX_FIELD(EquippedGunID),
                   VEX_FIELD(EquippedSecondWeaponID), VEX_FIELD(DefaultWeapon), VEX_FIELD(CountryCode))
    };

    // The per-fighter match record every client of a room receives ("PlayerJoinedRoom", a
    // fighter's full data), carried whole as a byte payload.
    struct CharacterDataInMatch : CharacterData {
        int Team = 1;
        int RankPosition = 0;
        // Absent for records that carry none. For the player, BuffItemsUsing is the very list the
        // item component keeps; ItemsHaving is a copy of its match items taken at the rebuild.
        std::shared_ptr<economy::ItemDataController::BuffItemList> BuffItemsUsing;
        std::shared_ptr<economy::ItemDataController::ItemList> ItemsHaving;
        std::shared_ptr<StatsDataController::StatsInMatch> Stats = std::make_shared<StatsDataController::StatsInMatch>();
        VEX_RECORD_EXTENDS(CharacterDataInMatch, CharacterData, VEX_FIELD(Team), VEX_FIELD(RankPosition),
                           VEX_FIELD(BuffItemsUsing), VEX_FIELD(ItemsHaving), VEX_FIELD(Stats))
    };

    // A ranking row: a player's public profile.
    struct PublisherData {
        int RankPosition = 0;
        std::string PlayerID;
        std::string DisplayName;
        std::string CountryCode;
        int Level = 0;
        int AchievementRank = 0;
        int Kills = 0;
        int Dead = 0;
        int Wins = 0;
        int Losses = 0;
        int Scores = 0;
        VEX_RECORD(PublisherData, VEX_FIELD(RankPosition), VEX_FIELD(PlayerID), VEX_FIELD(DisplayName),
                   VEX_FIELD(CountryCode), VEX_FIELD(Level), VEX_FIELD(AchievementRank), VEX_FIELD(Kills),
                   VEX_FIELD(Dead), VEX_FIELD(Wins), VEX_FIELD(Losses), VEX_FIELD(Scores))
    };

    // A slotted gemstone as the final stats read it: its catalogue identifier and its value at
    // its level.
    struct SlottedGemstone {
        std::string BaseID;
        float Value = 0;
    };

    struct Statics {
        // The slotted gemstones with their values; unset: none. The gemstone rebuild installs it.
        std::function<std::vector<SlottedGemstone>()> slottedGemstones;
        // The battle match's own fighter record, when a match with an own fighter runs; unset or
        // null: no match. The fighter keeps the match record it is handed.
        std::function<CharacterDataInMatch*()> ownFighterRecord;
        // While the own fighter's power-up runs: the stats it returns to at its end; else null.
        std::function<CharacterDataInMatch*()> ownFighterStatsAfterPowerUp;
        // Inclusive integer draws for the bots; unset: the world's random generator. Tests script it.
        std::function<int(int min, int max)> drawInclusive;
    };
    static Statics& S() { return StaticsOf<CharacterDataController>(); }

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Rebuilds the final fighting stats and refills the match record: from the beginning (full
    // health, the lists and the match statistics) or during a match (health and lists kept).
    void SetData(bool isFromBegining);
    void SetBonusByGun();
    void SetBonusBySecondWeapon();
    void SetBonusByGemstone();
    void SetCharacterDataInMatchByItem(bool isFromBegining);
    // A raised copy of a match record for a power-up; -1 takes the table's percent.
    CharacterDataInMatch GetDataPowerUp(const CharacterDataInMatch& currentData, float increasePercent = -1) const;
    WeaponTypes ChangeDefaultWeapon(bool isSaveOnServer, bool isFromBregining);
    void ChangeDefaultWeaponTo(WeaponTypes weaponType, bool isSaveOnServer, bool isFromBregining);

    int GetMaxEXPAtLevel(int level = -1) const;
    // Adds experience and converts it into levels; returns {levels gained, experience left}.
    std::array<int, 2> GotEXP(int exp, int currentLevel = -1, bool isShowLevelUpDialog = false);
    // Spends one point on one stat; refused (onFail) without a point to spend.
    void UpgradeValue(UpgradeableTypes type, Action onComplete = nullptr, OnFail onFail = nullptr);

    // A bot's match record drawn around the player's own.
    CharacterDataInMatch GetCharacterDataForAI();
    // The player names of the text resource "Names", one a line; blank lines give no name.
    // Read once a run.
    const std::vector<std::string>& NameList();

    // The nine public profile texts, in the order they are written.
    std::vector<std::pair<std::string, std::string>> PublisherProfile() const;
    void SetPublisherData(Action onComplete = nullptr, OnFail onFail = nullptr);

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
    BaseData baseData;
    CharacterData currentCharacterData;
    // The player's own match record; its ID is the room player property "PlayerID".
    CharacterDataInMatch currentCharacterDataInMatch;
    // The achievement rank's bonuses as the last SetData read them; the final stats add them.
    AchievementBonus achievementBonus;
    bool isSetData = false;

private:
    std::optional<std::vector<std::string>> nameList;
};

}  // namespace game::character

VEX_PAYLOAD(game::character::CharacterDataController::CharacterDataInMatch, game::PayloadType::CharacterDataInMatch);
