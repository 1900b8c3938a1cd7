/*
 * Turns touches on an item button into item use by the own fighter. The touch receiver passes
 * down, drag and up to the button, whose press picks a branch by a word in the lowercased item ID.
 * Instant items act, take a unit and call `Set` to read the quantity again. Aimed items install
 * drag and release callbacks, which share `mousePointOnMap` and `foundGround`; the release ends
 * the aim first and takes a unit only if a throw or a rocket really started. `Countdown` runs
 * beside this on a timer and drains the overlay of timed items.
 */
#include "game/battle/ItemInMatchUI.h"

#include <cctype>
#include <set>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/TutorialController.h"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kButtonSize = 76;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Has(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

GameObject* Part(GameObject& parent, const char* name, Vec2 size, Vec2 at) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetSize(size);
    r.SetAnchoredPosition(at);
    return go;
}

// Builds the button in code and fills `assignObjects` as it goes. Only the background and the
// quantity box keep their default raycast setting; the other graphics switch it off so that they
// do not catch the touch in its place. The quantity box sits at 76 / 2 - 17 = 21 and -76 / 2 + 12
// = -26, so its 34 by 24 area ends flush with two edges of the button.
void ButtonTemplate(GameObject& root) {
    engine::RectOf(root).SetSize({kButtonSize, kButtonSize});
    auto* button = root.AddComponent<ItemInMatchUI>();
    auto& a = button->assignObjects;
    a.bg = root.AddComponent<engine::Image>();
    a.bg->SetSprite("bg_square_icon_1");
    a.icon = Part(root, "Icon", {kButtonSize - 14, kButtonSize - 14}, {0, 0})->AddComponent<engine::Image>();
    a.icon->raycastTarget = false;
    GameObject* selecting = Part(root, "BGSelecting", {kButtonSize, kButtonSize}, {0, 0});
    a.bgSelecing = selecting->AddComponent<engine::Image>();
    a.bgSelecing->type = engine::Image::Type::Filled;
    a.bgSelecing->fillMethod = engine::Image::FillMethod::Vertical;
    a.bgSelecing->SetColor(engine::Color(1, 0.85f, 0.2f, 0.45f));
    a.bgSelecing->raycastTarget = false;
    GameObject* count = Part(root, "QuantityRoot", {34, 24}, {kButtonSize / 2 - 17, -kButtonSize / 2 + 12});
    count->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
    a.quantityRoot = count;
    GameObject* text = Part(*count, "Quantity", {34, 24}, {0, 0});
    a.quantity = text->AddComponent<engine::Text>();
    a.quantity->fontSize = 18;
    a.quantity->alignment = engine::TextAnchor::MiddleCenter;
    a.quantity->raycastTarget = false;
    GameObject* handle = Part(root, "DetectTouch", {24, 24}, {0, 0});
    a.detectTouch = handle;
    root.AddComponent<DetectTouchItemUI>()->itemInMatchUI = button;
}

}  // namespace

void ItemInMatchUI::RegisterOps(engine::OpRegistrar<ItemInMatchUI>& ops) {
    // These names are looked up as strings: `Awake` schedules "Countdown" by this very name, so a
    // rename has to be made in both places.
    ops.Add("Countdown", &ItemInMatchUI::Countdown);
    ops.Add("HideBGSelecting", &ItemInMatchUI::HideBGSelecting);
}

void ItemInMatchUI::RegisterTemplates(engine::Resources& resources) { resources.RegisterTemplate(kTemplate, ButtonTemplate); }

// Looked up again at each press, drag and release rather than kept, since the fighter may die or
// the match end during an aim. Callers must handle null.
CharacterControllerInMatch* ItemInMatchUI::User() {
    MatchContext* match = MatchContext::Current();
    return match ? match->OwnFighter() : nullptr;
}

