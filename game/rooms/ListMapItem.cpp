/*
 * Fills one map card, shows whether it is chosen and reports a click to the battle dialog by map
 * ID.
 */
#include "game/rooms/ListMapItem.h"

#include "engine/Engine.h"
#include "game/rooms/GoToBattleDialog.h"
#include "platform/i18n/Localization.h"

namespace game {

void ListMapItem::Set(const MatchDataController::MapBaseData& data) {
    mapData = data;
    auto& loc = GetWorld().Service<platform::Localization>();
    std::string key = "Maps/" + data.Name;
    std::string title = loc.HasTerm(key) ? loc.GetTerm(key) : std::string();
    // Without a term, or with an empty one, the raw map name is shown, so a card is not left
    // untitled for lack of a translation.
    if (auto* t = mapName.Get()) t->SetText(title.empty() ? data.Name : title);
    if (auto* i = image.Get()) i->SetSprite("BG_" + data.ID);
}

void ListMapItem::SetSelected(bool isSelected) {
    // At the default 1.15 a card of 280 by 220 is shown as 322 by 253.
    float s = isSelected ? selectedScale : 1.0f;
    GetGameObject().GetTransform().SetLocalScale({s, s, s});
    if (auto* tick = tickIcon.Get()) tick->GetGameObject().SetActive(isSelected);
}

void ListMapItem::OnClick() {
    if (auto* dialog = GetWorld().FindObjectOfType<GoToBattleDialog>()) dialog->SetSelectedMap(mapData.ID);
}

}  // namespace game
