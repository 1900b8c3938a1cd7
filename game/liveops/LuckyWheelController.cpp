/*
 * Shows the stored reward layout as icons on a turning physics body and takes a spin from the
 * button press to its prize. Spin works out the winning slot from the torque before the wheel
 * moves, so the prize is granted along with the spent spin and the turning only reveals it.
 * CheckStop samples the angle until the wheel rests; PayOut then shows the oldest pending prize,
 * draws the next layout and has Set rebuild the icons. pendingSpins and pendingPrizes carry a spin
 * between these steps. Set must have run before Spin, because the slots are counted from the icon
 * list.
 */
#include "game/liveops/LuckyWheelController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/GoalProgress.h"
#include "game/liveops/LiveOpsUi.h"
#include "game/liveops/MiniGameDataController.h"

namespace game::liveops {

namespace {

MiniGameDataController* Data() { return MiniGameDataController::Instance(); }

// The torque range of the table: element 0 inclusive, element 1 exclusive.
std::pair<int, int> ForceRange() {
    // A table with fewer than two entries falls back to 500 up to 799, so the draw in Spin and the
    // slowing of the ticks both have a range.
    const auto& f = Data()->baseData.luckyWheelBaseData.MinMaxWheelForce;
    if (f.size() < 2) return {500, 800};
    return {f[0], f[1]};
}

constexpr float kPi = 3.14159265358979f;

}  // namespace

// These names are used as strings elsewhere: the button made in Build names "Spin", and the
// repeating timers name "SetBorder" and "DecreaseChangingPlayWheelSound". A renamed operation has
// to change in both places.
void LuckyWheelController::RegisterOps(engine::OpRegistrar<LuckyWheelController>& ops) {
    ops.Add("Spin", &LuckyWheelController::Spin);
    ops.Add("CheckStop", &LuckyWheelController::CheckStop);
    ops.Add("PlayWheelSound", &LuckyWheelController::PlayWheelSound);
    ops.Add("DecreaseChangingPlayWheelSound", &LuckyWheelController::DecreaseChangingPlayWheelSound);
    ops.Add("SetBorder", &LuckyWheelController::SetBorder);
}

void LuckyWheelController::Awake() {
    // SetReward makes no icons while this template is null.
    assignObjects.rewardItem = GetWorld().GetResources().LoadTemplate(kRewardItem);
}

void LuckyWheelController::OnEnable() {
    Set();
    // The borders blink while the wheel shows.
    CancelInvoke("SetBorder");
    InvokeRepeating("SetBorder", 0.5f, 0.5f);
}

// OnEnable calls Set too. A second run does not double the icons, since the anchors and both lists
// are emptied first.
void LuckyWheelController::Start() { Set(); }

void LuckyWheelController::OnDisable() {
    CancelInvoke("SetBorder");
    // Closed or left mid-spin: the spin was spent, so the slot under the arrow is paid now.
    while (pendingSpins > 0) PayOut(false, false);
    // The delayed loops need no cancelling here: PlayWheelSound stops when it finds Idle, and
    // CheckStop stops when no spin is pending.
    status = Status::Idle;
    CancelInvoke("DecreaseChangingPlayWheelSound");
}

// Covers a wheel destroyed with spins still pending. After OnDisable the loop finds none left.
void LuckyWheelController::OnDestroy() {
    CancelInvoke();
    while (pendingSpins > 0) PayOut(false, false);
}

// Null when the rotating part is gone or carries no body. CheckStop then takes the wheel as still,
// and SlotAtRest reads the angle from the transform instead.
engine::Rigidbody2D* LuckyWheelController::Body() const {
    auto* part = assignObjects.rotationPart.Get();
    return part ? part->GetComponent<engine::Rigidbody2D>() : nullptr;
}

// ---------------------------------------------------------------- layout and icons

void LuckyWheelController::Set() {
    auto* data = Data();
    // The first showing draws the layout before the icons are made, so they show it at once.
    if (data->dataOnServer.currentLuckyWheelRewards.empty()) data->GetLuckyWheelRewards(true);
    // The order matters: SetRewardPositions empties and lists the anchors, and SetReward then puts
    // the icons on them.
    SetRewardPositions();
    SetReward();
    CheckCanSpin();
    listReward = data->dataOnServer.currentLuckyWheelRewards;
}

void LuckyWheelController::ArrangePieces(int slots) {
    engine::GameObject* pieces = assignObjects.pieces.Get();
    if (!pieces || slots <= 0) return;
    auto children = pieces->GetTransform().Children();
    // Existing pieces are reused and the shortfall is made: 10 children and 12 slots add Piece_10
    // and Piece_11.
    for (int i = int(children.size()); i < slots; ++i) {
        engine::GameObject* piece = ui::Object(*pieces, "Piece_" + std::to_string(i), {90, 90});
        auto* bg = piece->AddComponent<engine::Image>();
        bg->raycastTarget = false;
        ui::Object(*piece, "RewardPosition", {80, 80});
    }
    // Read again, because the first list lacks the pieces just added.
    children = pieces->GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        engine::GameObject& piece = children[i]->GetGameObject();
        const bool used = int(i) < slots;
        piece.SetActive(used);
        if (!used) continue;
        // Slot 0 at the top, then clockwise: turning the wheel by i slots brings slot i under
        // the arrow.
        const float step = 360.0f / float(slots);
        // With 10 slots the step is 36 degrees: slot 0 sits at 90, straight up, and slot 1 at 54,
        // about (112, 154) for a radius of 190.
        const float angle = 90.0f - step * float(i);
        engine::RectOf(piece).SetAnchoredPosition(
            {pieceRadius * std::cos(angle * kPi / 180), pieceRadius * std::sin(angle * kPi / 180)});
        // The piece turns with its place, by 0 for slot 0 and by -36 for slot 1 of 10, so its top
        // points away from the centre.
        piece.GetTransform().SetLocalRotation(engine::math::AngleAxis(angle - 90.0f, engine::Vec3(0, 0, 1)));
        if (auto* img = piece.GetComponent<engine::Image>())
            img->SetColor(i % 2 == 0 ? engine::Color(0.95f, 0.75f, 0.2f, 1) : engine::Color(0.85f, 0.3f, 0.25f, 1));
    }
}

