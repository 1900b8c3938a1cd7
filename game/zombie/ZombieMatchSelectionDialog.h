#pragma once
// The zombie level choice: one button per level of the table, the chosen level's details at
// the chosen difficulty, the unlock level and energy costs, then a solo game or a game with
// bot team-mates after a short pretend search. Opened by name, optionally with a level ID.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Singleton.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/ZombieMatchDataController.h"

namespace engine {
class GameObject;
class Text;
class Image;
}  // namespace engine

namespace game::zombie {

class ZombieLevelSelectionButton : public engine::Component {
    VEX_COMPONENT(ZombieLevelSelectionButton, engine::Component)
public:
    static constexpr const char* kTemplate = "ZombieLevelSelectionButton";
    struct AssignObjects {
        engine::Ref<engine::Text> levelName;
        engine::Ref<engine::Image> bg;
        engine::Ref<engine::GameObject> borderSelected;
    };
    static void RegisterOps(engine::OpRegistrar<ZombieLevelSelectionButton>& ops) {
        ops.Add("OnClick", &ZombieLevelSelectionButton::OnClick);
    }

    AssignObjects assignObjects;
    std::string levelID;

    void Set(const ZombieMatchDataController::LevelData& level);
    void OnClick();
    void Select();
    void Deselect();
};

class ZombieMatchSelectionDialog : public DialogController {
    VEX_COMPONENT(ZombieMatchSelectionDialog, DialogController)
public:
    static constexpr const char* kTemplate = "ZombieMatchSelectionDialog";
    using DifficultMode = ZombieMatchDataController::DifficultMode;
    using LevelData = ZombieMatchDataController::LevelData;

    struct AssignObjects {
        struct LevelDetail {
            engine::Ref<engine::Text> levelName;
            engine::Ref<engine::Text> currentDifficult;
            engine::Ref<engine::Image> levelBG;
            engine::Ref<engine::Text> maxTime;
            engine::Ref<engine::GameObject> rewardGrid;
        };
        struct DifficultModeButton {
            engine::Ref<engine::Text> title;
            engine::Ref<engine::GameObject> activeIcon;
            engine::Ref<engine::GameObject> lockIcon;
            engine::Ref<engine::GameObject> button;
        };
        engine::Ref<engine::GameObject> levelSelectionButtonGrid;
        LevelDetail levelDetail;
        std::vector<DifficultModeButton> difficultModeButtons;
        engine::Ref<engine::GameObject> buttons;
        engine::Ref<engine::Text> unlockAtLevel;
        engine::Ref<engine::Text> energyRequireForSOLO;
        engine::Ref<engine::Text> energyRequireForTeam;
    };

    struct Statics {
        // The reward preview's icons, built by the menu's frag and gemstone icons; unset: none.
        std::function<void(engine::GameObject& grid, const std::string& fragsID)> addFragsIcon;
        std::function<void(engine::GameObject& grid, const std::string& gemstoneID, int minLevel, int maxLevel)>
            addGemstoneIcon;
    };
    static Statics& S() { return StaticsOf<ZombieMatchSelectionDialog>(); }

    // What a difficulty's bonus table previews: the last gun and melee frag boxes, and every
    // gemstone reward in order.
    struct RewardPreview {
        std::string gunFragsBox, secondWeaponFragsBox;
        std::vector<std::string> gemstones;
    };
    static RewardPreview PreviewOf(const rewards::RewardDataController::BonusRewardsInMatchOver& table);
    // "Gemstone_<type>_<lowest>_<highest>" as the gemstone's name and its level range; none when
    // the identifier is not of that form.
    struct GemstoneRange {
        std::string id;
        int minLevel = 0, maxLevel = 0;
    };
    static std::optional<GemstoneRange> ParseGemstoneRange(const std::string& rewardID);

    static void RegisterOps(engine::OpRegistrar<ZombieMatchSelectionDialog>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    AssignObjects assignObjects;
    // The level shown: the table's own record, or none.
    LevelData* currentLevelData = nullptr;
    DifficultMode currentDifficultMode = DifficultMode::Easy;
    std::map<std::string, engine::Ref<ZombieLevelSelectionButton>> listZombieLevelSelectionButtons;
    bool isFindingTeam = false;

    void OnShowDialog() override;
    void Set();
    void SetListSelectionButton();
    void SetLevelDetail(const std::string& levelID);
    void SetDifficultMode();
    void EnableDifficultMode(int difficultModeIndex);
    void DisableAllDifficultMode();
    void DifficultModeSelected(int difficultIndex);
    void SelectEasy() { DifficultModeSelected(0); }
    void SelectNormal() { DifficultModeSelected(1); }
    void SelectHard() { DifficultModeSelected(2); }
    void GoToSolo();
    void GoToFindTeam();
    void FoundTeam();
    void StartMatch(int maxPlayers);

private:
    const ZombieMatchDataController::DetailData* Detail() const;
    int PlayerLevel() const;
    void SetRewardPreview(const ZombieMatchDataController::DetailData* detail);
};

}  // namespace game::zombie
