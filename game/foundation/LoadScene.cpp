/*
 * Covers a scene change with a loading screen and sees it through to the end. Load finds or
 * creates the screen and calls doLoad, which subscribes to the loaded event, silences audio if
 * asked, sets the texts and starts LoadRoutine. The routine feeds progress, the event sets
 * finishedLoad, and Update moves the bar until both let it fill up. Complete then waits, restores
 * the sound, runs the callback and destroys the screen. A load that fails ends in Fail instead.
 */
#include "game/foundation/LoadScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/PreLoadController.h"

namespace game {

void LoadScene::Load(const std::string& sceneName, const std::string& sceneTitle, const std::string& sceneDescription,
                     const std::string& bgName, std::function<void()> onLoadCompleted, float bonusTimeWhenLoadCompleted,
                     bool turnOffSoundUntilLoadCompleted) {
    engine::World& world = engine::CurrentWorld();
    engine::GameObject* screen = Extension::GetChildByName(nullptr, kExistingName, true);
    // An object of that name counts only if it carries a LoadScene. Otherwise a new screen is made
    // from the template.
    if (!screen || !screen->GetComponent<LoadScene>()) screen = world.GetResources().Instantiate(kTemplate);
    LoadScene* loader = screen ? screen->GetComponent<LoadScene>() : nullptr;
    if (!loader) {
        // Without a loading screen the scene still changes; only the screen is missing.
        world.GetLog().Error("LoadScene: no loading screen; loading \"" + sceneName + "\" without it");
        world.Scenes().Load(sceneName);
        if (onLoadCompleted) {
            // The handler must end its own subscription so that the callback runs once, but the id
            // is known only when SubscribeLoaded returns. Both sides therefore share it through
            // the heap.
            auto token = std::make_shared<int>(0);
            *token = world.Scenes().SubscribeLoaded([token, fn = std::move(onLoadCompleted)](engine::Scene&) {
                engine::CurrentWorld().Scenes().UnsubscribeLoaded(*token);
                fn();
            });
        }
        return;
    }
    screen->SetActive(true);
    loader->doLoad(sceneName, sceneTitle, sceneDescription, bgName, std::move(onLoadCompleted),
                   bonusTimeWhenLoadCompleted, turnOffSoundUntilLoadCompleted);
}

void LoadScene::Awake() {
    // The screen has to outlive the scene it was created in, since the rest of the bar, the wait
    // and the callback come after the switch.
    GetWorld().DontDestroyOnLoad(&GetGameObject());
    progress = 0;
    SetFill(0);
}

void LoadScene::SetFill(float value) {
    // The clamp gives Update a definite end: 0.98 plus a frame of 0.05 becomes 1, not 1.03.
    fill = std::clamp(value, 0.0f, 1.0f);
    if (auto* bar = progressBar.Get()) bar->SetFillAmount(fill);
}

void LoadScene::doLoad(const std::string& sceneName, const std::string& sceneTitle,
                       const std::string& sceneDescription, const std::string& bgName,
                       std::function<void()> onLoadCompleted_, float bonusTime, bool turnOffSound) {
    bonusTimeWhenLoadCompleted = bonusTime;
    onLoadCompleted = std::move(onLoadCompleted_);
    turnOffSoundUntilLoadCompleted = turnOffSound;

    // A screen used again drops its earlier subscription first, as loadedToken can hold only one.
    // The new one is made before the routine starts, so the end of the load is not missed.
    Unsubscribe();
    engine::Ref<LoadScene> self(this);
    loadedToken = GetWorld().Scenes().SubscribeLoaded([self](engine::Scene&) {
        if (auto* me = self.Get()) me->OnSceneLoaded();
    });

    if (turnOffSoundUntilLoadCompleted) {
        AudioController* audio = AudioController::Instance();
        // Only what is on now is switched off and noted, so GiveSoundBack does not turn on
        // something that was already off.
        if (audio->isSoundOn) {
            audio->TurnOffSound(false);
            isTurnOnSoundWhenLoadCompleted = true;
        }
        if (audio->isBackgroundMusicOn) {
            audio->TurnOffBackgroundMusic(false);
            isTurnOnBackgroundMusicWhenLoadCompleted = true;
        }
    }

    if (!bgName.empty()) {
        // The sprite's name decides which image shows it, and case counts: "BgZombie2" goes to
        // bgZombie, "Bgzombie" to bg. An empty name leaves both images as they are.
        bool zombie = bgName.find("Zombie") != std::string::npos;
        engine::Image* shown = zombie ? bgZombie.Get() : bg.Get();
        engine::Image* hidden = zombie ? bg.Get() : bgZombie.Get();
        if (hidden) hidden->GetGameObject().SetActive(false);
        if (shown) {
            shown->GetGameObject().SetActive(true);
            shown->SetSprite(bgName);
        }
    }

    if (auto* holder = titleRoot.Get()) holder->SetActive(!sceneTitle.empty());
    if (auto* t = title.Get(); t && !sceneTitle.empty()) t->SetText(sceneTitle);
    if (auto* holder = descriptionRoot.Get()) holder->SetActive(!sceneDescription.empty());
    if (auto* d = description.Get(); d && !sceneDescription.empty()) d->SetText(sceneDescription);

    // Update does nothing until this is set.
    startLoad = true;
    StartRoutine(LoadRoutine(sceneName));
}

// The name is taken by value because the coroutine runs on after doLoad has returned, when a
// reference could be dangling.
engine::Routine LoadScene::LoadRoutine(std::string sceneName) {
    asyncLoad = GetWorld().Scenes().LoadAsync(sceneName);
    // This local share keeps the operation alive across the waits, even if asyncLoad is given
    // another one.
    std::shared_ptr<engine::AsyncOperation> op = asyncLoad;
    if (!op) {
        Fail("cannot load the scene \"" + sceneName + "\"");
        co_return;
    }
    op->allowSceneActivation = false;
    while (!op->IsDone()) {
        progress = op->Progress();
        co_await engine::NextFrame();
        // Held back for exactly one frame.
        op->allowSceneActivation = true;
    }
    // The loop ends for a failed load as well, and only the error text tells the two apart.
    // Success needs nothing here, since OnSceneLoaded reports it.
    if (!op->Error().empty()) Fail("cannot load the scene \"" + sceneName + "\": " + op->Error());
}

void LoadScene::OnSceneLoaded() {
    finishedLoad = true;
    Unsubscribe();
}

void LoadScene::Update() {
    if (!startLoad) return;
    // Real time: the bar and the bonus wait go on while the game's time stands still.
    float dt = GetWorld().GetTime().unscaledDeltaTime;
    if (progress > fill) SetFill(fill + dt);
    // The bar gains one full length per second and waits at progress until the scene has loaded.
    // With progress 0.5, a finished load and frames of 0.25, it goes to 0.25, then to 0.5 and in
    // the same frame on to 0.75, then to 1, where Complete is called. Clearing startLoad keeps
    // that to one call.
    if (!(progress > fill) && finishedLoad) {
        SetFill(fill + dt);
        if (fill >= 1) {
            startLoad = false;
            Complete();
        }
    }
}

void LoadScene::Complete() {
    engine::Ref<LoadScene> self(this);
    Extension::WaitAndDo(
        bonusTimeWhenLoadCompleted,
        [self] {
            // The screen may be gone when the wait ends, so it is looked up again rather than
            // captured as a plain pointer.
            LoadScene* me = self.Get();
            if (!me) return;
            me->GiveSoundBack();
            // The callback is taken out of the member before it runs, so it cannot be called a
            // second time from there.
            if (auto fn = std::move(me->onLoadCompleted)) {
                me->onLoadCompleted = nullptr;
                fn();
            }
            if (me->IsAlive()) me->GetWorld().Destroy(&me->GetGameObject());
        },
        this, true);
}

void LoadScene::GiveSoundBack() {
    // With both flags clear there is nothing to give back. They are reset below, so a second call
    // changes nothing.
    if (!isTurnOnSoundWhenLoadCompleted && !isTurnOnBackgroundMusicWhenLoadCompleted) return;
    AudioController* audio = AudioController::Instance();
    if (isTurnOnSoundWhenLoadCompleted) audio->TurnOnSound(true);
    if (isTurnOnBackgroundMusicWhenLoadCompleted) audio->TurnOnBackgroundMusic(true);
    isTurnOnSoundWhenLoadCompleted = false;
    isTurnOnBackgroundMusicWhenLoadCompleted = false;
}

void LoadScene::Fail(const std::string& why) {
    // The player keeps the scene they were in, with their sound, instead of a screen that
    // never goes away.
    GetWorld().GetLog().Error("LoadScene: " + why);
    startLoad = false;
    Unsubscribe();
    GiveSoundBack();
    // The callback is dropped without being called, so a caller hears nothing of a failed load
    // except through the log.
    onLoadCompleted = nullptr;
    GetWorld().Destroy(&GetGameObject());
}

void LoadScene::Unsubscribe() {
    if (loadedToken) GetWorld().Scenes().UnsubscribeLoaded(loadedToken);
    // Zero stands for no subscription. That lets OnSceneLoaded, Fail and OnDestroy all call this,
    // in whatever order they come.
    loadedToken = 0;
}

void LoadScene::OnDestroy() { Unsubscribe(); }

// ---- template ----

void LoadScene::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::World& w = root.GetWorld();
        auto* canvas = root.AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        canvas->SetSortingOrder(20000);  // over the dialogs
        auto child = [&w](const char* name, engine::GameObject& parent) {
            engine::GameObject* go = w.CreateObject(name, &parent.GetTransform());
            engine::RectOf(*go);
            return go;
        };
        engine::GameObject* bgObj = child("Bg", root);
        engine::RectOf(*bgObj).Stretch();
        auto* bgImage = bgObj->AddComponent<engine::Image>();
        bgImage->SetColor(engine::Color(0.08f, 0.08f, 0.1f, 1));
        engine::GameObject* zombieObj = child("BgZombie", root);
        engine::RectOf(*zombieObj).Stretch();
        auto* zombieImage = zombieObj->AddComponent<engine::Image>();
        zombieImage->SetColor(engine::Color(0.1f, 0.12f, 0.08f, 1));
        // The plain background is the one shown at first; doLoad swaps the two when the sprite's
        // name asks for it.
        zombieObj->SetActive(false);