void ItemInMatchUI::Awake() {
    // Buttons find the mark by one shared name, and the first to wake hides it. The search has to
    // include inactive objects, or later buttons would not find it.
    if (GameObject* mark = GetWorld().FindIncludingInactive(kMarkName)) {
        itemMarkInMap = mark;
        mark->SetActive(false);
    }
    if (engine::Image* s = assignObjects.bgSelecing.Get()) s->GetGameObject().SetActive(false);
    if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>()) gameplayCamera = rig->camera;
    // The timer runs for the button's whole life; `Countdown` returns at once while no countdown
    // is on.
    InvokeRepeating("Countdown", kStep, kStep);
}

void ItemInMatchUI::Start() {}

// Binds the button to an item, or with an empty `id` refreshes the one it has, which is how it is
// called after a use. Call it after the quantity has changed: when the last unit is taken it reads
// 0, dims the button, hides the count and sets `isDisabled`, which makes `OnPointerDown` ignore
// further presses.
void ItemInMatchUI::Set(const std::string& id, bool alertAnimation) {
    if (!id.empty()) itemID = id;
    if (engine::Image* i = assignObjects.icon.Get()) i->SetSprite(itemID + "_Icon");
    // An item no longer held (the match items were reset) reads as used up.
    auto record = economy::ItemDataController::Instance()->GetItemDataByID(itemID);
    quantity = record ? record->Quantity : 0;
    if (engine::Text* t = assignObjects.quantity.Get()) t->SetText(std::to_string(quantity));
    isDisabled = quantity <= 0;
    const engine::Color tint = isDisabled ? disableColor : engine::Color(1, 1, 1, 1);
    if (engine::Image* b = assignObjects.bg.Get()) b->SetColor(tint);
    if (engine::Image* i = assignObjects.icon.Get()) i->SetColor(tint);
    if (GameObject* q = assignObjects.quantityRoot.Get()) q->SetActive(!isDisabled);
    if (alertAnimation) GetWorld().GetLog().Info("ItemInMatchUI: " + itemID + " AlertScale");
}

// `handleScreen` is the point `ShowItemMarkOnMap` casts its ray through, so this must run before
// it on a press or a drag.
void ItemInMatchUI::MoveTouchHandle(Vec2 screen) {
    handleScreen = screen;
    if (GameObject* h = assignObjects.detectTouch.Get()) h->GetTransform().SetPosition(Vec3(screen.x, screen.y, 0));
}

// The word tests are separate `if`s on the lowercased ID, so "Item_Bomb" and "item_bomb" take the
// same branch. An ID with none of the words does nothing beyond moving the touch handle. A button
// that `Set` has not yet bound is disabled and ignores the press.
void ItemInMatchUI::OnPointerDown(const engine::PointerEventData& e) {
    CharacterControllerInMatch* user = User();
    if (isDisabled || !user || !user->data || user->IsDead()) return;
    // One aim at a time: a bomb already in the hand is thrown or put away first.
    if (startShowItemMarkInMap || user->status.HoldingItem || user->status.ThrowingItem) return;
    MoveTouchHandle(e.position);
    const std::string lower = Lower(itemID);
    auto* items = economy::ItemDataController::Instance();
    if (Has(lower, "health")) {
        user->GetHeal(-1);
        TakeOne();
        Set("", false);
        Report("Health");
    }
    if (Has(lower, "shield")) {
        // A running shield is not extended by a second one: the unit stays.
        if (!user->status.UsingShield) {
            auto record = items->GetItemDataByID(itemID);
            // The duration is read before the unit is taken, so it does not depend on what using
            // up the last unit does to the record.
            const float t = record ? record->FirstParameter() : 0;
            user->GetShield(-1);
            TakeOne();
            Set("", false);
            ShowBGSelecting(true, t);
            Report("Shield");
        }
    }
    if (Has(lower, "bomb")) {
        MatchContext* match = MatchContext::Current();
        if (match && match->IsTraining())
            liveops::TutorialController::Hide(liveops::TutorialController::TutorialID::Tutorial_UsingItem, true, false);
        // `mousePointOnMap` keeps its value from the previous aim. Clearing this flag is what
        // stops a release without ground from using that old point.
        foundGround = false;
        // Places the mark before it is made visible below, so that it does not appear at the last
        // aim's spot when this press already hits ground.
        ShowItemMarkOnMap(kBombMarkScale);
        onPointerDrag = [this] {
            ShowItemMarkOnMap(kBombMarkScale);
            ShowBGSelecting(false, -1);
        };
        onPointerUp = [this] { BombRelease(); };
        // The bomb goes into the hand at the press, so every way out of the aim has to throw it or
        // put it away; `BombRelease` does both. A rocket is not held and needs no such step.
        user->HoldItem(itemID);
        startShowItemMarkInMap = true;
        if (GameObject* m = itemMarkInMap.Get()) m->SetActive(true);
    }
    if (Has(lower, "rocket")) {
        foundGround = false;
        ShowItemMarkOnMap(kRocketMarkScale);
        onPointerDrag = [this] {
            ShowItemMarkOnMap(kRocketMarkScale);
            ShowBGSelecting(false, -1);
        };
        onPointerUp = [this] { RocketRelease(); };
        startShowItemMarkInMap = true;
        if (GameObject* m = itemMarkInMap.Get()) m->SetActive(true);
    }
    if (Has(lower, "magnet")) {
        auto record = items->GetItemDataByID(itemID);
        const float t = record ? record->FirstParameter() : 0;
        user->UseMagnet(-1);
        TakeOne();
        Set("", false);
        ShowBGSelecting(true, t);
        Report("Magnet");
    }
}

