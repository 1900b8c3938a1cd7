/*
 * Loads the zombie level table and answers lookups on it. Loading runs in one call: the asset text
 * is fetched, Parse turns it into a checked BaseData, and only then is it stored in baseData,
 * which the level lookups read. Before a first successful load those lookups find nothing. The
 * pointers they return refer into baseData itself, so they must not be kept across another load.
 */
#include "game/zombie/ZombieMatchDataController.h"

#include <algorithm>

#include "engine/World.h"
#include "game/foundation/AssetBundleManager.h"
#include "game/foundation/Extension.h"

namespace game::zombie {

// A value outside the enum falls past the switch and reads as "Easy".
std::string ZombieMatchDataController::DifficultModeName(DifficultMode mode) {
    switch (mode) {
        case DifficultMode::Easy: return "Easy";
        case DifficultMode::Normal: return "Normal";
        case DifficultMode::Hard: return "Hard";
    }
    return "Easy";
}

const ZombieMatchDataController::DetailData* ZombieMatchDataController::LevelData::Detail(DifficultMode mode) const {
    // A negative mode would wrap to a huge index, so this one bound test covers both ends. With
    // two entries, Hard gives 2 < 2, which is false, so the result is null.
    const size_t i = size_t(mode);
    return i < ListDetailData.size() ? &ListDetailData[i] : nullptr;
}

ZombieMatchDataController::DetailData* ZombieMatchDataController::LevelData::Detail(DifficultMode mode) {
    const size_t i = size_t(mode);
    return i < ListDetailData.size() ? &ListDetailData[i] : nullptr;
}

std::optional<ZombieMatchDataController::BaseData> ZombieMatchDataController::Parse(const std::string& text,
                                                                                     std::string* error) {
    std::optional<BaseData> data = Extension::DeserializeObject<BaseData>(text, error);
    if (!data) return std::nullopt;
    // The item drops draw from [first, second): a reversed or short pair has nothing to draw.
    if (data->ItemSpawnTimes.size() != 2 || data->ItemSpawnTimes[0] >= data->ItemSpawnTimes[1]) {
        // The size is tested first so that a short list is never indexed. {5, 10} passes, while
        // {7, 7} and {10, 5} are refused.
        if (error) *error = "ItemSpawnTimes must hold two whole numbers, the first below the second";
        return std::nullopt;
    }
    if (data->MaxPlayersInTeam < 1) {
        if (error) *error = "MaxPlayersInTeam must be at least 1";
        return std::nullopt;
    }
    return data;
}

void ZombieMatchDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    GetBaseDataOnServer(std::move(onComplete), std::move(onFail));
}

void ZombieMatchDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    // Captures by reference, which holds because it is called only before this function returns.
    auto fail = [&](const std::string& why) {
        const std::string reason = std::string("ZombieMatchDataController: \"") + KEYBASEDATAONSERVER +
                                   "\" of the bundle \"" + kBundleName + "\" " + why;
        GetWorld().GetLog().Error(reason);
        if (onFail) onFail(reason);
    };
    std::optional<AssetBundleManager::Asset> asset =
        AssetBundleManager::Instance()->GetAssetBundle(kBundleName, KEYBASEDATAONSERVER);
    if (!asset || !asset->text) return fail("cannot be read");
    std::string error;
    std::optional<BaseData> data = Parse(*asset->text, &error);
    if (!data) return fail("is malformed: " + error);
    // Reached only after a full parse, so a failed load leaves the previous table untouched.
    baseData = std::move(*data);
    GetWorld().GetLog().Info("ZombieMatchDataController: " + Extension::SerializeObject(*baseData));
    // Runs before this call returns, with the new table already in place.
    if (onComplete) onComplete();
}

ZombieMatchDataController::LevelData* ZombieMatchDataController::GetLevelDataByLevelID(const std::string& levelID) {
    if (!baseData) return nullptr;
    // If two levels share an identifier, the first one wins.
    for (LevelData& level : baseData->ListLevelData)
        if (level.LevelID == levelID) return &level;
    return nullptr;
}

std::vector<std::string> ZombieMatchDataController::GetZombieIDAtLevel(const std::string& levelID,
                                                                       DifficultMode difficultMode) {
    std::vector<std::string> ids;
    const LevelData* level = GetLevelDataByLevelID(levelID);
    const DetailData* detail = level ? level->Detail(difficultMode) : nullptr;
    if (!detail) return ids;
    // Waves of A, B and then B, C, A give A, B, C. A group with an Amount of 0 still contributes
    // its kind.
    for (const auto& wave : detail->ListZombieWave)
        for (const auto& sequence : wave.ListSequence)
            if (std::find(ids.begin(), ids.end(), sequence.ZombieID) == ids.end()) ids.push_back(sequence.ZombieID);
    return ids;
}

}  // namespace game::zombie