void LuckyWheelController::SetRewardPositions() {
    listRewardPosition.clear();
    const int slots = int(Data()->dataOnServer.currentLuckyWheelRewards.size());
    ArrangePieces(slots);
    engine::GameObject* pieces = assignObjects.pieces.Get();
    if (!pieces) return;
    for (engine::Transform* child : pieces->GetTransform().Children()) {
        // Inactive pieces are the surplus ones. Leaving them out, with an anchor in each active
        // piece, keeps index i of the list equal to slot i.
        if (!child->GetGameObject().ActiveSelf()) continue;
        engine::GameObject* anchor = Extension::GetChildByName(&child->GetGameObject(), "RewardPosition", true);
        if (!anchor) continue;
        Extension::ClearAllChilds(anchor);
        listRewardPosition.push_back(anchor);
    }
}

void LuckyWheelController::SetReward() {
    listRewardItem.clear();
    const auto& layout = Data()->dataOnServer.currentLuckyWheelRewards;
    for (size_t i = 0; i < layout.size() && i < listRewardPosition.size(); ++i) {
        engine::GameObject* anchor = listRewardPosition[i].Get();
        if (!anchor || !assignObjects.rewardItem) continue;
        engine::GameObject* icon = Extension::AddChild(anchor, assignObjects.rewardItem, 0.5f);
        auto* item = icon ? icon->GetComponent<rewards::RewardItem>() : nullptr;
        if (!item) continue;
        item->Set(layout[i], false, true);
        // The icon is drawn at half size: its count in a larger type, so it stays readable.
        if (auto* q = item->txtQuantity.Get())
            if (auto* t = q->GetComponent<engine::Text>()) {
                t->fontSize = 40;
                engine::RectOf(*q).SetSize({160, 56});
            }
        // Spin indexes this list by slot and SlotAtRest divides the circle by its length, so both
        // rely on one icon per slot, in slot order.
        listRewardItem.push_back(item);
    }
    if (auto* part = assignObjects.rotationPart.Get()) {
        // New icons start from angle 0, with slot 0 under the arrow. The body keeps a rotation and
        // speed of its own, and SlotAtRest counts from that rotation, so it is reset as well.
        part->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
        if (auto* body = Body(); body && body->IsSimulated()) {
            body->SetRotation(0);
            body->SetAngularVelocity(0);
        }
    }
}

