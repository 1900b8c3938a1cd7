#pragma once
// The loading screen around an asynchronous scene load: background, title, description and a
// bar that runs smoothly to full, then a bonus wait, the caller's callback and its removal.
// Sound and music can be silenced meanwhile without touching the saved switches.
#include <functional>
#include <memory>
#include <string>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LoadScene : public engine::Component {
    VEX_COMPONENT(LoadScene, engine::Component)

public:
    static constexpr const char* kTemplate = "LoadSceneRoot";
    static constexpr const char* kExistingName = "LoadingSceneRoot";

    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> bgZombie;
    engine::Ref<engine::Image> progressBar;
    float progress = 0;
    std::function<void()> onLoadCompleted;
    std::shared_ptr<engine::AsyncOperation> asyncLoad;
    float bonusTimeWhenLoadCompleted = 0;
    bool turnOffSoundUntilLoadCompleted = false;
    bool startLoad = false;
    bool finishedLoad = false;
    bool isTurnOnSoundWhenLoadCompleted = false;
    bool isTurnOnBackgroundMusicWhenLoadCompleted = false;
    engine::Ref<engine::GameObject> titleRoot;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::GameObject> descriptionRoot;
    engine::Ref<engine::Text> description;

    // An empty text means none.
    static void Load(const std::string& sceneName, const std::string& sceneTitle = "",
                     const std::string& sceneDescription = "", const std::string& bgName = "",
                     std::function<void()> onLoadCompleted = nullptr, float bonusTimeWhenLoadCompleted = 0,
                     bool turnOffSoundUntilLoadCompleted = false);
    void doLoad(const std::string& sceneName, const std::string& sceneTitle, const std::string& sceneDescription,
                const std::string& bgName, std::function<void()> onLoadCompleted, float bonusTimeWhenLoadCompleted,
                bool turnOffSoundUntilLoadCompleted);

    // The bar's fill (0 to 1), kept also when the screen has no bar.
    float Fill() const { return fill; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterTemplates(engine::Resources& resources);

private:
    engine::Routine LoadRoutine(std::string sceneName);
    void OnSceneLoaded();
    void Complete();
    void GiveSoundBack();
    void Fail(const std::string& why);
    void SetFill(float value);
    void Unsubscribe();

    float fill = 0;
    int loadedToken = 0;
};

}  // namespace game
