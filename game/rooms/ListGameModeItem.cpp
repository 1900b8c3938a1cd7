/*
 * Fills one mode row, switches its highlight and hands a click to the battle dialog, which makes
 * the actual choice.
 */
#include "game/rooms/ListGameModeItem.h"

#include "engine/Engine.h"
#include "game/rooms/GoToBattleDialog.h"
#include "platform/i18n/Localization.h"

namespace game {

void ListGameModeItem::Set(const MatchDataController::GameModeBaseData& data) {
    // The row keeps its own copy, because OnClick needs the ID later.
    gameModeData = data;
    if (auto* t = gameModeName.Get())
        t->SetText(GetWorld().Service<platform::Localization>().GetTerm("Gamemodes/" + data.Name));
}

void ListGameModeItem::SetSelected(bool isSelected) {
    if (auto* icon = activeIcon.Get()) icon->SetActive(isSelected);
}

void ListGameModeItem::OnClick() {
    if (auto* dialog = GetWorld().FindObjectOfType<GoToBattleDialog>()) dialog->SetSelectedGameMode(gameModeData.ID);
}

}  // namespace game
