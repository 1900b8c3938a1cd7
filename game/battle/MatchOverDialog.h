#pragma once
// The results screen that closes a battle match (and a lost zombie level): victory or defeat,
// the fighters in two columns, the percentage bonuses on what the player earned, the grant of
// experience, gold and gems, the experience bar through its level-ups, the doubled rewards
// after a rewarded video (once), and the way back to the menu or into another match.
// An object of the match scene, hidden until `Set`.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Animation;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class MatchOverDialog : public engine::Component {
    VEX_COMPONENT(MatchOverDialog, engine::Component)

public:
    static constexpr float kButtonsAfterShow = 3.5f;
    static constexpr float kBarAfterDoubling = 0.8f;
    static constexpr float kBarFillPerSecond = 0.2f;
    static constexpr float kPopEvery = 0.1f;
    static constexpr int kZombieRows = 5;
    static constexpr int kTeamSearchMin = 3;  // whole seconds, upper bound excluded
    static constexpr int kTeamSearchMax = 10;
    static constexpr float kRewardEffectSeconds = 1;
    static constexpr const char* kRewardEffectClip = "RewardEffect";

    // The VIP level's match bonuses (the shop fills the seam); a missing percent reads 0.
    struct VipBonus {
        bool hasVIP = false;
        int level = 0;
        float expPercent = 0;
        float goldPercent = 0;
    };
    // How a zombie level ended (the zombie mode fills the seam).
    struct LevelOutcome {
        bool isVictory = false;
        int rank = 0;
    };
    struct Statics {
        std::function<VipBonus()> vipBonus;
        std::function<LevelOutcome()> levelOutcome;
        // The zombie mode's rows: fills the left column with the level's fighters.
        std::function<void(engine::GameObject& column)> levelRows;
        // The zombie level again: its team size (a team search first from 2 on) and the load.
        std::function<int()> levelTeamSize;
        std::function<void()> replayLevel;
    };
    static Statics& S() { return StaticsOf<MatchOverDialog>(); }

    struct AssignObjects {
        engine::Ref<engine::GameObject> main;
        engine::Ref<engine::GameObject> victoryTitleRoot, loseTitleRoot;
        engine::Ref<engine::GameObject> listPlayerLeftRoot, listPlayerRightRoot;
        engine::Ref<engine::Text> playerName;
        engine::Ref<engine::GameObject> rankRoot;
        engine::Ref<engine::Image> rankIcon;
        engine::Ref<engine::Text> level, expEarn, expDetail;
        engine::Ref<engine::Image> expBar;
        engine::Ref<engine::GameObject> expBonusRoot, expItemBonus, expRankBonus, vipEXPBonus;
        engine::Ref<engine::Text> expItemValueBonus, expRankValueBonus, vipValueEXPBonus, vipIndexEXPBonus;
        engine::Ref<engine::Text> goldEarn, gemEarn;
        engine::Ref<engine::GameObject> goldBonusRoot, goldItemBonus, goldRankBonus, vipGoldBonus;
        engine::Ref<engine::Text> goldItemValueBonus, goldRankValueBonus, vipValueGoldBonus, vipIndexGoldBonus;
        engine::Ref<engine::GameObject> x2RewardsButton, continueButton;  // the pair after Show
        engine::Ref<engine::GameObject> buttonsRoot;                        // menu and quick match
        engine::Ref<engine::GameObject> QuickMatchButton, MenuButton, ReplayButton;
        engine::Ref<engine::GameObject> shareButton;
        // The bursts beside the amounts when the doubling pays.
        struct RewardEffects {
            engine::Ref<engine::Animation> gold, gem, exp;
        } rewardEffects;
    };

    static void RegisterOps(engine::OpRegistrar<MatchOverDialog>& ops);
    // `levelButtons`: the zombie level's screen, with Replay in place of Quick Match.
    static MatchOverDialog* Build(engine::GameObject& canvas, bool levelButtons = false);
    static MatchOverDialog* Instance();
    // A match end's grant: the gold, the gems and the experience land together or not at all.
    // Returns the levels gained and the experience left, as `GotEXP` does.
    static std::array<int, 2> Grant(int gold, int gems, int exp, int currentLevel);

    // The bonus b = trunc((P / 100) * V) in single precision, added to V.
    static float AddPercent(float value, float percent);

    AssignObjects assignObjects;
    bool isStartedIncreaseEXP = false;
    int currentLevel = 0;
    int newLevel = 0;
    int remainingEXP = 0;
    int myRank = 0;
    bool isShowRank = false;
    bool isVictory = false;
    int levelBefore = 0;
    int gemEarn = 0;
    // What the grant gave, kept here: the running match reward starts again from nothing.
    float expEarned = 0;
    float goldEarned = 0;
    // The doubling happens once, whatever the video reports or the button is pressed.
    bool isDoubled = false;
    bool isSet = false;
    // The buff items in use when the match began: identifier and percent.
    std::vector<std::pair<std::string, float>> matchBuffs;

    void Set();
    void Show();
    void ContinueButtonOnClick();
    void x2RewardsButtonOnClick();
    void StartIncreaseEXP();
    void PlayIncreaseEXPSound();
    void CheckLevelUp(std::function<void()> onComplete);
    void ShowButton();
    void CheckRating();
    void MenuButtonOnClick();
    void QuickMatchButtonOnClick();
    // Shares the game on the player's social feed.
    void ShareFacebook();
    void Replay();
    void FoundTeam();
    bool isFindingTeam = false;
    void Awake() override;
    void Update() override;

    bool IsShown() const;
    bool ButtonsShown() const;

private:
    void CheckVictory();
    void SetListPlayers();
    void SetBonus();
    void SetRewards();
    void LeaveRoom();
    void StopIncreaseEXP();
    void Doubled();
    void GoToFindTeam();
    void DoReplay();
    bool barSoundStarted = false;
    bool barDone = false;
    bool videoPending = false;
    float barFill = 0;
};

}  // namespace game
