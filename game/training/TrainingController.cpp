/*
 * Builds the training scene and leads the player through it as a chain of steps. SetUpScene
 * creates the controller first, then the HUD, blocking panels, markers, dummies, camera rig and
 * fighter, and stores them in the controller. Awake locks the controls and hides the targets, and
 * Start begins the chain. Each step opens what it needs and waits either for a player action (a
 * stick press, a marker, a kill, a pickup, a weapon change) or for a timer. Once keeps a step from
 * running twice, and After ties each wait to the controller's life.
 */
#include "game/training/TrainingController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/map/MapScene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/JoystickController.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/LoadScene.h"
#include "game/liveops/TutorialController.h"
#include "game/liveops/TutorialDataController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/training/TrainingTargetLocation.h"
#include "game/training/UITrainingController.h"
#include "platform/attribution/Attribution.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using liveops::TutorialController;
using TutorialID = liveops::TutorialDataController::TutorialID;

namespace {

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// A hint shown without a time gets -1 and is taken down by a later step; the others pass their
// seconds.
void ShowOverlay(TutorialID id, float timeToHide = -1) { TutorialController::Show(id, timeToHide, -1); }
void HideOverlay(TutorialID id) { TutorialController::Hide(id, true, false); }

// The pivot equals the anchor, so a panel grows inwards from its corner and the offset is measured
// from there. With anchor {1, 0} and offset {-435, 15}, the right edge lies 435 from the canvas's
// right side and the bottom edge 15 above its lower side.
GameObject* Panel(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, engine::Color colour) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetAnchors(anchor, anchor);
    r.SetPivot(anchor);
    r.SetSize(size);
    r.SetAnchoredPosition(at);
    go->AddComponent<engine::Image>()->SetColor(colour);
    return go;
}

// A centred message on a dark strip. Neither the strip nor its text takes presses, so the controls
// beneath stay usable while it is up.
GameObject* Banner(GameObject& parent, const char* name, const char* term) {
    GameObject* go = Panel(parent, name, {0.5f, 0.5f}, {720, 110}, {0, 120}, engine::Color(0, 0, 0, 0.6f));
    go->GetComponent<engine::Image>()->raycastTarget = false;
    GameObject* text = engine::CurrentWorld().CreateObject("Text", &go->GetTransform());
    engine::RectOf(*text).Stretch();
    auto* label = text->AddComponent<engine::Text>();
    label->fontSize = 46;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    label->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
    text->AddComponent<platform::Localize>()->SetTerm(term);
    return go;
}

// The marker, dummy and item points of the map file, by name, in file order.
std::vector<std::pair<std::string, Vec3>> PointsStartingWith(const engine::MapDefinition& map, const std::string& prefix) {
    // Only the start of the name counts: "TargetLocation_2" matches "TargetLocation_", a name with
    // the prefix further in does not. The order is that of the file, not of the number in the
    // name, and it becomes the order in which markers and dummies appear.
    std::vector<std::pair<std::string, Vec3>> out;
    for (const auto& [name, at] : map.points)
        if (name.rfind(prefix, 0) == 0) out.emplace_back(name, at);
    return out;
}

}  // namespace

// Searches the world on each call and gives null in a scene without the training.
TrainingController* TrainingController::Instance() { return engine::CurrentWorld().FindObjectOfType<TrainingController>(); }

void TrainingController::RegisterOps(engine::OpRegistrar<TrainingController>& ops) {
    ops.Add("ReachTargetLocation", &TrainingController::ReachTargetLocation);
    ops.Add("PickedItem", &TrainingController::PickedItem);
    ops.Add("ChangedDefaultWeapon", &TrainingController::ChangedDefaultWeapon);
    ops.Add("WeaponSelectionClicked", &TrainingController::WeaponSelectionClicked);
    ops.Add("DoneWeaponSelection", &TrainingController::DoneWeaponSelection);
}