void ItemInMatchUI::OnPointerDrag(const engine::PointerEventData& e) {
    MoveTouchHandle(e.position);
    if (startShowItemMarkInMap && onPointerDrag) onPointerDrag();
}

// The handle returns to the button, which also overwrites `handleScreen`. The release therefore
// casts no new ray: it acts on the point found by the last press or drag.
void ItemInMatchUI::OnPointerUp(const engine::PointerEventData&) {
    const Vec3 own = GetTransform().Position();
    MoveTouchHandle(Vec2(own.x, own.y));
    if (!startShowItemMarkInMap || !onPointerUp) return;
    // The callback is moved out and both members are emptied before it runs, so one aim is
    // released once and no later drag can reach it.
    auto release = std::move(onPointerUp);
    onPointerUp = nullptr;
    onPointerDrag = nullptr;
    release();
}

// Casts a ray through the finger, moves the mark to the ground it hits and turns the fighter to
// face that point. A fighter who is gone or dead hides the mark but does not end the aim; the
// release does that.
void ItemInMatchUI::ShowItemMarkOnMap(float scale) {
    CharacterControllerInMatch* user = User();
    GameObject* mark = itemMarkInMap.Get();
    if (!user || user->IsDead()) {
        if (mark) mark->SetActive(false);
        return;
    }
    std::optional<engine::Ray> ray;
    // An installed `screenRay` replaces the camera entirely: if it returns no ray, the camera is
    // not tried and the aim stays where it was.
    if (S().screenRay) ray = S().screenRay(handleScreen);
    else if (engine::Camera* cam = gameplayCamera.Get()) ray = cam->ScreenPointToRay(handleScreen);
    if (!ray) return;
    // The last ground hit along the ray wins; no ground keeps the last point.
    for (const auto& hit : GetWorld().Service<engine::Physics>().RaycastAll(*ray, 1000)) {
        if (!hit.gameObject || !hit.gameObject->CompareTag("Terrain")) continue;
        mousePointOnMap = hit.point;
        foundGround = true;
        if (mark) {
            const Vec3 at = mark->GetTransform().Position();
            // The mark keeps its own height and follows the ground only in x and z, and the scale
            // widens it in those two axes alone.
            mark->GetTransform().SetPosition(Vec3(hit.point.x, at.y, hit.point.z));
            mark->GetTransform().SetLocalScale(Vec3(scale, 1, scale));
        }
        const Vec3 from = user->GetTransform().Position();
        // Height is left out so the fighter turns without tilting. A point straight above or below
        // gives a zero vector, which cannot be normalized, so the facing then stays as it is.
        const Vec3 d(mousePointOnMap.x - from.x, 0, mousePointOnMap.z - from.z);
        if (d.x != 0 || d.z != 0) user->Rotate(engine::math::LookRotation(glm::normalize(d)));
    }
}

