#pragma once
// The tutorial overlays: hint objects named after a tutorial, shown and hidden by identifier,
// and the overlay shown last. Used through its static members; an instance placed in a scene
// owns the auto-hide timers, so they end with that scene.
#include "engine/Component.h"
#include "game/foundation/Singleton.h"
#include "game/liveops/TutorialDataController.h"

namespace engine {
class GameObject;
}

namespace game::liveops {

class TutorialController : public engine::Component {
    VEX_COMPONENT(TutorialController, engine::Component)
public:
    using TutorialID = TutorialDataController::TutorialID;
    static void RegisterOps(engine::OpRegistrar<TutorialController>&) {}

    struct Statics {
        // The overlay shown last; None at the start of the run and after a hide that resets it.
        TutorialID currentTutorialID = TutorialID::None;
    };
    static Statics& S() { return StaticsOf<TutorialController>(); }
    static TutorialID CurrentTutorialID() { return S().currentTutorialID; }

    // Shows the overlay of `tutorialID`: the scene object of its name (inactive ones too), or a
    // copy of its template. -1 for `delayTime` shows at once, -1 for `timeToHide` keeps it.
    static void Show(TutorialID tutorialID, float timeToHide = -1, float delayTime = -1);
    // Destroys the overlay; with `resetCurrentTutorialID` the shown-last ID becomes None when it
    // still names this overlay; with `setToDone` the tutorial is recorded as done.
    static void Hide(TutorialID tutorialID, bool resetCurrentTutorialID = true, bool setToDone = false);
    static void HideCurrentTutorial(bool resetCurrentTutorialID = true, bool setToDone = false);
    static void CheckAndHide(TutorialID tutorialID, bool resetCurrentTutorialID = true, bool setToDone = false);
    static void DoneTutorial(TutorialID tutorialID);
    static void DoneCurrentTutorial();
    static bool CheckTutorialDone(TutorialID tutorialID);
    static void CheckAndShowTutorial(TutorialID tutorialID);
    // The scene object "TutorialRoot", made from its template (or empty) when there is none.
    static engine::GameObject* GetRoot();
};

}  // namespace game::liveops