        engine::GameObject* titleHolder = child("TitleRoot", root);
        auto& titleRect = engine::RectOf(*titleHolder);
        titleRect.SetAnchors({0.5f, 0.8f}, {0.5f, 0.8f});
        titleRect.SetSize({1200, 100});
        // The text sits inside a holder so that doLoad can hide the whole block when there is no
        // title. The description below is built the same way.
        engine::GameObject* titleObj = child("Title", *titleHolder);
        engine::RectOf(*titleObj).Stretch();
        auto* titleText = titleObj->AddComponent<engine::Text>();
        titleText->fontSize = 48;
        titleText->alignment = engine::TextAnchor::MiddleCenter;

        engine::GameObject* descHolder = child("DescriptionRoot", root);
        auto& descRect = engine::RectOf(*descHolder);
        descRect.SetAnchors({0.5f, 0.7f}, {0.5f, 0.7f});
        descRect.SetSize({1200, 80});
        engine::GameObject* descObj = child("Description", *descHolder);
        engine::RectOf(*descObj).Stretch();
        auto* descText = descObj->AddComponent<engine::Text>();
        descText->fontSize = 32;
        descText->alignment = engine::TextAnchor::MiddleCenter;

        engine::GameObject* barBack = child("ProgressBarBg", root);
        auto& backRect = engine::RectOf(*barBack);
        backRect.SetAnchors({0.5f, 0.12f}, {0.5f, 0.12f});
        backRect.SetSize({1200, 24});
        barBack->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.2f, 0.2f, 1));
        engine::GameObject* barObj = child("ProgressBar", *barBack);
        engine::RectOf(*barObj).Stretch();
        auto* bar = barObj->AddComponent<engine::Image>();
        // The fill amount shows as width: the bar stretches over its 1200 unit back, so a fill of
        // 0.25 covers 300 units.
        bar->type = engine::Image::Type::Filled;
        bar->fillMethod = engine::Image::FillMethod::Horizontal;
        bar->SetColor(engine::Color(1, 0.8f, 0.1f, 1));

        // The parts are wired up only after the component exists. SetFill and doLoad check each
        // for null, so a screen without some of them still loads its scene.
        auto* loader = root.AddComponent<LoadScene>();
        loader->bg = bgImage;
        loader->bgZombie = zombieImage;
        loader->progressBar = bar;
        loader->titleRoot = titleHolder;
        loader->title = titleText;
        loader->descriptionRoot = descHolder;
        loader->description = descText;
    });
}

}  // namespace game
