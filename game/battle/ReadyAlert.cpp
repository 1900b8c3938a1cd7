/*
 * Plays a timed start signal on a panel built in code. Show reveals the panel and, after a short
 * delay, starts a one-second repeating call to SetRemainingTime, which shows and lowers
 * currentTime. The tick that finds zero stops the repetition, shows the final word and chains the
 * hide and the callback. Counted from Show, the number 3 appears at 0.7 seconds, "GO!!!" at 3.7,
 * hiding starts at 4.7 and the callback runs at 5.2.
 */
#include "game/battle/ReadyAlert.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/HudClips.h"
#include "game/foundation/AudioController.h"

namespace game {

using engine::GameObject;

void ReadyAlert::RegisterOps(engine::OpRegistrar<ReadyAlert>& ops) {
    // The timers start and cancel the tick by this string, so it must match the one used in Show
    // and SetRemainingTime.
    ops.Add("SetRemainingTime", &ReadyAlert::SetRemainingTime);
}

ReadyAlert* ReadyAlert::Instance() { return engine::CurrentWorld().FindObjectOfType<ReadyAlert>(); }

// The component sits on the outer object and only the child "Root" is switched, so hiding the
// panel leaves the alert itself active.
ReadyAlert* ReadyAlert::Build(GameObject& canvas) {
    engine::World& world = engine::CurrentWorld();
    GameObject* go = world.CreateObject("ReadyAlert", &canvas.GetTransform());
    engine::RectOf(*go).Stretch();
    auto* alert = go->AddComponent<ReadyAlert>();
    GameObject* root = world.CreateObject("Root", &go->GetTransform());
    auto& r = engine::RectOf(*root);
    r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.SetSize({260, 160});
    r.SetAnchoredPosition({0, 60});
    root->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.5f));
    // Has to stay the direct parent of the text, because SetRemainingTime looks for the pulse
    // animation there.
    GameObject* pulse = world.CreateObject("TimeRemainingRoot", &root->GetTransform());
    engine::RectOf(*pulse).Stretch();
    GameObject* text = world.CreateObject("TimeRemaining", &pulse->GetTransform());
    engine::RectOf(*text).Stretch();
    auto* t = text->AddComponent<engine::Text>();
    t->fontSize = 72;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    t->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
    alert->timeRemaining = t;
    alert->root = root;
    // The clips address their target by the name "Root", so renaming that child would leave them
    // without it.
    engine::Animation& clips = HudClips::AddAnimation(*go, HudClips::ScaleShow(kShowClip, "Root", kClipSeconds));
    clips.AddClip(HudClips::ScaleHide(kHideClip, "Root", kClipSeconds));
    alert->animation = &clips;
    HudClips::AddAnimation(*pulse, HudClips::Pulse("Pulse"));
    root->SetActive(false);
    return alert;
}

bool ReadyAlert::IsShown() const {
    GameObject* r = root.Get();
    return r && r->ActiveSelf();
}

void ReadyAlert::Show(std::function<void()> onComplete) {
    AudioController::Instance()->PlaySound("snd_showHide_2");
    onShowComplete = std::move(onComplete);
    // Clears the "GO!!!" of an earlier showing, which would otherwise stand there until the first
    // tick.
    if (engine::Text* t = timeRemaining.Get()) t->SetText("");
    if (GameObject* r = root.Get()) r->SetActive(true);
    if (engine::Animation* a = animation.Get()) a->Play(kShowClip);
    // Each showing counts from 3 again.
    CancelInvoke("SetRemainingTime");
    Delay(kCountDelay, [this] {
        currentTime = 3;
        InvokeRepeating("SetRemainingTime", 0, 1);
    });
}

void ReadyAlert::SetRemainingTime() {
    engine::Text* t = timeRemaining.Get();
    if (engine::Transform* parent = t ? t->GetTransform().Parent() : nullptr)
        if (auto* pulse = parent->GetGameObject().GetComponent<engine::Animation>()) pulse->Play();
    // The number is lowered after it is shown, so the ticks see 3, 2, 1 and then 0, and the fourth
    // one lands here.
    if (currentTime <= 0) {
        AudioController::Instance()->PlaySound("snd_go", 2);
        if (t) t->SetText("GO!!!");
        CancelInvoke("SetRemainingTime");
        Delay(kGoShown, [this] {
            AudioController::Instance()->PlaySound("snd_showHide_2");
            // The hide clip ends hidden; without it the alert just goes.
            engine::Animation* a = animation.Get();
            if (!a || !a->Play(kHideClip))
                if (GameObject* r = root.Get()) r->SetActive(false);
            Delay(kHideToCallback, [this] {
                // The callback is moved out and the member cleared before the call, so a callback
                // that calls Show again can store a new one without losing it.
                auto done = std::move(onShowComplete);
                onShowComplete = nullptr;
                if (done) done();
            });
        });
    } else {
        AudioController::Instance()->PlaySound("snd_readyCountdown", 4);
        if (t) t->SetText(std::to_string(currentTime));
    }
    --currentTime;
}

}  // namespace game