void TrainingController::SetUpScene(engine::World& world, engine::Scene&, const engine::MapDefinition& map) {
    // The script first: everything made after it finds it as the scene's match.
    GameObject* root = world.CreateObject("TrainingController");
    auto* ctl = root->AddComponent<TrainingController>();
    // Owns the overlays' auto-hide timers, so they end with the scene.
    world.CreateObject("TutorialController")->AddComponent<TutorialController>();

    GameObject* canvas = world.CreateObject("UITraining");
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    // Below zero, so a canvas with order zero or more is drawn over the HUD.
    c->SetSortingOrder(-10);
    engine::RectOf(*canvas);
    GameObject* layer = world.CreateObject("UIGameplayRoot", &canvas->GetTransform());
    engine::RectOf(*layer).Stretch();
    world.CreateObject("JoystickController", &canvas->GetTransform())->AddComponent<JoystickController>();
    UITrainingController::Build(*canvas, engine::RectOf(*layer));

    // The panels over the controls, above the HUD's buttons so that a press lands on them.
    const engine::Color shade(0, 0, 0, 0.45f);
    // These panels are also the lock state for the sticks: the press handlers in Start ignore a
    // press while blockMove or blockAttack is active.
    ctl->blockMove = Panel(*canvas, "BlockMove", {0, 0}, {420, 360}, {0, 0}, shade);
    ctl->blockAttack = Panel(*canvas, "BlockAttack", {1, 0}, {420, 360}, {0, 0}, shade);
    ctl->blockChangeWeaponButton = Panel(*canvas, "BlockChangeWeaponButton", {1, 0}, {200, 90}, {-435, 15}, shade);
    ctl->blockWeaponSelectionButton = Panel(*canvas, "BlockWeaponSelectionButton", {1, 1}, {400, 90}, {-15, -15}, shade);
    ctl->welcomeAlert = Banner(*canvas, "WelcomeAlert", "Training/Welcome");
    ctl->completedAlert = Banner(*canvas, "CompletedAlert", "Training/Completed");
    // The weapon panel over everything else while it is open.
    WeaponSelectionDialog::Build(*canvas);

    // The markers the fighter walks to, a trigger each.
    for (const auto& [name, at] : PointsStartingWith(map, "TargetLocation_")) {
        GameObject* marker = world.CreateObject(name);
        marker->GetTransform().SetPosition(at);
        auto* box = marker->AddComponent<engine::BoxCollider>();
        box->size = {2, 2, 2};
        // The centre is raised by 1 and the box is 2 high, so the trigger reaches from the
        // marker's point to 2 above it.
        box->center = {0, 1, 0};
        box->isTrigger = true;
        marker->AddComponent<TrainingTargetLocation>();
        ctl->targetLocations.emplace_back(marker);
    }
    // Makes one dummy at a map point, or gives null when the template cannot be instantiated.
    auto dummy = [&](const std::string& name, Vec3 at) -> GameObject* {
        GameObject* go = world.GetResources().Instantiate(kTargetTemplate);
        if (!go) return nullptr;
        // AttackTargetDead tells the dummies of the later steps apart by this name, so it must be
        // the name of the map point.
        go->SetName(name);
        go->GetTransform().SetPosition(at);
        go->GetTransform().SetRotation(engine::math::LookRotation(Vec3(0, 0, -1)));
        return go;
    };
    // A dummy that could not be made is left out, so the list holds no empty entry that would stop
    // the chain.
    for (const auto& [name, at] : PointsStartingWith(map, "AttackTarget_"))
        if (GameObject* go = dummy(name, at)) ctl->attackTargets.emplace_back(go);
    // A map without one of these points leaves the reference empty, and Show then does nothing.
    if (const Vec3* at = map.Point(kUsingItemTarget)) ctl->usingItemTarget = dummy(kUsingItemTarget, *at);
    if (const Vec3* at = map.Point(kSecondWeaponTarget)) ctl->secondWeaponTarget = dummy(kSecondWeaponTarget, *at);
    if (const Vec3* at = map.Point(kChangedGunTarget)) ctl->changedGunTarget = dummy(kChangedGunTarget, *at);
    GameObject* item = world.CreateObject("ItemShowPosition");
    // Without the point the object stays where it was created, and the item appears there.
    if (const Vec3* at = map.Point("ItemShowPosition")) item->GetTransform().SetPosition(*at);
    ctl->itemShowPosition = item;

    // The camera rig keeps the map's view and carries it along with the fighter.
    GameObject* rig = nullptr;
    const Vec3* start = map.Point("PlayerStartPoint");
    // A map without a start point puts both the rig and the fighter at the ground's centre.
    const Vec3 startAt = start ? *start : map.groundCenter;
    if (GameObject* view = world.Find(map.cameraName)) {
        rig = world.CreateObject("CameraRig");
        // The map frames the view from the fighter's start; the rig carries that along.
        rig->GetTransform().SetPosition(startAt);
        // The rig is placed before the view is attached; moving it afterwards would drag the view
        // away from the framing the map gave it.
        view->GetTransform().SetParent(&rig->GetTransform(), true);
        auto* follow = rig->AddComponent<CameraPlayerController>();
        auto* cam = view->GetComponent<engine::Camera>();
        // A camera already on the view object is kept, and one is added only if it has none.
        if (!cam) cam = view->AddComponent<engine::Camera>();
        follow->camera = cam;
    }

    // The one fighter of the training.
    if (GameObject* fighter = world.GetResources().Instantiate(kFighterTemplate)) {
        fighter->GetTransform().SetPosition(startAt);
        ctl->characterController = fighter->GetComponent<CharacterControllerInMatch>();
        // The rig exists only if the map's camera object was found.
        if (rig) rig->GetComponent<CameraPlayerController>()->character = fighter;
    }
}

