#include "game/liveops/TutorialController.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/foundation/Extension.h"

namespace game::liveops {

namespace {
engine::World& W() { return engine::CurrentWorld(); }

engine::GameObject* FindOverlay(TutorialController::TutorialID id) {
    return Extension::GetChildByName(nullptr, TutorialDataController::Name(id), true);
}

void ShowNow(TutorialController::TutorialID id, float timeToHide) {
    const std::string name = TutorialDataController::Name(id);
    engine::GameObject* overlay = FindOverlay(id);
    if (overlay) {
        W().GetLog().Info(name);
    } else if (W().GetResources().HasTemplate(name)) {
        const engine::Template* t = W().GetResources().LoadTemplate(name);
        overlay = t ? W().GetResources().Instantiate(*t) : nullptr;
        if (overlay) overlay->SetName(name);
    } else {
        // The hint is missing, not the tutorial: the flow that reads the shown ID goes on.
        W().GetLog().Warning("TutorialController: no overlay template \"" + name + "\"");
    }
    if (overlay) overlay->SetActive(true);
    TutorialController::S().currentTutorialID = id;
    if (timeToHide != -1) {
        // Owned by the scene's controller when there is one, so the timer ends with its scene.
        Extension::WaitAndDo(timeToHide, [id] { TutorialController::Hide(id, true, false); },
                             W().FindObjectOfType<TutorialController>());
    }
}
}  // namespace

void TutorialController::Show(TutorialID tutorialID, float timeToHide, float delayTime) {
    if (delayTime != -1) {
        Extension::WaitAndDo(delayTime, [tutorialID, timeToHide] { ShowNow(tutorialID, timeToHide); });
        return;
    }
    ShowNow(tutorialID, timeToHide);
}

void TutorialController::Hide(TutorialID tutorialID, bool resetCurrentTutorialID, bool setToDone) {
    engine::GameObject* overlay = FindOverlay(tutorialID);
    if (!overlay) return;
    // Renamed so that a show in the same frame makes a new overlay, not the one going away.
    overlay->SetName(overlay->Name() + " (hidden)");
    W().Destroy(overlay);
    // Only the overlay being hidden clears the shown ID: a later overlay that is still up keeps
    // it, since the rating prompt and the item pickup read it.
    if (resetCurrentTutorialID && S().currentTutorialID == tutorialID) S().currentTutorialID = TutorialID::None;
    if (setToDone && !CheckTutorialDone(tutorialID)) DoneTutorial(tutorialID);
}

void TutorialController::HideCurrentTutorial(bool resetCurrentTutorialID, bool setToDone) {
    if (S().currentTutorialID != TutorialID::None) Hide(S().currentTutorialID, resetCurrentTutorialID, setToDone);
}

void TutorialController::CheckAndHide(TutorialID tutorialID, bool resetCurrentTutorialID, bool setToDone) {
    if (tutorialID == S().currentTutorialID) Hide(tutorialID, resetCurrentTutorialID, setToDone);
}

void TutorialController::DoneTutorial(TutorialID tutorialID) {
    TutorialDataController::Instance()->DoneTutorial(tutorialID);
}

void TutorialController::DoneCurrentTutorial() {
    if (S().currentTutorialID != TutorialID::None) DoneTutorial(S().currentTutorialID);
}

bool TutorialController::CheckTutorialDone(TutorialID tutorialID) {
    return TutorialDataController::Instance()->IsTutorialDone(tutorialID);
}

void TutorialController::CheckAndShowTutorial(TutorialID tutorialID) {
    if (!CheckTutorialDone(tutorialID)) Show(tutorialID, -1, -1);
}

engine::GameObject* TutorialController::GetRoot() {
    if (auto* root = Extension::GetChildByName(nullptr, "TutorialRoot", true)) return root;
    engine::GameObject* root = nullptr;
    if (W().GetResources().HasTemplate("TutorialRoot"))
        if (const engine::Template* t = W().GetResources().LoadTemplate("TutorialRoot"))
            root = W().GetResources().Instantiate(*t);
    if (!root) root = W().CreateObject("TutorialRoot");
    root->SetName("TutorialRoot");
    return root;
}

}  // namespace game::liveops
