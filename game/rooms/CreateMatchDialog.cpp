/*
 * Edits the player limit and password of a new room and passes them to the matchmaking. The
 * buttons and the typed field both go through Clamp into currentMaxPlayers, and Show writes that
 * value back, so the field follows the stored limit.
 */
#include "game/rooms/CreateMatchDialog.h"

#include <charconv>

#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/rooms/MatchMatchingManager.h"
#include "platform/i18n/Localization.h"

namespace game {

void CreateMatchDialog::RegisterOps(engine::OpRegistrar<CreateMatchDialog>& ops) {
    ops.Add("IncreaseMaxPlayers", &CreateMatchDialog::IncreaseMaxPlayers);
    ops.Add("DescreaseMaxPlayers", &CreateMatchDialog::DescreaseMaxPlayers);
    ops.Add("MaxPlayerInputChanged", &CreateMatchDialog::MaxPlayerInputChanged);
    ops.Add("Create", &CreateMatchDialog::Create);
}

// With a maximum of 10, 11 becomes 10 and 1 becomes 2.
int CreateMatchDialog::Clamp(int value) {
    int max = MatchDataController::Instance()->baseData.MaxPlayers;
    if (value > max) return max;
    if (value < 2) return 2;
    return value;
}

void CreateMatchDialog::Show(int value) {
    // Written without notification, so that showing a value does not count as player input and
    // re-enter MaxPlayerInputChanged.
    if (auto* f = assignObjects.maxPlayers.Get()) f->SetTextWithoutNotify(std::to_string(value));
}

void CreateMatchDialog::OnShowDialog() {
    MatchDataController* data = MatchDataController::Instance();
    auto& loc = GetWorld().Service<platform::Localization>();
    currentMaxPlayers = data->baseData.MaxPlayers;
    // Mode and map come from the shared match state, which must be set before this dialog opens;
    // an unknown one shows an empty text.
    const auto* mode = data->GetGameModeBaseDataByID(MatchController::GameModeName(MatchController::S().currentGameMode));
    const auto* map = data->GetMapBaseDataByID(MatchController::S().currentMapID);
    if (auto* t = assignObjects.gameMode.Get()) t->SetText(mode ? loc.GetTerm("Gamemodes/" + mode->Name) : std::string());
    if (auto* t = assignObjects.map.Get()) t->SetText(map ? loc.GetTerm("Maps/" + map->Name) : std::string());
    Show(currentMaxPlayers);
    if (auto* f = assignObjects.password.Get()) f->SetTextWithoutNotify("");
}

void CreateMatchDialog::IncreaseMaxPlayers() {
    currentMaxPlayers = Clamp(currentMaxPlayers + 1);
    Show(currentMaxPlayers);
}

void CreateMatchDialog::DescreaseMaxPlayers() {
    currentMaxPlayers = Clamp(currentMaxPlayers - 1);
    Show(currentMaxPlayers);
}

void CreateMatchDialog::MaxPlayerInputChanged() {
    auto* f = assignObjects.maxPlayers.Get();
    if (!f) return;
    const std::string& text = f->GetText();
    int value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "8a" parses as 8; the end check
    // rejects it. Overflow is rejected through ec, while "-3" is a whole number and is clamped to
    // 2.
    bool whole = !text.empty() && ec == std::errc() && p == text.data() + text.size();
    // Not a whole number: the field shows again the limit that will be used.
    if (whole) currentMaxPlayers = Clamp(value);
    Show(currentMaxPlayers);
}

void CreateMatchDialog::Create() {
    // The limit sent is currentMaxPlayers, not the field's text, so rejected input never reaches
    // the room.
    std::string password = assignObjects.password ? assignObjects.password->GetText() : std::string();
    MatchMatchingManager::CreateMatch(password, currentMaxPlayers);
}

}  // namespace game
