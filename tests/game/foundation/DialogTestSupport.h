/*
 * Supplies dialogs that can be opened by name and log their hooks, and the world to open them in.
 * Templates are registered as builders, so a new dialog object is put together when one is needed,
 * with its options, animator and two hidden children. The world's constructor registers the
 * sounds, three dialog variants and an empty scene, so tests can call Show straight away.
 */
#pragma once
// A world with the foundation's screens installed, the click and dialog sounds present, and a
// few test dialogs that record their hooks.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"
#include "game/Game.h"
#include "support/Harness.h"
#include "support/UiHarness.h"

namespace vtest {

// Writes every hook it gets into a shared list.
class RecordingDialog : public game::DialogController {
    VEX_COMPONENT(RecordingDialog, game::DialogController)

public:
    // Held by shared_ptr, so a test that copies the pointer can still read the list after the
    // dialog is destroyed.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();

    void OnAwake() override { calls->push_back("OnAwake"); }
    void OnStart() override { calls->push_back("OnStart"); }
    void OnShowDialog() override {
        // Joined with commas, so the parameters "a" and "b" give "OnShowDialog(a,b)" and none give
        // "OnShowDialog()".
        std::string p;
        for (auto& s : parameters) p += (p.empty() ? "" : ",") + s;
        calls->push_back("OnShowDialog(" + p + ")");
    }
    void OnOpenComplete() override {
        calls->push_back("OnOpenComplete");
        // The base must still run, since this override adds to its work and does not replace it.
        // Recording first puts the entry ahead of anything the base call sets off.
        DialogController::OnOpenComplete();
    }
    void OnCloseComplete() override {
        calls->push_back("OnCloseComplete");
        DialogController::OnCloseComplete();
    }
};

inline void RegisterRecordingDialog(engine::Resources& res, const std::string& name,
                                    game::DialogController::DialogOption option = {}) {
    // The builder runs later, after this function has returned, so it captures option by value.
    res.RegisterTemplate(name, [option](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        game::DialogController::AddDialogAnimator(root, option.animationType);
        auto* d = root.AddComponent<RecordingDialog>();
        d->dialogOption = option;
        engine::GameObject* panel = w.CreateObject("BlackPanel", &root.GetTransform());
        // Both children start inactive, so that a test finding them active knows the opening did
        // it.
        panel->SetActive(false);
        engine::GameObject* main = w.CreateObject("Main", &root.GetTransform());
        main->SetActive(false);
    });
}

class FoundationWorld {
public:
    explicit FoundationWorld(engine::WorldOptions options = DefaultOptions()) : tw(std::move(options)), ui(tw) {
        game::Game::Install(tw.W());
        auto& res = tw->GetResources();
        res.RegisterClip("Audio/Sounds/snd_showHideDialog");
        res.RegisterClip("Audio/Sounds/snd_click");
        RegisterRecordingDialog(res, "RecordingDialog");
        game::DialogController::DialogOption destroyed;
        destroyed.actionAfterClose = game::DialogController::DialogOption::ActionAfterClose::Destroy;
        RegisterRecordingDialog(res, "DestroyedDialog", destroyed);
        game::DialogController::DialogOption slow;
        // The values are chosen to tell the stages apart in time: nothing shows for 0.5 s, and the
        // opening then runs at double speed.
        slow.ShowingSpeed = 2;
        slow.delayTimeToShow = 0.5f;
        slow.animationType = game::DialogController::DialogOption::AnimationType::Scale;
        RegisterRecordingDialog(res, "SlowDialog", slow);
        tw->Scenes().Register("Empty", [](engine::World&, engine::Scene&) {});
        tw->Scenes().Load("Empty");
    }

    // The sounds played, as "PlayOneShot <clip>" lines.
    std::vector<std::string> Sounds() {
        // The entries are bare clip paths in the order they were recorded; records of another kind
        // are skipped.
        std::vector<std::string> out;
        for (auto& r : tw->Service<engine::AudioRecorder>().Records())
            if (r.kind == "PlayOneShot") out.push_back(r.clip);
        return out;
    }

    // Must stay declared before ui, which is constructed from it; members are initialised in the
    // order of declaration.
    TestWorld tw;
    Ui ui;
};

}  // namespace vtest