// ---- step 1: the script is created ----

void TrainingController::Awake() {
    Register();
    Master::S().currentGameMode = Master::GameMode::Training;
    // The fighter's own start moves the status on to Started.
    SetStatus(Status::Ready);
    // Match items and earnings belong to one match, the training's too.
    economy::ItemDataController::Instance()->ResetItemAtMatchStart();
    rewards::RewardDataController::Instance()->ResetRewardInMatch();
    if (GameObject* over = GetWorld().Find("OverHeadPosition")) overHeadPosition = over->GetTransform().Position();
    // All four controls begin locked. The steps open them in turn: moving, attacking, the
    // change-weapon button and last the weapon selection.
    LockAttack(true);
    LockMove(true);
    LockChangeWeaponButton(true);
    LockWeaponSelectionButton(true);
    Show(welcomeAlert.Get(), false);
    Show(completedAlert.Get(), false);
    // Every marker and dummy stays hidden until its step shows it.
    for (auto& marker : targetLocations) Show(marker.Get(), false);
    for (auto& target : attackTargets) Show(target.Get(), false);
    Show(usingItemTarget.Get(), false);
    Show(secondWeaponTarget.Get(), false);
    Show(changedGunTarget.Get(), false);
}

void TrainingController::OnDestroy() { Unregister(); }

// ---- step 2: the scene starts ----

void TrainingController::Start() {
    AudioController::Instance()->PlayBackgroundMusic(kMusic, 0.7f, false);
    Show(welcomeAlert.Get(), true);
    // The welcome banner stays up for 2.3 seconds; ShowYourCharacter takes it down.
    After(2.3f, [this] { ShowYourCharacter(); });
    if (JoystickController* sticks = JoystickController::Current()) {
        // The sticks keep the callbacks, so these hold a reference and not this.
        engine::Ref<TrainingController> self(this);
        // Step 5 and step 8. A stick counts only once its panel is gone: the keys reach the
        // sticks whatever covers them, and an early press must not use up the first one.
        sticks->AddMovementPointerDownEvent([self] {
            TrainingController* t = self.Get();
            // Ignored after the first accepted press and while the panel still covers the stick.
            if (!t || t->isFirstTouchMove || (t->blockMove && t->blockMove->ActiveSelf())) return;
            t->isFirstTouchMove = true;
            HideOverlay(TutorialID::Tutorial_MoveCharacter);
            // The plain pointer is good inside the wait, because After checks that the controller
            // is still there before it calls.
            t->After(0.5f, [t] {
                t->currentTargetLocation = 0;
                // With no markers on the map nothing would ever report an arrival, so the step is
                // finished directly.
                if (t->targetLocations.empty()) {
                    t->ReachTargetLocation();
                    return;
                }
                Show(t->targetLocations[0].Get(), true);
                ShowOverlay(TutorialID::Tutorial_MoveCharacterToTheLocation, 2.5f);
            });
        });
        sticks->AddAttackPointerDownEvent([self] {
            TrainingController* t = self.Get();
            if (!t || t->isFirstTouchAttack || (t->blockAttack && t->blockAttack->ActiveSelf())) return;
            t->isFirstTouchAttack = true;
            // Reaching the last marker locked the movement; the first attack press frees it so the
            // player can get to the dummies.
            t->LockMove(false);
            HideOverlay(TutorialID::Tutorial_Attack);
            // Owned by the script like every other wait: it must not outlive the scene.
            t->After(0.5f, [t] {
                t->currentAttackTarget = 0;
                if (t->attackTargets.empty()) {
                    // With no dummies on the map, does what the last kill would do: marks the same
                    // step and goes on to the item, without the praise and the movement lock.
                    if (t->Once(Step::LastAttackTarget)) t->After(1, [t] { t->ShowPickItem(); });
                    return;
                }
                Show(t->attackTargets[0].Get(), true);
                ShowOverlay(TutorialID::Tutorial_AttackTarget, 2);
            });
        });
    }
}

