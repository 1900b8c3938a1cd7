/*
 * Lets the player pick a zombie level and difficulty, then starts the match. Showing the dialog
 * chooses a level, rebuilds the level buttons and fills the detail pane; a click on a level or a
 * difficulty changes currentLevelData or currentDifficultMode and runs SetLevelDetail again, which
 * redraws what depends on them. Both start paths check unlock level and energy, then meet in
 * StartMatch, which writes the choice into static state and loads the map. The button list must be
 * built before SetLevelDetail runs, because the chosen button is looked up there.
 */
#include "game/zombie/ZombieMatchSelectionDialog.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "platform/i18n/Localization.h"

namespace game::zombie {

using engine::GameObject;

namespace {

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

void SetActive(GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

// --- The level button.

void ZombieLevelSelectionButton::Set(const ZombieMatchDataController::LevelData& level) {
    levelID = level.LevelID;
    // Terms and sprites are derived from the level ID: an ID of "A" needs the term "A_Name" and
    // the sprite "A_SelectionButton".
    SetText(assignObjects.levelName.Get(), Term(level.LevelID + "_Name"));
    if (engine::Image* bg = assignObjects.bg.Get()) bg->SetSprite(level.LevelID + "_SelectionButton");
    SetActive(assignObjects.borderSelected.Get(), false);
}

void ZombieLevelSelectionButton::OnClick() {
    auto* dialog = GetWorld().FindObjectOfType<ZombieMatchSelectionDialog>();
    if (!dialog) return;
    // The difficulty goes back to Easy before SetLevelDetail reads it, so a new level does not
    // open on the mode chosen for the previous one.
    dialog->currentDifficultMode = ZombieMatchDataController::DifficultMode::Easy;
    dialog->SetLevelDetail(levelID);
}

// Turns the border off on the listed buttons, this one included, and then its own on; in the other
// order the loop would clear the border just set.
void ZombieLevelSelectionButton::Select() {
    if (auto* dialog = GetWorld().FindObjectOfType<ZombieMatchSelectionDialog>())
        for (auto& [id, button] : dialog->listZombieLevelSelectionButtons)
            if (button.Get()) button->Deselect();
    SetActive(assignObjects.borderSelected.Get(), true);
}

void ZombieLevelSelectionButton::Deselect() { SetActive(assignObjects.borderSelected.Get(), false); }

// --- The dialog.

void ZombieMatchSelectionDialog::RegisterOps(engine::OpRegistrar<ZombieMatchSelectionDialog>& ops) {
    // The dialog's buttons and Invoke name these operations as strings, so a rename here has to be
    // repeated in BuildDialog and GoToFindTeam.
    ops.Add("SelectEasy", &ZombieMatchSelectionDialog::SelectEasy);
    ops.Add("SelectNormal", &ZombieMatchSelectionDialog::SelectNormal);
    ops.Add("SelectHard", &ZombieMatchSelectionDialog::SelectHard);
    ops.Add("GoToSolo", &ZombieMatchSelectionDialog::GoToSolo);
    ops.Add("GoToFindTeam", &ZombieMatchSelectionDialog::GoToFindTeam);
    ops.Add("FoundTeam", &ZombieMatchSelectionDialog::FoundTeam);
}

// Takes the level named by the first parameter, or else the first level of the table. An empty
// table leaves currentLevelData null, which the later steps accept.
void ZombieMatchSelectionDialog::OnShowDialog() {
    auto* table = ZombieMatchDataController::Instance();
    currentLevelData = nullptr;
    if (!parameters.empty()) currentLevelData = table->GetLevelDataByLevelID(parameters[0]);
    else if (table->baseData && !table->baseData->ListLevelData.empty())
        currentLevelData = &table->baseData->ListLevelData.front();
    currentDifficultMode = DifficultMode::Easy;
    Set();
}

void ZombieMatchSelectionDialog::Set() {
    SetListSelectionButton();
    // The empty ID means keep the current level; the list is built first so that its button can be
    // found and highlighted.
    SetLevelDetail("");
}

void ZombieMatchSelectionDialog::SetListSelectionButton() {
    listZombieLevelSelectionButtons.clear();
    GameObject* grid = assignObjects.levelSelectionButtonGrid.Get();
    if (!grid) return;
    Extension::ClearAllChilds(grid);
    const auto& table = ZombieMatchDataController::Instance()->baseData;
    if (!table) return;
    for (const LevelData& level : table->ListLevelData) {
        GameObject* go = Extension::AddChild(grid, ZombieLevelSelectionButton::kTemplate);
        auto* button = go ? go->GetComponent<ZombieLevelSelectionButton>() : nullptr;
        if (!button) continue;
        go->SetName(level.LevelID);  // so each button has a path of its own
        button->Set(level);
        // Level IDs have to be unique: a second level with the same ID would replace the first
        // one's entry, and Select could no longer deselect that button.
        listZombieLevelSelectionButtons[level.LevelID] = button;
    }
}

const ZombieMatchDataController::DetailData* ZombieMatchSelectionDialog::Detail() const {
    return currentLevelData ? currentLevelData->Detail(currentDifficultMode) : nullptr;
}

int ZombieMatchSelectionDialog::PlayerLevel() const {
    return character::CharacterDataController::Instance()->currentCharacterData.Level;
}

// Redraws the detail pane for the given level, or for the current one when the ID is empty. The
// level is switched before Detail() is read, so the record belongs to the new level.
void ZombieMatchSelectionDialog::SetLevelDetail(const std::string& levelID) {
    if (!levelID.empty()) currentLevelData = ZombieMatchDataController::Instance()->GetLevelDataByLevelID(levelID);
    const auto* detail = Detail();
    // Nothing to start without a level, or on a difficulty the level does not have.
    SetActive(assignObjects.buttons.Get(), false);
    if (!currentLevelData) return;
    auto& d = assignObjects.levelDetail;
    SetText(d.levelName.Get(), Term(currentLevelData->LevelID + "_Name"));
    if (engine::Text* t = d.currentDifficult.Get()) {
        t->SetText(Term(ZombieMatchDataController::DifficultModeName(currentDifficultMode)));
        // The mode's value doubles as the index into difficultModeButtons, so those entries must
        // stay in enum order for the heading to take the right colour.
        const size_t i = size_t(currentDifficultMode);
        if (i < assignObjects.difficultModeButtons.size())
            if (engine::Text* title = assignObjects.difficultModeButtons[i].title.Get()) t->SetColor(title->GetColor());
    }
    if (engine::Image* bg = d.levelBG.Get()) bg->SetSprite(currentLevelData->LevelID + "_Feature");
    auto it = listZombieLevelSelectionButtons.find(currentLevelData->LevelID);
    if (it != listZombieLevelSelectionButtons.end() && it->second.Get()) it->second->Select();
    SetDifficultMode();
    // The notice has no reference of its own: it is the parent of the unlockAtLevel text, so
    // moving that text changes what is shown and hidden here.
    GameObject* lockedNotice = nullptr;
    if (engine::Text* u = assignObjects.unlockAtLevel.Get())
        if (engine::Transform* p = u->GetTransform().Parent()) lockedNotice = &p->GetGameObject();
    // Without a record for this difficulty the rewards, time and notice are cleared, and the start
    // buttons stay hidden from the call above.
    if (!detail) {
        SetRewardPreview(nullptr);
        SetText(d.maxTime.Get(), "");
        SetActive(lockedNotice, false);
        return;
    }
    SetText(d.maxTime.Get(), Master::ConvertSecondsToMinutes(detail->LimitTime));
    SetRewardPreview(detail);
    // Reaching the level exactly is enough: with UnlockAtLevel 10, a level 9 player sees the
    // notice with "10" and a level 10 player sees the start buttons.
    const bool unlocked = PlayerLevel() >= detail->UnlockAtLevel;
    SetActive(assignObjects.buttons.Get(), unlocked);
    SetActive(lockedNotice, !unlocked);
    if (!unlocked) SetText(assignObjects.unlockAtLevel.Get(), std::to_string(detail->UnlockAtLevel));
    SetText(assignObjects.energyRequireForSOLO.Get(), std::to_string(detail->EnergyRequireForSOLO));
    SetText(assignObjects.energyRequireForTeam.Get(), std::to_string(detail->EnergyRequireForTeam));
}

ZombieMatchSelectionDialog::RewardPreview ZombieMatchSelectionDialog::PreviewOf(
    const rewards::RewardDataController::BonusRewardsInMatchOver& table) {
    RewardPreview out;
    auto has = [](const std::string& id, const char* word) { return id.find(word) != std::string::npos; };
    for (const auto& row : table.RandomPickRewards.ListRewardDetail) {
        // A melee box's identifier does not contain the gun box's word, nor the other way.
        if (has(row.RewardID, "GunFragsBox") && !has(row.RewardID, "SecondWeaponFragsBox")) out.gunFragsBox = row.RewardID;
        if (has(row.RewardID, "SecondWeaponFragsBox")) out.secondWeaponFragsBox = row.RewardID;
        if (has(row.RewardID, "Gemstone")) out.gemstones.push_back(row.RewardID);
    }
    return out;
}

std::optional<ZombieMatchSelectionDialog::GemstoneRange> ZombieMatchSelectionDialog::ParseGemstoneRange(
    const std::string& rewardID) {
    // Splitting "Gemstone_Red_1_3" gives Gemstone, Red, 1 and 3, which become the id
    // "Gemstone_Red" and the levels 1 to 3. The type must hold no underscore:
    // "Gemstone_Dark_Red_1_3" is refused because its third part is "Red", not a number.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = rewardID.find('_', from)) != std::string::npos; from = at + 1)
        parts.push_back(rewardID.substr(from, at - from));
    parts.push_back(rewardID.substr(from));
    if (parts.size() < 4) return std::nullopt;
    // The whole part must be a number that fits an int: "3a" stops before the end, and an empty or
    // too large part sets ec.
    auto whole = [](const std::string& t, int& v) {
        const char* end = t.data() + t.size();
        auto [p, ec] = std::from_chars(t.data(), end, v);
        return ec == std::errc() && p == end;
    };
    GemstoneRange r;
    if (!whole(parts[2], r.minLevel) || !whole(parts[3], r.maxLevel)) return std::nullopt;
    r.id = parts[0] + "_" + parts[1];
    return r;
}

void ZombieMatchSelectionDialog::SetRewardPreview(const ZombieMatchDataController::DetailData* detail) {
    GameObject* grid = assignObjects.levelDetail.rewardGrid.Get();
    if (!grid) return;
    // Cleared before the null check, so a difficulty without a record does not keep the previous
    // icons.
    Extension::ClearAllChilds(grid);
    if (!detail) return;
    const RewardPreview preview = PreviewOf(detail->bonusRewardsWhenComplete);
    const Statics& s = S();
    if (s.addFragsIcon) {
        if (!preview.gunFragsBox.empty())
            for (const std::string& id : weapons::GunDataController::Instance()->GetListFragsInGunFragsBox(preview.gunFragsBox))
                s.addFragsIcon(*grid, id);
        if (!preview.secondWeaponFragsBox.empty())
            for (const std::string& id :
                 weapons::SecondWeaponDataController::Instance()->GetListFragsInSecondWeaponFragsBox(preview.secondWeaponFragsBox))
                s.addFragsIcon(*grid, id);
    }
    for (const std::string& id : preview.gemstones) {
        const auto range = ParseGemstoneRange(id);
        if (!range) {
            GetWorld().GetLog().Error("ZombieMatchSelectionDialog: the bonus reward \"" + id + "\" is no gemstone range");
            continue;
        }
        if (s.addGemstoneIcon) s.addGemstoneIcon(*grid, range->id, range->minLevel, range->maxLevel);
    }
}

void ZombieMatchSelectionDialog::SetDifficultMode() {
    const int level = PlayerLevel();
    for (size_t i = 0; i < assignObjects.difficultModeButtons.size(); ++i) {
        auto& b = assignObjects.difficultModeButtons[i];
        // With two records in ListDetailData the third button is hidden. The flag also guards the
        // index in the lock test below.
        const bool exists = currentLevelData && i < currentLevelData->ListDetailData.size();
        // A difficulty the level does not have is not offered.
        SetActive(b.button.Get(), exists);
        // The lock is only a mark: a locked difficulty can still be selected, which shows its
        // unlock level and hides the start buttons.
        SetActive(b.lockIcon.Get(), exists && level < currentLevelData->ListDetailData[i].UnlockAtLevel);
    }
    EnableDifficultMode(int(currentDifficultMode));
}

void ZombieMatchSelectionDialog::EnableDifficultMode(int difficultModeIndex) {
    DisableAllDifficultMode();
    if (difficultModeIndex >= 0 && size_t(difficultModeIndex) < assignObjects.difficultModeButtons.size())
        SetActive(assignObjects.difficultModeButtons[size_t(difficultModeIndex)].activeIcon.Get(), true);
}

void ZombieMatchSelectionDialog::DisableAllDifficultMode() {
    for (auto& b : assignObjects.difficultModeButtons) SetActive(b.activeIcon.Get(), false);
}

void ZombieMatchSelectionDialog::DifficultModeSelected(int difficultIndex) {
    // Checked before the cast, so an index outside the enum leaves the current mode and the pane
    // as they were.
    if (difficultIndex < 0 || difficultIndex > int(DifficultMode::Hard)) return;
    currentDifficultMode = DifficultMode(difficultIndex);
    SetLevelDetail("");
}

void ZombieMatchSelectionDialog::GoToSolo() {
    const auto* detail = Detail();
    // The level is checked again because the operation is reached by name, whatever the visibility
    // of the button.
    if (!detail || PlayerLevel() < detail->UnlockAtLevel) return;
    // Having exactly the cost is enough. Energy is only compared here, not deducted; a shortfall
    // opens the purchase dialog in place of the match.
    if (economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies >= detail->EnergyRequireForSOLO)
        StartMatch(1);
    else
        DialogController::Show("BuyEnergyDialog", {}, nullptr, true);
}

void ZombieMatchSelectionDialog::GoToFindTeam() {
    const auto* detail = Detail();
    if (!detail || PlayerLevel() < detail->UnlockAtLevel) return;
    if (economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies < detail->EnergyRequireForTeam) {
        DialogController::Show("BuyEnergyDialog", {}, nullptr, true);
        return;
    }
    CancelInvoke("FoundTeam");
    isFindingTeam = true;
    // The callback may run after the dialog is gone, so it holds a Ref and checks it before use,
    // not a bare this.
    engine::Ref<ZombieMatchSelectionDialog> self(this);
    DialogController::ShowLoadingAlertDialog("Finding Team...", true, [self] {
        if (auto* d = self.Get()) {
            d->CancelInvoke("FoundTeam");
            d->isFindingTeam = false;
        }
    });
    Invoke("FoundTeam", float(GetWorld().GetRandom().Range(2, 5)));
}

void ZombieMatchSelectionDialog::FoundTeam() {
    // Calling off the search clears the flag, so a late call does nothing; clearing it here as
    // well lets one search start at most one match.
    if (!isFindingTeam) return;
    isFindingTeam = false;
    const auto& table = ZombieMatchDataController::Instance()->baseData;
    StartMatch(table ? table->MaxPlayersInTeam : 5);
}

void ZombieMatchSelectionDialog::StartMatch(int maxPlayers) {
    if (!currentLevelData) return;
    auto& s = ZombieMatchController::S();
    // The choice goes into statics before the load begins, so it does not depend on this dialog
    // living on through the scene change.
    s.levelID = currentLevelData->LevelID;
    s.difficultMode = currentDifficultMode;
    s.maxPlayer = maxPlayers;
    Master::S().currentGameMode = Master::GameMode::Zombie;
    LoadScene::Load(currentLevelData->MapID, Term(currentLevelData->LevelID + "_Name"),
                    Term(ZombieMatchDataController::DifficultModeName(currentDifficultMode)),
                    currentLevelData->LevelID + "_Feature", nullptr, 0.5f, true);
}

}  // namespace game::zombie
