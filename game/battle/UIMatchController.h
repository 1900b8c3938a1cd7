#pragma once
// The on-screen layer of a battle match: the two columns of player rows with the kill tallies,
// the clock, the respawn panel, the kill and death banners, the short text alert and the layer
// of the fighters' head displays. It decides nothing: the match controller and the fighters
// (through MatchContext) tell it when something changed and it reads their state.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "game/battle/MatchController.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class RectTransform;
class Resources;
class Text;
}  // namespace engine

namespace game {

class ListPlayerInGameMatchItem;

class UIMatchController : public engine::Component {
    VEX_COMPONENT(UIMatchController, engine::Component)

public:
    static constexpr float kTextAlertSeconds = 5;
    static constexpr float kMatchOverAlertSeconds = 1.7f;
    static constexpr const char* kMatchOverAlertClip = "ShowMatchOverAlert";
    static constexpr const char* kRowTemplate = "ListPlayerInGameMatchItem";
    static constexpr const char* kBuffIconTemplate = "ItemIcon";
    static void RegisterTemplates(engine::Resources& resources);

    struct AssignObjects {
        engine::Ref<engine::RectTransform> uiGameplayRoot;
        engine::Ref<engine::GameObject> listPlayerLeft, listPlayerRight;
        engine::Ref<engine::Text> timeRemaining, killedCountLeft, killedCountRight;
        engine::Ref<engine::GameObject> respawningRoot;
        engine::Ref<engine::Image> respawningBar;
        engine::Ref<engine::Text> respawningRemainingTime;
        engine::Ref<engine::GameObject> killedDeadAlertRoot;
        engine::Ref<engine::GameObject> textAlert;  // its child "Text" holds the message
        engine::Ref<engine::GameObject> listItemInMatchRoot;  // the item bar
        engine::Ref<engine::GameObject> listItemRoot;         // the buff items in use
        engine::Ref<engine::Text> matchID;
        engine::Ref<engine::GameObject> matchOverAlert;
        engine::Ref<engine::Camera> camera;  // the camera the canvas renders through on request
    };

    static void RegisterOps(engine::OpRegistrar<UIMatchController>& ops);
    // The screen's widgets under `canvas` (a battle map's "UIMatch").
    static UIMatchController* Build(engine::GameObject& canvas, engine::RectTransform& gameplayRoot);
    // The scene's HUD; none outside a battle map.
    static UIMatchController* Instance();
    // "m:ss" from whole seconds.
    static std::string ClockText(int seconds);
    // What the match screens share with the training screen: the buff item icons of the
    // player's record under `list`, the message a text alert shows (empty while hidden), and a
    // head display added under `layer` and kept in `elements`.
    static void FillBuffIcons(engine::GameObject& list);
    static std::string AlertText(const engine::GameObject* alert);
    static engine::GameObject* AddGameplayElement(engine::RectTransform* layer, const std::string& ui,
                                                  std::vector<engine::Ref<engine::GameObject>>& elements);

    AssignObjects assignObjects;
    std::vector<engine::Ref<ListPlayerInGameMatchItem>> listPlayerInGameMatchItems;
    std::vector<engine::Ref<engine::GameObject>> listUIGameplayElement;
    int currentRespawningTime = 0;
    bool isStartedRespawn = false;

    void Start() override;
    void Update() override;

    // Rebuilds both columns of rows from the match's kill order.
    void FirstSetListPlayers();
    // Refreshes the rows in place.
    void SetListPlayers();
    void SetMatchStats();
    // Points the minimap at the own fighter and colours every listed fighter's marker by team.
    void SetMiniMap();
    void SetTimeRemaining();
    void ShowKilledEnemyAlert(const std::string& enemyName, float expEarned, int goldEarned);
    void ShowWereKilledByEnemyAlert(const std::string& enemyName);
    void ShowRespawning(bool isShow);
    void IntervalRespawning();
    void ShowTextAlert(const std::string& text);
    // Shows the match-over alert for its time, then hides it and runs `onComplete`.
    void ShowMatchOverAlert(std::function<void()> onComplete);
    bool MatchOverAlertShown() const;
    // A head display under the gameplay layer, kept in `listUIGameplayElement`.
    engine::GameObject* AddUIGameplayElement(const std::string& ui, engine::GameObject& objectToFollow);
    void RemoveUIGameplayElement(engine::GameObject* element);
    // Leaves the room (keeping the player's place) and goes straight to the menu.
    void BackToMenu();
    // The canvas renders through `assignObjects.camera` from now on.
    void ChangeUICameraToScreenSpaceCamera();
    // The item bar: one button a match item held, energy excepted.
    void SetListItemInMatch();
    // The icons of the buff items the player has in use.
    void SetListItems();
    // The own fighter picked up a match item: its button flashes, or the bar gains one.
    void ItemPickedUp(const std::string& itemID);
    // The weapon buttons: switch between gun and melee weapon, or open the selection on a tab.
    void ChangeDefaultWeaponButtonOnClick();
    void GunSelectionButtonOnClick();
    void SecondWeaponSelectionButtonOnClick();
    // The settings button: opens "SettingsInMatchDialog".
    void Setting();

    // What the screen shows, for the front end's checks and the tests.
    std::string TextAlertShown() const;
    // The player IDs of one column (1 left, 2 right), top first.
    std::vector<std::string> ColumnIDs(int side) const;

private:
    float RespawnSeconds() const;
    engine::TaskId textAlertHide = 0;
};

}  // namespace game
