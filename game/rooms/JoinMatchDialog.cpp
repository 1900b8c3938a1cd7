/*
 * Screens what was typed before a join. Join stops at a blank room number and tints its field; any
 * other input goes to MatchMatchingManager together with the password. The next edit of the number
 * turns the field white again.
 */
#include "game/rooms/JoinMatchDialog.h"

#include "engine/ui/Graphic.h"
#include "game/rooms/MatchMatchingManager.h"

namespace game {

void JoinMatchDialog::RegisterOps(engine::OpRegistrar<JoinMatchDialog>& ops) {
    ops.Add("OnMatchIDInputTextChanged", &JoinMatchDialog::OnMatchIDInputTextChanged);
    ops.Add("Join", &JoinMatchDialog::Join);
}

void JoinMatchDialog::OnMatchIDInputTextChanged() {
    if (auto* f = assignObjects.matchID.Get())
        if (auto* g = f->targetGraphic.Get()) g->SetColor(engine::Color(1, 1, 1, 1));
}

void JoinMatchDialog::Join() {
    auto* f = assignObjects.matchID.Get();
    std::string id = f ? f->GetText() : std::string();
    // An empty string also yields npos, so a missing field is refused like one holding only
    // blanks.
    if (id.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (f)
            if (auto* g = f->targetGraphic.Get()) g->SetColor(kInvalidColor);
        return;
    }
    std::string password = assignObjects.password ? assignObjects.password->GetText() : std::string();
    MatchMatchingManager::JoinMatch(id, password);
}

}  // namespace game