void TrainingController::Update() {
    // The bomb in the hand hides its hint (the item bar's bomb button does the same on touch).
    if (TutorialController::CurrentTutorialID() != TutorialID::Tutorial_UsingItem) return;
    // Holding the item is enough to drop the hint; throwing it is checked too, in case the holding
    // was too short to be seen by an update.
    CharacterControllerInMatch* own = characterController.Get();
    if (own && (own->status.HoldingItem || own->status.ThrowingItem)) HideOverlay(TutorialID::Tutorial_UsingItem);
}

// Steps 3 and 4.
void TrainingController::ShowYourCharacter() {
    if (!Once(Step::YourCharacter)) return;
    Show(welcomeAlert.Get(), false);
    ShowOverlay(TutorialID::Tutorial_YourCharacter);
    After(2.5f, [this] { UnlockMove(); });
}

void TrainingController::UnlockMove() {
    if (!Once(Step::MoveCharacter)) return;
    LockMove(false);
    // Hides whichever hint is up, so it does not depend on which one the step before left.
    TutorialController::HideCurrentTutorial(true, false);
    ShowOverlay(TutorialID::Tutorial_MoveCharacter);
}

// Step 6.
void TrainingController::ReachTargetLocation() {
    // With three markers, the calls at index 0 and 1 each hide their marker and show the next, and
    // the call at index 2 falls through to the end of the step. With none, 0 < 0 fails and the
    // call goes straight there.
    const int n = int(targetLocations.size());
    if (currentTargetLocation < n) {
        HideOverlay(TutorialID::Tutorial_MoveCharacterToTheLocation);
        AudioController::Instance()->PlaySound("snd_pickItem_1");
        GameObject* marker = targetLocations[size_t(currentTargetLocation)].Get();
        // A marker that no longer exists is skipped, but the count still goes on.
        if (marker) {
            if (GetWorld().GetResources().HasTemplate("Eff_Congratulation"))
                EffectController::CreateEffect("Eff_Congratulation", marker->GetTransform().Position() + Vec3(0, 1, 0),
                                               nullptr, 1, 1);
            Show(marker, false);
        }
        if (currentTargetLocation < n - 1) {
            ++currentTargetLocation;
            Show(targetLocations[size_t(currentTargetLocation)].Get(), true);
            return;
        }
    }
    // The index stays on the last marker, so a repeated report comes through here again and is
    // stopped.
    if (!Once(Step::LastLocation)) return;
    // The player stands still until the attack stick is first pressed, which frees the movement.
    LockMove(true);
    GoodJob();
    After(2, [this] { UnlockAttack(); });
}

// Step 7.
void TrainingController::UnlockAttack() {
    if (!Once(Step::Attack)) return;
    LockAttack(false);
    // Shown without a time: the first accepted attack press hides it.
    ShowOverlay(TutorialID::Tutorial_Attack);
}