void ItemInMatchUI::EndAim() {
    HideBGSelecting();
    startShowItemMarkInMap = false;
    if (GameObject* m = itemMarkInMap.Get()) m->SetActive(false);
}

// `EndAim` comes before any check, so the mark and overlay go away even when the fighter has died
// or nothing can be thrown.
void ItemInMatchUI::BombRelease() {
    EndAim();
    CharacterControllerInMatch* user = User();
    if (!user || user->IsDead()) return;
    // Without ground under the finger, or once the match is over, nothing is thrown and nothing
    // is taken: the bomb goes back out of the hand.
    if (!foundGround || MatchContext::IsOver() || !user->status.HoldingItem) {
        if (GameObject* hand = user->itemRoot.Get()) {
            Extension::ClearAllChilds(hand);
            hand->SetActive(false);
        }
        // Undoes the hold: the weapon shows again and the status is cleared. If `HoldingItem`
        // stayed true, `OnPointerDown` would refuse every later press that gets that far.
        if (GameObject* weapons = user->weaponRoot.Root.Get()) weapons->SetActive(true);
        user->status.HoldingItem = false;
        user->status.HoldingItemID.clear();
        return;
    }
    user->ThrowItem(mousePointOnMap);
    // `ThrowItem` returns no result here, so the status tells whether the throw began. If it did
    // not, the unit is kept.
    if (!user->status.ThrowingItem) return;
    TakeOne();
    Set("", false);
}

// Fires one rocket at each enemy fighter or zombie found near the mark. One unit pays for the
// whole salvo: three targets mean three rockets and one unit taken. With no target nothing is
// taken, and outside training an alert says so.
void ItemInMatchUI::RocketRelease() {
    EndAim();
    CharacterControllerInMatch* user = User();
    if (!user || !user->data || user->IsDead() || MatchContext::IsOver()) return;
    MatchContext* match = MatchContext::Current();
    bool found = false;
    if (foundGround) {
        auto& physics = GetWorld().Service<engine::Physics>();
        const std::string& ownID = character::CharacterDataController::Instance()->currentCharacterDataInMatch.ID;
        std::set<int> seen;  // one rocket a target, however many colliders it has
        const float step = kRocketRadius / 2;
        // The search is a row of overlapping spheres from the mark towards positive z. With a step
        // of 3.75 / 2 = 1.875 the centres lie at 0, 1.875, 3.75, 5.625, 7.5 and 9.375, each at two
        // heights, so 12 spheres reach to z + 13.125. The small addition keeps rounding from
        // dropping a centre that falls right on the end.
        for (float along = 0; along <= kRocketSweep + 0.001f; along += step)
            for (float h : {-0.5f, 0.5f})
                for (engine::Collider* c : physics.OverlapSphere(mousePointOnMap + Vec3(0, h, along), kRocketRadius)) {
                    GameObject& g = c->GetGameObject();
                    if (g.CompareTag("Player")) {
                        auto* f = g.GetComponentInParent<CharacterControllerInMatch>();
                        // A collider may sit on a child, so the fighter is sought among its
                        // parents and remembered by the fighter's own object. The own fighter and
                        // team mates are passed over before `seen` is touched.
                        if (!f || !f->data || f->data->ID == ownID || f->data->Team == user->data->Team) continue;
                        if (!seen.insert(f->GetGameObject().InstanceId()).second) continue;
                        user->FireRocket(f->data->ID);
                        found = true;
                    } else if (g.CompareTag("Zombie")) {
                        if (!seen.insert(g.InstanceId()).second) continue;
                        user->FireRocket(&g);
                        found = true;
                    }
                }
    }
    if (found) {
        Report("Rocket");
        TakeOne();
        Set("", false);
        return;
    }
    if (match && !match->IsTraining()) match->ShowTextAlert(kNoTarget);
}