void LuckyWheelController::CheckCanSpin() { EnableSpinButton(Data()->SpinsAvailable() > 0); }

void LuckyWheelController::EnableSpinButton(bool isEnable) {
    auto* button = assignObjects.spinButton.Get();
    if (!button) return;
    button->Enable(isEnable);
    if (auto* img = button->GetGameObject().GetComponent<engine::Image>())
        img->SetColor(isEnable ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1));
}

void LuckyWheelController::SetBorder() {
    // Both flip at once. They alternate because Build starts border_2 hidden and border_1 shown.
    for (const auto& border : {assignObjects.border_1, assignObjects.border_2})
        if (auto* b = border.Get()) b->SetActive(!b->ActiveSelf());
}

// ---------------------------------------------------------------- the spin

void LuckyWheelController::Spin() {
    auto* data = Data();
    if (data->SpinsAvailable() <= 0) {
        CheckCanSpin();
        return;
    }
    GoalProgress::MiniGamePlayed();
    // Off while the spin is being spent. CheckCanSpin below turns it on again if spins are left,
    // so a further spin can start while the wheel still turns.
    EnableSpinButton(false);
    const auto [lo, hi] = ForceRange();
    rotationForce = float(GetWorld().GetRandom().Range(lo, hi));
    PendingPrize prize;
    // Computed before the torque is applied, from the angle the wheel has now.
    prize.slot = SlotAtRest(rotationForce);
    // Shared, because the prize is moved into pendingPrizes while the refusal callback still has
    // to reach the flag.
    prize.refused = std::make_shared<bool>(false);
    {
        // The spin and its prize go as one request: a game killed mid-spin has both or neither.
        PlayFabManager::OneWrite together;
        engine::Ref<MiniGameDataController> owner(data);
        // `before` is copied ahead of ConsumeWheelOfPown, so a refusal puts the spent spin back
        // and saves that. The flag keeps PayOut from showing a prize that was not granted.
        together.IfRefused([owner, refused = prize.refused, before = data->dataOnServer] {
            *refused = true;
            if (auto* d = owner.Get()) {
                d->dataOnServer = before;
                d->SaveDataOnServer();
                MiniGameDataController::S().spinsListeners.Raise();
            }
        });
        // Leaving here, before pendingSpins grows, means no payout is owed for a spin that was not
        // spent.
        if (!data->ConsumeWheelOfPown(1)) {
            CheckCanSpin();
            return;
        }
        if (prize.slot >= 0 && size_t(prize.slot) < listRewardItem.size())
            if (auto* item = listRewardItem[size_t(prize.slot)].Get())
                prize.show = rewards::RewardDataController::Instance()->GotRewardsShownLater({item->rewardData});
    }
    // The counter and the queue grow together, and PayOut takes one from both, oldest first.
    ++pendingSpins;
    pendingPrizes.push_back(std::move(prize));
    if (auto* body = Body()) body->AddTorque(rotationForce, engine::ForceMode2D::Force);
    status = Status::Spining;
    ScheduleCheckStop();
    // The panel and the button refresh with every change of spins.
    MiniGameDataController::S().spinsListeners.Raise();
    CheckCanSpin();
    timeStepWheel = 0.05f;
    changingPlayWheelSound = 40;
    // A tick still waiting from an earlier spin is dropped, otherwise two chains of ticks would
    // run side by side.
    if (tickTask) CancelDelay(tickTask);
    SchedulePlayWheelSound();
    CancelInvoke("DecreaseChangingPlayWheelSound");
    InvokeRepeating("DecreaseChangingPlayWheelSound", 1, 1);
}

void LuckyWheelController::ScheduleCheckStop() {
    // The wheel may be gone when the delay ends, so the callback tests this reference first.
    engine::Ref<LuckyWheelController> self(this);
    // Real time: the samples are half a second apart whatever the game's time scale.
    Delay(
        0.5f,
        [self] {
            if (self) self->CheckStop();
        },
        true);
}