// Steps 9, 12, 15 and 19.
void TrainingController::AttackTargetDead(GameObject& target) {
    // The three single dummies are told apart by name and have a step each. Any other dead target
    // has to be the entry of attackTargets now on show.
    const std::string& name = target.Name();
    if (name == kUsingItemTarget) {
        if (!Once(Step::UsingItemTargetDead)) return;
        // The praise waits a second after the kill, and the next step follows two seconds after
        // the praise, three in all.
        After(1, [this] {
            GoodJob();
            LockMove(true);
            After(2, [this] { ShowChangeDefaultWeapon(); });
        });
        return;
    }
    if (name == kSecondWeaponTarget) {
        if (!Once(Step::SecondWeaponTargetDead)) return;
        GoodJob();
        HideOverlay(TutorialID::Tutorial_SecondWeaponAttackTarget);
        After(2, [this] { ShowWeaponSelection(); });
        return;
    }
    if (name == kChangedGunTarget) {
        if (!Once(Step::ChangedGunTargetDead)) return;
        GoodJob();
        // The training counts as done once its rewards are granted (step 21), so that closing
        // the game in between never leaves a player with the training done and no rewards.
        // The equipped gun stays as the weapon dialog stored it: a change held in memory only
        // would be lost or saved by whatever writes the gun record next.
        After(3, [this] { Complete(); });
        return;
    }
    // One of the first dummies: only the one on show counts, so a late report never skips one.
    const int n = int(attackTargets.size());
    // The range check comes first, since with an empty list the index would reach outside it.
    if (currentAttackTarget >= n || attackTargets[size_t(currentAttackTarget)].Get() != &target) return;
    AudioController::Instance()->PlaySound("snd_pickItem_1");
    if (currentAttackTarget < n - 1) {
        // Remembers which dummy the wait is for. If dummy 0 is reported dead twice within the
        // second, two waits are queued: the first moves the index to 1, and the second finds 1
        // instead of 0 and stops. Without the check it would skip dummy 1.
        const int shown = currentAttackTarget;
        After(1, [this, shown] {
            if (currentAttackTarget != shown) return;
            Show(attackTargets[size_t(shown)].Get(), false);
            ++currentAttackTarget;
            Show(attackTargets[size_t(currentAttackTarget)].Get(), true);
        });
        return;
    }
    // Reached only for the last dummy. The empty-list case in Start uses the same mark, so
    // ShowPickItem is set off by one of the two.
    if (!Once(Step::LastAttackTarget)) return;
    GoodJob();
    LockMove(true);
    After(1, [this] { ShowPickItem(); });
}

// Step 10.
void TrainingController::ShowPickItem() {
    if (!Once(Step::PickItem)) return;
    // The last kill locked the movement; it is freed so the player can walk to the item.
    LockMove(false);
    ShowOverlay(TutorialID::Tutorial_PickItem);
    // If the position object is gone, the item appears at the controller's own place.
    const Vec3 at = itemShowPosition ? itemShowPosition->GetTransform().Position() : GetTransform().Position();
    ItemShowInMatchController::SpawnItem(kBombItem, at);
}

// Only passes the pickup on to the HUD. The step itself advances through PickedItem.
void TrainingController::ItemPickedUp(const std::string& itemID) {
    if (UITrainingController* hud = UITrainingController::Instance()) hud->ItemPickedUp(itemID);
}

// Any item counts, whatever its ID, but only while the pickup hint is the current one. A pickup at
// another time does not advance the training.
void TrainingController::OwnFighterPickedItem(const std::string&) {
    if (TutorialController::CurrentTutorialID() == TutorialID::Tutorial_PickItem) PickedItem();
}

// Step 11.
void TrainingController::PickedItem() {
    if (!Once(Step::PickedItem)) return;
    // The player uses the item from where it was picked up. The movement stays locked until the
    // default weapon is changed.
    LockMove(true);
    HideOverlay(TutorialID::Tutorial_PickItem);
    // Update hides this hint as soon as the fighter holds or throws the item.
    ShowOverlay(TutorialID::Tutorial_UsingItem);
    Show(usingItemTarget.Get(), true);
}

// The end of step 13.
void TrainingController::ShowChangeDefaultWeapon() {
    if (!Once(Step::ChangeDefaultWeapon)) return;
    ShowOverlay(TutorialID::Tutorial_ChangeDefaultWeapon);
    // The panel is lifted only now, so an earlier press cannot reach the button.
    LockChangeWeaponButton(false);
}

