/*
 * Builds the panel shown before a match, fills its two columns and follows the match controller's
 * countdown. Build creates everything hidden, Set rebuilds the rows from the current match, and
 * Show opens the panel and starts the following. From then on Update compares the controller's
 * countdown text with the text on screen, and calls Close when the countdown has been seen and is
 * empty again. Close starts the hiding and passes on the stored callback after a delay.
 */
#include "game/battle/ReadyDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/UiParts.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/HudClips.h"
#include "game/battle/ListPlayerInMatchOverItem.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "platform/i18n/Localization.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using PlayerRole = MatchController::PlayerRole;
using GameMode = MatchController::GameMode;
using Record = character::CharacterDataController::CharacterDataInMatch;

namespace {

GameObject* Box(GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 at) {
    return ui::Box(parent, name, anchor, {0.5f, 0.5f}, size, at);
}

engine::Text* Label(GameObject& go, int size) { return ui::Label(go, size); }

// An animator whose first state, "Idle", does nothing, then `states`.
engine::Animator* AnimatorWith(GameObject& go, std::vector<engine::AnimatorState> states) {
    // The states are started by name with Play from Show, Close and Update, so those calls and the
    // clips passed in here share the same constants.
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    for (auto& s : states) layer.states.push_back(std::move(s));
    auto* a = go.AddComponent<engine::Animator>();
    a->SetController(ctl);
    return a;
}

}  // namespace

void ReadyDialog::RegisterOps(engine::OpRegistrar<ReadyDialog>& ops) { ops.Add("Close", &ReadyDialog::Close); }

ReadyDialog* ReadyDialog::Instance() { return engine::CurrentWorld().FindObjectOfType<ReadyDialog>(); }

// The columns are left empty here; Set fills them and can do so again for a later match.
ReadyDialog* ReadyDialog::Build(GameObject& canvas) {
    GameObject* root = canvas.GetWorld().CreateObject("ReadyDialog", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    auto* dialog = root->AddComponent<ReadyDialog>();
    // The component stays awake to follow the count; only what it shows opens and closes.
    GameObject* shown = canvas.GetWorld().CreateObject("Root", &root->GetTransform());
    engine::RectOf(*shown).Stretch();
    shown->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.55f));
    dialog->assignObjects.root = shown;
    GameObject* panel = Box(*shown, "Panel", {0.5f, 0.5f}, {640, 300}, {0, 0});
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0.08f, 0.1f, 0.16f, 0.95f));
    dialog->assignObjects.matchID = Label(*Box(*panel, "MatchID", {0.5f, 1}, {600, 30}, {0, -22}), 20);
    GameObject* count = Box(*panel, "TimeRemaining", {0.5f, 0.5f}, {80, 60}, {0, -10});
    dialog->assignObjects.timeRemaining = Label(*count, 40);
    dialog->assignObjects.timeRemainingAnimator = AnimatorWith(*count, {HudClips::Pulse(kCountState)});
    // Each column is 260 wide and centred 150 in from its side of the 640 wide panel. The left one
    // spans 20 to 280 and the right one 360 to 620, which leaves the 80 in the middle for the
    // count.
    dialog->assignObjects.listPlayerLeftRoot = Box(*panel, "ListPlayerLeftRoot", {0, 1}, {260, 220}, {150, -170});
    dialog->assignObjects.listPlayerRightRoot = Box(*panel, "ListPlayerRightRoot", {1, 1}, {260, 220}, {-150, -170});
    // The animator belongs on the dialog's own object, where Show and Close look for it, while its
    // clips move the child by the name "Root".
    AnimatorWith(*root, {HudClips::ScaleShow(kShowState, "Root", kClipSeconds),
                         HudClips::ScaleHide(kCloseState, "Root", kClipSeconds)});
    shown->SetActive(false);
    return dialog;
}