void LuckyWheelController::CheckStop() {
    // A spin already paid (the wheel was closed meanwhile) has nothing left to detect.
    if (pendingSpins <= 0) return;
    auto* part = assignObjects.rotationPart.Get();
    const float z = part ? part->GetTransform().LocalRotation().z : 0.0f;
    auto* body = Body();
    // Unchanged and not turning: a paused game (time scale 0) leaves the angle unchanged too,
    // but not the wheel's speed.
    const bool still = !body || !body->IsSimulated() || std::fabs(body->AngularVelocity()) < kRestSpeed;
    // Both tests are needed. lastRotationZ is not reset between spins, so a first sample can match
    // an old one while the wheel turns; and a wheel slower than kRestSpeed may still be creeping
    // on.
    if (z == lastRotationZ && still) {
        status = Status::Idle;
        Finish();
        return;
    }
    lastRotationZ = z;
    ScheduleCheckStop();
}

void LuckyWheelController::SchedulePlayWheelSound() {
    engine::Ref<LuckyWheelController> self(this);
    tickTask = Delay(timeStepWheel, [self] {
        if (!self) return;
        // Cleared before the call, because PlayWheelSound stores the next tick's id in the same
        // field.
        self->tickTask = 0;
        self->PlayWheelSound();
    });
}

void LuckyWheelController::PlayWheelSound() {
    if (status == Status::Idle) return;
    AudioController::Instance()->PlaySound(kTickSound);
    const auto [lo, hi] = ForceRange();
    // The gap grows with each tick, less for a strong torque. With a range of 500 to 800 and a
    // torque of 650 it grows by 650 / 400000, about 0.0016 s, while the divisor's factor is 40,
    // and by about 0.016 s once that has fallen to 4.
    timeStepWheel += (float(hi + lo) - rotationForce) / (changingPlayWheelSound * 10000.0f);
    SchedulePlayWheelSound();
}

void LuckyWheelController::DecreaseChangingPlayWheelSound() {
    // Falls from 40 to 4 in nine calls and stays there, so the division in PlayWheelSound never
    // meets 0.
    if (changingPlayWheelSound > 4) changingPlayWheelSound -= 4;
}

int LuckyWheelController::SlotUnderArrow() const {
    auto* arrow = assignObjects.arrowPosition.Get();
    if (!arrow) return -1;
    const engine::Vec3 a = arrow->GetTransform().Position();
    float best = 100000;
    int slot = -1;
    for (size_t i = 0; i < listRewardItem.size(); ++i) {
        auto* item = listRewardItem[i].Get();
        if (!item) continue;
        const engine::Vec3 p = item->GetTransform().Position();
        const float d = std::hypot(p.x - a.x, p.y - a.y);
        // The strict comparison keeps the earlier of two equally near icons.
        if (d < best) {
            best = d;
            slot = int(i);
        }
    }
    return slot;
}

int LuckyWheelController::SlotAtRest(float torque) const {
    const int slots = int(listRewardItem.size());
    if (slots <= 0) return -1;
    float degrees = 0;
    auto* body = Body();
    if (body && body->IsSimulated()) {
        degrees = body->Rotation();
        // One step of torque, then the drag: the wheel turns torque x step / (inertia x drag).
        if (body->inertia > 0 && body->angularDrag > 0)
            degrees += torque * GetWorld().GetTime().fixedDeltaTime / body->inertia / body->angularDrag * 180 / kPi;
    } else if (auto* part = assignObjects.rotationPart.Get()) {
        const engine::Quat q = part->GetTransform().LocalRotation();
        // A turn about z stores the sine and cosine of half the angle in z and w, hence the
        // doubling: z = w = 0.707 gives 90 degrees.
        degrees = 2 * std::atan2(q.z, q.w) * 180 / kPi;
    }
    // Slot i is under the arrow after i slots of turn.
    const float step = 360.0f / float(slots);
    // Torque 650 with a physics step of 0.02 s, inertia 1 and drag 1.2 turns a wheel at angle 0 by
    // 10.83 radians, or 621 degrees. With 10 slots, 621 / 36 rounds to 17, which is slot 7 after
    // one full turn.
    int slot = int(std::lround(degrees / step)) % slots;
    // The remainder of a negative number is negative in C++, so -1 with 10 slots becomes 9.
    return slot < 0 ? slot + slots : slot;
}

void LuckyWheelController::Finish() {
    CancelInvoke("DecreaseChangingPlayWheelSound");
    PayOut(true, true);
}