// Step 14.
void TrainingController::ChangedDefaultWeapon() {
    // A change made while another hint is up is ignored and does not use up the step: this check
    // stands before Once, which would mark it as done.
    if (TutorialController::CurrentTutorialID() != TutorialID::Tutorial_ChangeDefaultWeapon) return;
    if (!Once(Step::ChangedDefaultWeapon)) return;
    // Ends the lock that PickedItem set, so the player can go for the next dummy.
    LockMove(false);
    HideOverlay(TutorialID::Tutorial_ChangeDefaultWeapon);
    After(1, [this] {
        ShowOverlay(TutorialID::Tutorial_SecondWeaponAttackTarget, 2);
        Show(secondWeaponTarget.Get(), true);
    });
}

// Step 16.
void TrainingController::ShowWeaponSelection() {
    if (!Once(Step::WeaponSelection)) return;
    ShowOverlay(TutorialID::Tutorial_WeaponSelection);
    // This panel is not put back, so the weapon dialog can be opened again from here on.
    LockWeaponSelectionButton(false);
}

// Step 17.
void TrainingController::WeaponSelectionClicked() {
    // Has its own flag instead of a Step: only the first press hides the hint and brings up the
    // next.
    if (isWeaponSelectionClicked) return;
    isWeaponSelectionClicked = true;
    HideOverlay(TutorialID::Tutorial_WeaponSelection);
    // The short wait leaves a gap between the two hints.
    After(0.4f, [] { ShowOverlay(TutorialID::Tutorial_SelectWeapon); });
}

// Step 18, on every close of the weapon dialog.
void TrainingController::DoneWeaponSelection() {
    // Closed without a choice, the choosing hint is still up.
    HideOverlay(TutorialID::Tutorial_SelectWeapon);
    GoodJob();
    character::CharacterDataController::Instance()->ChangeDefaultWeaponTo(WeaponTypes::Gun, true, true);
    // The stored default does not reach a fighter that is already in the scene with its own data,
    // so that data is changed here too. With the gun already set there, the weapon is not equipped
    // again.
    if (CharacterControllerInMatch* own = characterController.Get(); own && own->data &&
                                                                     own->data->DefaultWeapon != WeaponTypes::Gun) {
        own->data->DefaultWeapon = WeaponTypes::Gun;
        own->SetWeapon(WeaponTypes::Gun);
    }
    // Showing the dummy belongs to the wait, so the player sees the praise and the gun in hand
    // first.
    After(1, [this] {
        Show(changedGunTarget.Get(), true);
        ShowOverlay(TutorialID::Tutorial_ChangedGunAttackTarget, 2);
    });
}

// Step 20.
void TrainingController::Complete() {
    if (!Once(Step::Completed)) return;
    // This is the fighter's own LockMove, called directly; the panel over the stick and the
    // lockedMove flag are not touched.
    if (CharacterControllerInMatch* own = characterController.Get()) own->LockMove();
    Show(completedAlert.Get(), true);
    // The completed banner stays for two seconds; GrantRewards hides it.
    After(2, [this] { GrantRewards(); });
}

// Step 21.
void TrainingController::GrantRewards() {
    if (!Once(Step::Rewards)) return;
    Show(completedAlert.Get(), false);
    auto* rewardsCtl = rewards::RewardDataController::Instance();
    // A copy, so the grant does not work on the configured list itself.
    rewards::RewardDataController::RewardList list = rewardsCtl->baseData.trainingRewards;
    if (list.empty()) {
        // Nothing to show: no dialog would ever be closed to leave the map.
        GetWorld().GetLog().Warning("TrainingController: no training rewards, going to the menu");
        // Without rewards the training still counts as done.
        liveops::TutorialDataController::Instance()->DoneTutorial(TutorialID::Tutorial_Training);
        GoToMenu();
        return;
    }
    // The callback can run much later, after the player has closed the dialogs, so it must not
    // rely on the controller still being there.
    engine::Ref<TrainingController> self(this);
    // The grant's own follow-ups (a level-up, gift packs) are shown before the menu loads.
    rewardsCtl->GotRewards(list, true, [self] {
        if (TrainingController* t = self.Get()) t->GoToMenu();
    });
    // Marked right after the grant call and not in its callback, so it does not wait for the
    // player to close the dialogs.
    liveops::TutorialDataController::Instance()->DoneTutorial(TutorialID::Tutorial_Training);
}