void ItemInMatchUI::TakeOne() { economy::ItemDataController::Instance()->ConsumeItem(itemID, 1, true); }

void ItemInMatchUI::Report(const std::string& what) {
    // The quest and achievement IDs are built by joining, so `what` must match their endings
    // exactly, capital letter included.
    liveops::DailyQuestDataController::Instance()->IncreaseProgressDailyQuest("DailyQuest_UsingItem_" + what, 1);
    liveops::AchievementDataController::Instance()->IncreaseProgressAchievement("Achievement_UsingItem_" + what, 1);
}

// Without a countdown the overlay is just shown full, as during an aim, and `time` is ignored.
void ItemInMatchUI::ShowBGSelecting(bool startCountdown, float time) {
    engine::Image* s = assignObjects.bgSelecing.Get();
    if (!s) return;
    s->GetGameObject().SetActive(true);
    s->SetFillAmount(1);
    if (startCountdown) {
        timeCountdown = time;
        isStartCountdown = true;
    }
}

void ItemInMatchUI::HideBGSelecting() {
    if (engine::Image* s = assignObjects.bgSelecing.Get()) s->GetGameObject().SetActive(false);
}

// Takes one step off the overlay. For a duration of 5 seconds each tick removes 0.1 / 5 = 0.02, so
// it empties after about 50 ticks. Without an overlay image the countdown also ends at once.
void ItemInMatchUI::Countdown() {
    if (!isStartCountdown) return;
    engine::Image* s = assignObjects.bgSelecing.Get();
    // No duration: the overlay is spent at once.
    const float fill = s && timeCountdown > 0 ? s->FillAmount() - kStep / timeCountdown : 0;
    if (s) s->SetFillAmount(fill);
    if (fill <= 0) isStartCountdown = false;
}

void DetectTouchItemUI::OnPointerDown(const engine::PointerEventData& e) {
    if (ItemInMatchUI* b = itemInMatchUI.Get()) b->OnPointerDown(e);
}
void DetectTouchItemUI::OnDrag(const engine::PointerEventData& e) {
    if (ItemInMatchUI* b = itemInMatchUI.Get()) b->OnPointerDrag(e);
}
void DetectTouchItemUI::OnPointerUp(const engine::PointerEventData& e) {
    if (ItemInMatchUI* b = itemInMatchUI.Get()) b->OnPointerUp(e);
}

// Rebuilds the bar from the items held. The old buttons are listed first because destroying them
// changes the bar's children, and they go immediately so that old and new never stand side by
// side.
void ItemInMatchUI::FillBar(engine::GameObject& bar) {
    engine::World& world = bar.GetWorld();
    const std::vector<engine::Transform*> children = bar.GetTransform().Children();
    for (engine::Transform* child : children) world.DestroyImmediate(&child->GetGameObject());
    for (const auto& item : *economy::ItemDataController::Instance()->listItem) {
        if (!item) continue;
        std::string lower = item->ID;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // Energy feeds the power-up bar, it is never a button.
        if (lower.find("energy") != std::string::npos) continue;
        engine::GameObject* go = world.GetResources().Instantiate(kTemplate, &bar.GetTransform());
        auto* button = go ? go->GetComponent<ItemInMatchUI>() : nullptr;
        if (!button) continue;
        go->SetName(item->ID);
        button->Set(item->ID, false);
    }
}

// The store must already hold the new unit, since both `Set` and `FillBar` read from it. IDs are
// compared exactly here, letter case included.
void ItemInMatchUI::PickedUp(engine::GameObject& bar, const std::string& itemID) {
    for (engine::Transform* child : bar.GetTransform().Children())
        if (auto* button = child->GetGameObject().GetComponent<ItemInMatchUI>())
            if (button->itemID == itemID) {
                button->Set(itemID, true);
                return;
            }
    FillBar(bar);
}

}  // namespace game