void LuckyWheelController::PayOut(bool showCongratulation, bool rebuild) {
    if (pendingSpins > 0) --pendingSpins;
    PendingPrize prize;
    // With an empty queue the prize keeps slot -1 and no show function, so just the next layout is
    // drawn.
    if (!pendingPrizes.empty()) {
        prize = std::move(pendingPrizes.front());
        pendingPrizes.erase(pendingPrizes.begin());
    }
    // At rest the arrow shows the prize: a stop a hair past its slot is set back on it.
    const int slots = int(listRewardItem.size());
    auto* body = Body();
    if (showCongratulation && prize.slot >= 0 && slots > 0 && SlotUnderArrow() != prize.slot && body &&
        body->IsSimulated()) {
        const float step = 360.0f / float(slots);
        // Keeps the whole turns already made, so the correction is small: slot 7 of 10 at 621
        // degrees has (621 - 252) / 360, rounded to 1 turn, and is set to 612.
        const float turns = std::round((body->Rotation() - float(prize.slot) * step) / 360.0f);
        body->SetRotation(float(prize.slot) * step + turns * 360.0f);
    }
    // A wheel closed mid-spin skips this; its prize was already granted in Spin.
    if (showCongratulation && prize.show && !(prize.refused && *prize.refused)) prize.show(nullptr);
    listReward = Data()->GetLuckyWheelRewards(true);
    if (rebuild) {
        Set();
    } else {
        // The icons show the next layout when the wheel is shown again.
        listRewardItem.clear();
    }
}

// ---------------------------------------------------------------- the template

LuckyWheelController* LuckyWheelController::Build(engine::GameObject& root, engine::GameObject& owner, int slots) {
    // The component sits on `owner`, which is also the click target of the button below, so "Spin"
    // reaches it.
    auto* wheel = owner.AddComponent<LuckyWheelController>();
    auto& a = wheel->assignObjects;
    engine::GameObject* frame = ui::Object(root, "Wheel", {520, 520});
    a.border_1 = &ui::Picture(*frame, "Border_1", {500, 500}, {0, 0}, {1, 0.85f, 0.3f, 1})->GetGameObject();
    a.border_2 = &ui::Picture(*frame, "Border_2", {500, 500}, {0, 0}, {1, 1, 1, 1})->GetGameObject();
    a.border_2->SetActive(false);
    engine::GameObject* part = ui::Object(*frame, "RotationPart", {470, 470});
    part->AddComponent<engine::Image>()->SetColor(engine::Color(0.25f, 0.2f, 0.45f, 1));
    part->GetComponent<engine::Image>()->raycastTarget = false;
    // A flywheel: about two turns and five seconds for the table's torques.
    auto* body = part->AddComponent<engine::Rigidbody2D>();
    body->freezePosition = true;
    body->mass = 1;
    // SlotAtRest reads the inertia and the drag from the body, so changing them alters the length
    // of a spin and the predicted slot together.
    body->inertia = 1;
    body->angularDrag = 1.2f;
    a.rotationPart = part;
    a.pieces = ui::Object(*part, "Pieces", {470, 470});
    ui::Picture(*part, "Hub", {80, 80}, {0, 0}, {0.95f, 0.9f, 0.8f, 1});
    // Needs `pieces` assigned just above. The pieces stay without icons until Set runs.
    wheel->ArrangePieces(slots);
    // Hung on the frame, not on the turning part, so it stays in place. Its inner point lies at
    // 265 - 75 = 190, the default pieceRadius, where the top icon rests.
    engine::GameObject* arrow = ui::Object(*frame, "Arrow", {30, 50}, {0, 265});
    ui::Picture(*arrow, "Pointer", {30, 50}, {0, 0}, {0.9f, 0.15f, 0.15f, 1});
    a.arrowPosition = ui::Object(*arrow, "ArrowPosition", {10, 10}, {0, -75});
    engine::GameObject* spin = ui::Button(root, owner, "SpinButton", "Spin", "Spin", {220, 70}, {0, -300},
                                          engine::Color(1, 1, 1, 1));
    if (auto* label = Extension::TextOf(spin)) label->SetColor(engine::Color(0.1f, 0.1f, 0.2f, 1));
    a.spinButton = spin->GetComponent<ButtonController>();
    return wheel;
}

}  // namespace game::liveops
