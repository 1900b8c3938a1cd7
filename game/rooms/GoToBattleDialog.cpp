/*
 * Lets the player choose a game mode and a map, then start, create or join a match if there is
 * enough energy. Opening the dialog rebuilds both lists from the match data and selects the first
 * entry of each. Selections are kept here and also written to MatchController's shared state,
 * where the create dialog reads them. Choosing a map only sets a target position; OnUpdate slides
 * the map list towards it over the following frames.
 */
#include "game/rooms/GoToBattleDialog.h"

#include "engine/ui/RectTransform.h"
#include "game/battle/MatchDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/Extension.h"
#include "game/rooms/ListGameModeItem.h"
#include "game/rooms/ListMapItem.h"
#include "game/rooms/MatchMatchingManager.h"

namespace game {

void GoToBattleDialog::RegisterOps(engine::OpRegistrar<GoToBattleDialog>& ops) {
    ops.Add("NextMap", &GoToBattleDialog::NextMap);
    ops.Add("PrevMap", &GoToBattleDialog::PrevMap);
    ops.Add("QuickMatchButtonOnClick", &GoToBattleDialog::QuickMatchButtonOnClick);
    ops.Add("CreateMatch", &GoToBattleDialog::CreateMatch);
    ops.Add("JoinMatch", &GoToBattleDialog::JoinMatch);
}

void GoToBattleDialog::OnStart() {
    if (auto* t = txtEnergyRequire.Get()) t->SetText(std::to_string(MatchDataController::Instance()->baseData.EnergyRequire));
}

void GoToBattleDialog::OnShowDialog() {
    auto& res = GetWorld().GetResources();
    modeTemplate = res.LoadTemplate(ListGameModeItem::kTemplate);
    mapTemplate = res.LoadTemplate(ListMapItem::kTemplate);
    // Both start values are needed before a map is selected, since SetSelectedMap computes the
    // slide target from the first position.
    newListMapGridPositionX = kFirstListMapGridPositionX;
    firstListMapGridPositionX = kFirstListMapGridPositionX;
    SetListGameMode();
    if (!listGameModeItem.empty()) {
        if (ListGameModeItem* first = listGameModeItem.front().Get()) SetSelectedGameMode(first->gameModeData.ID);
    }
    SetListMap();
    // Selection by index reads listMapItems, so it has to come after SetListMap has filled it.
    SetSelectedMap(0);
}

void GoToBattleDialog::SetListGameMode() {
    // References and rows are dropped together, so opening the dialog again does not double the
    // list. This happens before the template check: without a template the list stays empty.
    listGameModeItem.clear();
    Extension::ClearAllChilds(listGameModeRoot.Get());
    if (!modeTemplate || !listGameModeRoot) return;
    for (const auto& mode : MatchDataController::Instance()->baseData.listGameMode) {
        engine::GameObject* row = Extension::AddChild(listGameModeRoot.Get(), modeTemplate);
        if (!row) continue;
        row->SetName("Mode_" + mode.ID);
        auto* item = row->GetComponent<ListGameModeItem>();
        if (!item) continue;
        item->Set(mode);
        listGameModeItem.emplace_back(item);
    }
}

void GoToBattleDialog::SetSelectedGameMode(const std::string& gameModeID) {
    // All rows are cleared first, then the first match is marked, so at most one row is selected
    // even if an identifier occurs twice.
    for (auto& r : listGameModeItem)
        if (ListGameModeItem* item = r.Get()) item->SetSelected(false);
    for (auto& r : listGameModeItem)
        if (ListGameModeItem* item = r.Get(); item && item->gameModeData.ID == gameModeID) {
            item->SetSelected(true);
            break;
        }
    // A mode the game does not know stays unselected rather than becoming a guess.
    auto mode = MatchController::ParseGameMode(gameModeID);
    // Leaving here keeps the previous mode both in this dialog and in the shared state.
    if (!mode) {
        GetWorld().GetLog().Warning("GoToBattleDialog: unknown game mode \"" + gameModeID + "\"");
        return;
    }
    currentGameMode = *mode;
    MatchController::S().currentGameMode = *mode;
}

void GoToBattleDialog::SetListMap() {
    listMapItems.clear();
    Extension::ClearAllChilds(listMapRoot.Get());
    if (!mapTemplate || !listMapRoot) return;
    for (const auto& map : MatchDataController::Instance()->baseData.listMap) {
        engine::GameObject* row = Extension::AddChild(listMapRoot.Get(), mapTemplate);
        if (!row) continue;
        row->SetName(map.ID);
        auto* item = row->GetComponent<ListMapItem>();
        if (!item) continue;
        item->Set(map);
        listMapItems.emplace_back(item);
    }
}

void GoToBattleDialog::SetSelectedMap(int mapIndex) {
    // No maps configured: nothing to select.
    if (mapIndex < 0 || mapIndex >= int(listMapItems.size())) return;
    // The index is a position among the rows actually built, so it is turned into the map's
    // identifier and the other overload does the work.
    if (ListMapItem* item = listMapItems[size_t(mapIndex)].Get()) SetSelectedMap(item->mapData.ID);
}

void GoToBattleDialog::SetSelectedMap(const std::string& mapID) {
    for (auto& r : listMapItems)
        if (ListMapItem* item = r.Get()) item->SetSelected(false);
    ListMapItem* found = GetMapItemByID(mapID);
    if (found) found->SetSelected(true);
    currentSelectedMapItem = found;
    currentSelectedMapItemIndex = GetMapItemIndex(mapID);
    int index = currentSelectedMapItemIndex;
    // The first two maps leave the list at its start. From the third on it moves left one spacing
    // per map: index 2 gives the start minus one kMapSpacing, index 3 minus two.
    newListMapGridPositionX = index < 2 ? firstListMapGridPositionX
                                        : firstListMapGridPositionX - (float(index) * kMapSpacing - kMapSpacing);
    // Starts the slide; without it OnUpdate returns at once and the new target has no effect.
    selectChanged = true;
    currentMapID = mapID;
    MatchController::S().currentMapID = mapID;
}

ListMapItem* GoToBattleDialog::GetMapItemByID(const std::string& mapID) {
    for (auto& r : listMapItems)
        if (ListMapItem* item = r.Get(); item && item->mapData.ID == mapID) return item;
    return nullptr;
}

// Gives 0 for the first map and also when nothing matches; GetMapItemByID tells the two apart by
// returning null.
int GoToBattleDialog::GetMapItemIndex(const std::string& mapID) {
    for (size_t i = 0; i < listMapItems.size(); ++i)
        if (ListMapItem* item = listMapItems[i].Get(); item && item->mapData.ID == mapID) return int(i);
    return 0;
}

void GoToBattleDialog::NextMap() {
    // The size is cast to int before subtracting, so an empty list gives -1 and the test fails,
    // where an unsigned 0 - 1 would wrap to a huge number. The selection stops at the last map and
    // does not wrap round.
    if (currentSelectedMapItemIndex < int(listMapItems.size()) - 1) SetSelectedMap(currentSelectedMapItemIndex + 1);
}

void GoToBattleDialog::PrevMap() {
    if (currentSelectedMapItemIndex > 0) SetSelectedMap(currentSelectedMapItemIndex - 1);
}

void GoToBattleDialog::OnUpdate() {
    if (!selectChanged || !listMapRoot) return;
    auto& rect = engine::RectOf(*listMapRoot.Get());
    engine::Vec2 pos = rect.AnchoredPosition();
    float x = pos.x;
    float t = newListMapGridPositionX;
    // Scaled by the frame time, so the slide has the same speed at any frame rate.
    float step = kSlideSpeed * GetWorld().GetTime().deltaTime;
    if (x > t) {
        x -= step;
        // The last step is cut to the target, or the list would swing back and forth around it.
        // From 100 to 70 in steps of 20, x goes to 80, then 60 is cut to 70 and the slide ends.
        if (x <= t) {
            x = t;
            selectChanged = false;
        }
    } else if (x < t) {
        x += step;
        if (x >= t) {
            x = t;
            selectChanged = false;
        }
    }
    rect.SetAnchoredPosition({x, pos.y});
}

// Having exactly the required energy is enough. Nothing is deducted here, but a failed check opens
// a dialog, so call it only in answer to a player's action.
bool GoToBattleDialog::CheckEnergy() {
    int need = MatchDataController::Instance()->baseData.EnergyRequire;
    int have = economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies;
    if (have >= need) return true;
    // As the zombie levels do: no match without the energy it takes; the refill opens instead.
    DialogController::Show("BuyEnergyDialog");
    return false;
}

void GoToBattleDialog::QuickMatchButtonOnClick() {
    if (!CheckEnergy()) return;
    // This dialog is closed before matchmaking starts; CreateMatch and JoinMatch open a further
    // form instead and make no close call here.
    CloseImmediately();
    MatchMatchingManager::Instance()->QuickMatch(true, false);
}

void GoToBattleDialog::CreateMatch() {
    if (!CheckEnergy()) return;
    DialogController::Show("CreateMatchDialog", {}, nullptr, true, 1, false);
}

void GoToBattleDialog::JoinMatch() {
    if (!CheckEnergy()) return;
    DialogController::Show("JoinMatchDialog", {}, nullptr, true, 1, false);
}

}  // namespace game