// Replaces all rows, so it can be called again as fighters arrive. The character data controller
// must exist by then, since the own record is read from it first.
void ReadyDialog::Set() {
    auto& world = GetWorld();
    const Record& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    std::string roomName;
    auto& rooms = platform::rooms::RoomsClient::Of(world);
    // Outside a room the name stays empty and the label ends after the colon.
    if (const auto* room = rooms.CurrentRoom()) roomName = room->properties.Text("RoomName");
    if (engine::Text* t = assignObjects.matchID.Get())
        t->SetText(world.Service<platform::Localization>().GetTerm("Match ID") + ":" + roomName);

    // Index 0 is a filler, so sides 1 and 2 can be used as indices directly.
    GameObject* columns[3] = {nullptr, assignObjects.listPlayerLeftRoot.Get(), assignObjects.listPlayerRightRoot.Get()};
    int rows[3] = {0, 0, 0};
    for (int side : {1, 2}) {
        if (!columns[side]) continue;
        // A copy of the list, because destroying a child changes the parent's own list during the
        // loop.
        const std::vector<engine::Transform*> children = columns[side]->GetTransform().Children();
        // Removed at once rather than later, so the old rows are gone before new ones take their
        // places and before Column reads the children.
        for (engine::Transform* child : children) world.DestroyImmediate(&child->GetGameObject());
    }
    auto addRow = [&](int side) -> ListPlayerInMatchOverItem* {
        if (!columns[side]) return nullptr;
        GameObject* go = world.GetResources().Instantiate(ListPlayerInMatchOverItem::kTemplate, &columns[side]->GetTransform());
        if (!go) return nullptr;
        // The row counter moves only once an object exists: the first row sits at 0, the second
        // one row height lower.
        engine::RectOf(*go).SetAnchoredPosition({0, -ListPlayerInMatchOverItem::kRowHeight * float(rows[side]++)});
        return go->GetComponent<ListPlayerInMatchOverItem>();
    };
    auto add = [&](const Record& r, int side) {
        // The identifier is compared before the team, since the own fighter is also a member of
        // its own team.
        const PlayerRole role =
            r.ID == own.ID ? PlayerRole::Me : (r.Team == own.Team ? PlayerRole::Teammate : PlayerRole::Enemy);
        if (auto* row = addRow(side)) row->Set(r, role);
    };

    MatchController* match = MatchController::Instance();
    if (match) {
        switch (MatchController::S().currentGameMode) {
            case GameMode::FreeKilling:
                if (match->ListPlayer.empty()) {
                    add(own, 1);
                    break;
                }
                {
                    // Sides alternate along the list, and this picks the starting side from the
                    // own rank. Where the rank equals the place in the list, the own fighter lands
                    // on the left: with rank 2 the first fighter goes right and the second, the
                    // own one, goes left.
                    int side = match->GetPlayerRank(own.ID, false) % 2 == 1 ? 1 : 2;
                    // Before the own fighter stands on the map it is not in the list: it counts as first.
                    if (!match->GetPlayerById(own.ID)) side = 1;
                    for (const auto& ref : match->ListPlayer) {
                        if (CharacterControllerInMatch* f = ref.Get(); f && f->data) add(*f->data, side);
                        // Flips for a skipped entry too, so a fighter that has gone does not shift
                        // the sides of those after it.
                        side = side == 1 ? 2 : 1;
                    }
                    // Takes the side that follows the last entry: the right after one listed
                    // fighter, the left after two.
                    if (!match->GetPlayerById(own.ID)) add(own, side);
                }
                break;
            case GameMode::TeamDeathmatch: {
                // The own fighter is left out here and added after the loop, so it appears exactly
                // once whether or not it is in the team list yet.
                for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(own.Team))
                    if (f->data && f->data->ID != own.ID) add(*f->data, 1);
                add(own, 1);
                for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(own.Team == 1 ? 2 : 1))
                    if (f->data) add(*f->data, 2);
                break;
            }
            default: break;
        }
    }
    MatchDataController* data = MatchDataController::Instance();
    // Whole-number division, so 5 places give 2 per column. Without match data the result is 0 and
    // no empty places are added.
    const int half = data ? data->baseData.MaxPlayers / 2 : 0;
    for (int side : {1, 2})
        while (rows[side] < half) {
            // When no row can be made the counter does not advance, so the loop has to be left or
            // it would never end.
            if (auto* row = addRow(side))
                row->SetNoPlayer();
            else
                break;
        }
}

// Stores the callback for this showing, replacing one that has not been used.
void ReadyDialog::Show(std::function<void()> onClose) {
    onCloseComplete = std::move(onClose);
    if (GameObject* r = assignObjects.root.Get()) r->SetActive(true);
    // Update reads an empty text as a count that has not begun. A number left from an earlier
    // showing would close the dialog at once while the countdown is still empty.
    if (engine::Text* t = assignObjects.timeRemaining.Get()) t->SetText({});
    if (auto* a = GetComponent<engine::Animator>()) a->Play(kShowState, 0, 0);
    counting = true;
    // Run here directly, so a countdown already in progress appears without waiting for the next
    // frame.
    Update();
}

// Following stops first, so Update cannot close the dialog again while it hides. A further call
// finds no callback and returns, which keeps it to one callback per Show.
void ReadyDialog::Close() {
    counting = false;
    // The closing state ends hidden; without an animator the dialog just goes.
    auto* a = GetComponent<engine::Animator>();
    if (a && a->HasState(0, kCloseState))
        a->Play(kCloseState, 0, 0);
    else if (GameObject* r = assignObjects.root.Get())
        r->SetActive(false);
    if (!onCloseComplete) return;
    auto done = std::move(onCloseComplete);
    // A moved-from function has no guaranteed content, so it is cleared explicitly for the check
    // above.
    onCloseComplete = nullptr;
    Delay(kCloseDelay, std::move(done));
}

// The count is the match controller's: the dialog shows it and closes once it has gone.
void ReadyDialog::Update() {
    if (!counting) return;
    MatchController* match = MatchController::Instance();
    const std::string count = match ? match->readyCountdown : std::string();
    // The comparison limits the beat to changes: a "3" that stays for many frames is written and
    // beaten once.
    if (engine::Text* t = assignObjects.timeRemaining.Get(); t && !count.empty() && t->GetText() != count) {
        t->SetText(count);
        // Each new number beats once.
        if (engine::Animator* beat = assignObjects.timeRemainingAnimator.Get()) beat->Play(kCountState, 0, 0);
    }
    // The last number stays on screen when the countdown empties, and that is what tells a
    // finished count from one not yet started. A match controller that disappears during the count
    // also gives an empty text and closes the dialog.
    if (count.empty() && assignObjects.timeRemaining.Get() && !assignObjects.timeRemaining.Get()->GetText().empty()) Close();
}

bool ReadyDialog::IsShown() const {
    GameObject* r = assignObjects.root.Get();
    return r && r->ActiveSelf();
}

// Any side other than 1 reads the right column. Rows come in child order, which is the order Set
// added them from the top down.
std::vector<std::string> ReadyDialog::Column(int side) const {
    std::vector<std::string> out;
    GameObject* column = side == 1 ? assignObjects.listPlayerLeftRoot.Get() : assignObjects.listPlayerRightRoot.Get();
    if (!column) return out;
    for (engine::Transform* child : column->GetTransform().Children())
        if (auto* row = child->GetGameObject().GetComponent<ListPlayerInMatchOverItem>())
            out.push_back(row->filled ? row->characterData.ID : std::string());
    return out;
}

}  // namespace game