// Step 22.
void TrainingController::GoToMenu() {
    // Keeps the completion event from being sent twice and the menu from being loaded twice.
    if (!Once(Step::BackToMenu)) return;
    GetWorld().Service<platform::attribution::Attribution>().TrackEvent(
        "af_tutorial_completion", {{"af_success", "true"}, {"af_tutorial_id", "1"}, {"af_tutorial_content", "Training Map"}});
    LoadScene::Load("Menu", "", "", "", nullptr, 0.5f, true);
}

// ---- locks ----

void TrainingController::LockAttack(bool isLock) {
    // Both parts are needed: the panel stops touches, but the keys reach the sticks in spite of
    // it, so the fighter has a flag of its own. The panel is set even when there is no fighter.
    Show(blockAttack.Get(), isLock);
    if (CharacterControllerInMatch* own = characterController.Get()) own->lockedAttack = isLock;
}

// Works like LockAttack, with the movement panel and the fighter's lockedMove. Steps call it
// freely, as locking twice changes nothing.
void TrainingController::LockMove(bool isLock) {
    Show(blockMove.Get(), isLock);
    if (CharacterControllerInMatch* own = characterController.Get()) own->lockedMove = isLock;
}

// The two weapon buttons have only their panel as a lock; no flag on the fighter backs it up.
void TrainingController::LockChangeWeaponButton(bool isLock) { Show(blockChangeWeaponButton.Get(), isLock); }
void TrainingController::LockWeaponSelectionButton(bool isLock) { Show(blockWeaponSelectionButton.Get(), isLock); }

// ---- helpers ----

bool TrainingController::Once(Step step) {
    // A reference into the array, so that the mark below is stored. Nothing here clears a mark, so
    // each step runs at most once for this controller. Callers must test every other condition
    // first, because a call that returns true uses the step up.
    bool& d = done[size_t(step)];
    if (d) return false;
    d = true;
    return true;
}

// Runs then after the wait, if the controller still exists. This is why the steps can capture this
// or a plain pointer in their waits: the reference is checked just before the call. A bare
// WaitAndDo in a step would lose that check.
void TrainingController::After(float seconds, std::function<void()> then) {
    engine::Ref<TrainingController> self(this);
    Extension::WaitAndDo(
        seconds,
        [self, then = std::move(then)] {
            if (self) then();
        },
        this);
}

// The praise between steps: a sound and a translated line through the HUD. It changes no step, so
// it can be called any number of times.
void TrainingController::GoodJob() {
    AudioController::Instance()->PlaySound("snd_pickItem");
    ShowTextAlert(Term(kGoodJob));
}

// Accepts null, so a step goes on even when the map lacks its marker or dummy.
void TrainingController::Show(GameObject* go, bool show) {
    if (go) go->SetActive(show);
}

// ---- the match context ----

std::vector<CharacterControllerInMatch*> TrainingController::Players() {
    std::vector<CharacterControllerInMatch*> out;
    if (CharacterControllerInMatch* own = characterController.Get()) out.push_back(own);
    return out;
}

// Gives null when there is no HUD, so callers have to check the result.
GameObject* TrainingController::AddUIGameplayElement(const std::string& templateName, GameObject& target) {
    UITrainingController* hud = UITrainingController::Instance();
    return hud ? hud->AddUIGameplayElement(templateName, target) : nullptr;
}

// The size of the layer that the gameplay elements are placed in.
Vec2 TrainingController::GameplayUiSize() const {
    if (UITrainingController* hud = UITrainingController::Instance())
        if (engine::RectTransform* layer = hud->assignObjects.uiGameplayRoot.Get()) {
            const engine::Rect r = layer->GetRect();
            // A layer without a width or height yet is not used; the screen size stands in for it,
            // so callers do not get a zero size from the layer.
            if (r.width > 0 && r.height > 0) return {r.width, r.height};
        }
    return GetWorld().Service<engine::Screen>().Size();
}

// Without a HUD the text is dropped.
void TrainingController::ShowTextAlert(const std::string& text) {
    if (UITrainingController* hud = UITrainingController::Instance()) hud->ShowTextAlert(text);
}

// Nothing to do: the steps begin from Start and do not wait for the fighter.
void TrainingController::OwnFighterStarted(CharacterControllerInMatch&) {}

}  // namespace game
