#pragma once
// The screen of a zombie level: the level clock and wave counter, the wave announcement, the
// respawn panel, one panel per fighter of the player's side, the minimap colours, the buff and
// match item bars, the short text alert, the game-over and level-completed alerts, the HUD
// buttons, and the layer on which fighters and zombies place their head elements. It decides
// nothing: the wave director, the fighters and the zombies tell it what changed.
//
// Timers by name: "CurrentMatchInfo" (1 s), "IntervalRespawning" (1 s).
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class RectTransform;
class Resources;
class Text;
}  // namespace engine

namespace game::zombie {

class PlayerInfoInZombieMatch;

class ZombieUIMatchController : public engine::Component {
    VEX_COMPONENT(ZombieUIMatchController, engine::Component)

public:
    static constexpr const char* kCanvas = "UIZombieMatch";
    static constexpr const char* kPlayerInfoTemplate = "PlayerInfoInZombieMatch";
    static constexpr const char* kItemIconTemplate = "ItemIcon";
    static constexpr const char* kItemButtonTemplate = "ItemInMatchUI";
    static constexpr float kTextAlertSeconds = 5;
    static constexpr float kWaveAlertSeconds = 4;
    static constexpr float kEndAlertSeconds = 1;

    struct AssignObjects {
        engine::Ref<engine::Camera> camera;
        engine::Ref<engine::GameObject> uiRoot;
        engine::Ref<engine::GameObject> uiDialogRoot;
        engine::Ref<engine::RectTransform> uiGameplayRoot;
        engine::Ref<engine::GameObject> playerRoot, listOtherPlayerRoot;
        std::string playerInfoItem = kPlayerInfoTemplate;
        engine::Ref<engine::Text> timeRemaining, currentWave;
        engine::Ref<engine::GameObject> listItemRoot, listItemInMatchRoot;
        engine::Ref<engine::GameObject> respawningRoot;
        engine::Ref<engine::Image> respawningBar;
        engine::Ref<engine::Text> respawningRemainingTime;
        engine::Ref<engine::GameObject> gameCompletedAlert, gameOverAlert;
        engine::Ref<engine::GameObject> textAlert;  // its child "Text" holds the message
        engine::Ref<engine::GameObject> waveAlert;
        engine::Ref<engine::Text> waveAlertText;
    };

    static void RegisterOps(engine::OpRegistrar<ZombieUIMatchController>& ops);
    static void RegisterTemplates(engine::Resources& resources);
    // The screen's canvas and widgets in the current scene.
    static ZombieUIMatchController* Build(engine::World& world);
    // The level's screen; none outside a zombie level.
    static ZombieUIMatchController* Instance();
    // "mm:ss" from whole seconds; the minutes are not cut at an hour.
    static std::string ClockText(int seconds);
    // "Wave i/n".
    static std::string WaveText(int wave, int waves);
    // The match items that get a button: every one but energy, whatever its letter case.
    static std::vector<std::string> ItemButtonIDs(const std::vector<std::string>& itemIDs);

    AssignObjects assignObjects;
    std::vector<engine::Ref<PlayerInfoInZombieMatch>> listPlayerInfo;
    std::vector<engine::Ref<engine::GameObject>> listUIGameplayElement;
    int currentRespawningTime = 0;
    bool isStartedRespawn = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void CurrentMatchInfo();
    void ShowWaveAlert(int wave);
    void ShowRespawning(bool isShow);
    void IntervalRespawning();
    void FirstSetListPlayer();
    void SetListPlayer();
    void SetMiniMap();
    void SetListItems();
    void SetListItemInMatch();
    // The own fighter picked up a match item: its button shows the new count.
    void ItemPickedUp(const std::string& itemID);
    void ShowTextAlert(const std::string& text);
    void ShowGameOverAlert(std::function<void()> onComplete);
    void ShowGameCompletedAlert(std::function<void()> onComplete);
    engine::GameObject* AddUIGameplayElement(const std::string& ui, engine::GameObject* objectToFollow);
    void RemoveUIGameplayElement(engine::GameObject* element);
    void ChangeUICameraToScreenSpaceCamera();
    void ChangeDefaultWeaponButtonOnClick();
    void GunSelectionButtonOnClick();
    void SecondWeaponSelectionButtonOnClick();
    void Setting();

    // What the screen shows, for the front end and the tests.
    std::string TextAlertShown() const;
    std::string WaveAlertShown() const;
    engine::Vec2 Size() const;

private:
    int RespawnSeconds() const;
    void AddItemButton(const std::string& id);
    void ShowEndAlert(engine::GameObject* alert, std::function<void()> onComplete);
    engine::TaskId textAlertHide = 0;
    engine::TaskId waveAlertHide = 0;
};

}  // namespace game::zombie
