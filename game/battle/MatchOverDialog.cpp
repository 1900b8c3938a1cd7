/*
 * Settles a finished match or level on its result screen: it works out outcome and rank, lists the
 * fighters, raises and grants the rewards, then animates the experience bar and offers the next
 * step. Awake copies the buffs in use, Build lays out the hidden screen, and Set runs the whole
 * settlement once, ending with the room left. Show brings up the continue and doubling buttons
 * after a delay; both lead to StartIncreaseEXP, and Update then moves the bar until
 * StopIncreaseEXP shows a level-up, if there was one, and the closing buttons. SetBonus raises the
 * shared reward record, and SetRewards copies, grants and resets it, so they must run in that
 * order. The grant comes before the bar moves, so the animation decides nothing about what is
 * paid.
 */
#include "game/battle/MatchOverDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/backend/FacebookController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UILoginController.h"
#include "game/battle/CharacterControllerAfterMatch.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/HudClips.h"
#include "game/battle/ListPlayerInMatchOverItem.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/LoadScene.h"
#include "game/foundation/Master.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/LiveOpsUi.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/liveops/TutorialController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using PlayerRole = MatchController::PlayerRole;
using GameMode = MatchController::GameMode;
using Record = character::CharacterDataController::CharacterDataInMatch;
namespace ui = liveops::ui;

namespace {

constexpr const char* kVideoFailedTitle = "Watch video failed!";
constexpr const char* kVideoFailedContent = "Watch video failed, please try again!";

std::string Percent(float p) {
    // Whole percentages read without a fraction; others keep one decimal.
    const float rounded = std::round(p * 10) / 10;
    std::string s = std::to_string(rounded);
    // std::to_string writes six decimals, so the trailing zeros go first and then a bare point: 10
    // passes from "10.000000" through "10." to "10", and 12.5 ends as "12.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Shows or hides one bonus row. The text is written only for a visible row, so callers may pass a
// string built from a percent that does not apply.
void Bonus(const engine::Ref<GameObject>& root, const engine::Ref<engine::Text>& value, bool on, const std::string& text) {
    ui::SetActive(root, on);
    if (on) ui::SetText(value.Get(), text);
}

// The first buff of the match whose identifier holds `kind` (case-sensitive), and its percent.
float BuffPercent(const std::vector<std::pair<std::string, float>>& buffs, const char* kind, bool& found) {
    // `found` tells a missing buff from one whose percent is 0; both return 0.
    found = false;
    for (const auto& [id, percent] : buffs) {
        if (id.find(kind) == std::string::npos) continue;
        found = true;
        return percent;
    }
    return 0;
}

}  // namespace

// These strings are how the rest of the class names its methods: Build gives them to the buttons,
// and Invoke, InvokeRepeating and CancelInvoke use "FoundTeam" and "PlayIncreaseEXPSound".
// Renaming one means changing every place that uses the string.
void MatchOverDialog::RegisterOps(engine::OpRegistrar<MatchOverDialog>& ops) {
    ops.Add("ContinueButtonOnClick", &MatchOverDialog::ContinueButtonOnClick);
    ops.Add("x2RewardsButtonOnClick", &MatchOverDialog::x2RewardsButtonOnClick);
    ops.Add("MenuButtonOnClick", &MatchOverDialog::MenuButtonOnClick);
    ops.Add("QuickMatchButtonOnClick", &MatchOverDialog::QuickMatchButtonOnClick);
    ops.Add("PlayIncreaseEXPSound", &MatchOverDialog::PlayIncreaseEXPSound);
    ops.Add("Replay", &MatchOverDialog::Replay);
    ops.Add("ShareFacebook", &MatchOverDialog::ShareFacebook);
    ops.Add("FoundTeam", &MatchOverDialog::FoundTeam);
}

void MatchOverDialog::Awake() {
    // The buffs this match is played with, taken before the fighter's start spends a unit of
    // each: the last unit leaves the list in use, and must still pay at the end.
    matchBuffs.clear();
    if (auto* items = economy::ItemDataController::Instance())
        for (const auto& buff : *items->listBuffItemUsing)
            if (buff) matchBuffs.emplace_back(buff->ID, buff->FirstParameter());
}

MatchOverDialog* MatchOverDialog::Instance() { return engine::CurrentWorld().FindObjectOfType<MatchOverDialog>(); }

// The bonus is cut to a whole number before it is added, so a whole amount stays whole: 55 raised
// by 10 percent gives 5.5, cut to 5, and returns 60. A small amount can gain nothing, as 9 does at
// 10 percent.
float MatchOverDialog::AddPercent(float value, float percent) {
    const float share = percent / 100.0f;
    const float bonus = std::trunc(share * value);
    return value + bonus;
}

// Builds the screen under the canvas and stores each part in `assignObjects`, where the other
// methods look for it. Just "Main" is hidden at the end; the root that carries the component stays
// active, so hiding the screen does not switch the component off. `levelButtons` chooses Replay in
// place of Quick Match.
MatchOverDialog* MatchOverDialog::Build(GameObject& canvas, bool levelButtons) {
    GameObject* root = canvas.GetWorld().CreateObject("MatchOverDialog", &canvas.GetTransform());
    engine::RectOf(*root).Stretch();
    auto* d = root->AddComponent<MatchOverDialog>();
    auto& a = d->assignObjects;
    GameObject* main = ui::Object(*root, "Main", {100, 100});
    engine::RectOf(*main).Stretch();
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.06f, 0.08f, 0.13f, 0.94f));
    a.main = main;
    a.victoryTitleRoot = &ui::TermLabel(*main, "VictoryTitle", 48, {600, 64}, {0, 300}, "Victory")->GetGameObject();
    a.loseTitleRoot = &ui::TermLabel(*main, "LoseTitle", 48, {600, 64}, {0, 300}, "Defeat")->GetGameObject();
    // The two columns of fighters on the left half, the player's results on the right.
    GameObject* left = ui::Object(*main, "ListPlayerLeftRoot", {260, 400}, {-470, 60});
    GameObject* right = ui::Object(*main, "ListPlayerRightRoot", {260, 400}, {-190, 60});
    // With the pivot at the top centre, the y of 240 set below is the column's upper edge, and its
    // height of 400 reaches down to -160. SetListPlayers stacks the rows downwards from there.
    engine::RectOf(*left).SetPivot({0.5f, 1});
    engine::RectOf(*right).SetPivot({0.5f, 1});
    engine::RectOf(*left).SetAnchoredPosition({-470, 240});
    engine::RectOf(*right).SetAnchoredPosition({-190, 240});
    a.listPlayerLeftRoot = left;
    a.listPlayerRightRoot = right;

    GameObject* results = ui::Object(*main, "Results", {520, 440}, {320, 30});
    results->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.15f, 0.24f, 1));
    a.playerName = ui::Label(*results, "PlayerName", 30, {300, 40}, {-20, 190});
    // A player's name is shown as typed; markup inside it must not restyle the label.
    a.playerName.Get()->richText = false;
    a.rankRoot = ui::Object(*results, "RankRoot", {60, 60}, {-210, 190});
    a.rankIcon = ui::Picture(*a.rankRoot.Get(), "RankIcon", {56, 56});
    GameObject* levelRoot = ui::Object(*results, "LevelRoot", {80, 50}, {-200, 130});
    a.level = ui::Label(*levelRoot, "Level", 30, {80, 50});
    ui::Picture(*results, "ExpBarBack", {360, 26}, {40, 130}, {0.2f, 0.2f, 0.25f, 1});
    engine::Image* bar = ui::Picture(*results, "ExpBar", {360, 26}, {40, 130}, {0.3f, 0.8f, 1, 1});
    // A filled image draws the share given by SetFillAmount, which SetRewards sets first and
    // Update then moves. The plain picture behind it shows the part still empty.
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->SetFillAmount(0);
    a.expBar = bar;
    a.expDetail = ui::Label(*results, "ExpDetail", 18, {360, 26}, {40, 130});

    // Places a title and its amount on one row at height `y` and hands the amount's label back
    // through `value`, to be filled in by SetRewards and Doubled.
    auto line = [&](const char* name, const char* term, float y, engine::Ref<engine::Text>& value) {
        ui::TermLabel(*results, std::string(name) + "Title", 24, {140, 36}, {-170, y}, term);
        value = ui::Label(*results, name, 28, {140, 36}, {-30, y});
    };
    line("ExpEarn", "EXP", 80, a.expEarn);
    line("GoldEarn", "Gold", 30, a.goldEarn);
    line("GemEarn", "Gem", -20, a.gemEarn);
    // A burst over each amount, still until the doubling plays it.
    GameObject* effects = ui::Object(*results, "RewardEffects", {520, 440});
    // Makes one glow with its own animation and leaves it inactive. The glow covers the amount's
    // label, so it is taken out of raycasts.
    auto burst = [&](const char* name, float y, engine::Color colour, engine::Ref<engine::Animation>& into) {
        GameObject* go = ui::Object(*effects, name, {90, 40}, {-30, y});
        auto* glow = go->AddComponent<engine::Image>();
        glow->SetColor(colour);
        glow->raycastTarget = false;
        engine::AnimationClipDef clip = HudClips::ScaleShow(kRewardEffectClip, "", kRewardEffectSeconds);
        // The scale clip's last effect is replaced by the last one of a banner clip. This has to
        // come before Hide is appended, or back() would be the Hide and the glow would stay on
        // screen.
        clip.effects.back() = HudClips::Banner("", kRewardEffectSeconds, 0.1f, 0.6f).effects.back();
        clip.effects.push_back(engine::anim::Hide(""));
        into = &HudClips::AddAnimation(*go, std::move(clip));
        go->SetActive(false);
    };
    burst("Exp", 80, {0.4f, 0.85f, 1, 0.6f}, a.rewardEffects.exp);
    burst("Gold", 30, {1, 0.85f, 0.2f, 0.6f}, a.rewardEffects.gold);
    burst("Gem", -20, {0.85f, 0.4f, 1, 0.6f}, a.rewardEffects.gem);
    // The bonus rows beside the amounts they raised.
    auto bonusRow = [&](GameObject& parent, const char* name, float x, engine::Ref<GameObject>& root,
                        engine::Ref<engine::Text>& value) {
        GameObject* r = ui::Object(parent, name, {90, 30}, {x, 0});
        value = ui::Label(*r, "Value", 18, {90, 30});
        root = r;
    };
    // Each bonus group sits at the height of its amount, 80 for experience and 30 for gold, with
    // its three rows side by side at x -95, 0 and 95 for item, rank and VIP.
    GameObject* expBonus = ui::Object(*results, "ExpBonusRoot", {280, 30}, {120, 80});
    a.expBonusRoot = expBonus;
    bonusRow(*expBonus, "ExpItemBonus", -95, a.expItemBonus, a.expItemValueBonus);
    bonusRow(*expBonus, "ExpRankBonus", 0, a.expRankBonus, a.expRankValueBonus);
    bonusRow(*expBonus, "VipEXPBonus", 95, a.vipEXPBonus, a.vipValueEXPBonus);
    a.vipIndexEXPBonus = ui::Label(*a.vipEXPBonus.Get(), "VipIndex", 14, {90, 14}, {0, -18});
    GameObject* goldBonus = ui::Object(*results, "GoldBonusRoot", {280, 30}, {120, 30});
    a.goldBonusRoot = goldBonus;
    bonusRow(*goldBonus, "GoldItemBonus", -95, a.goldItemBonus, a.goldItemValueBonus);
    bonusRow(*goldBonus, "GoldRankBonus", 0, a.goldRankBonus, a.goldRankValueBonus);
    bonusRow(*goldBonus, "VipGoldBonus", 95, a.vipGoldBonus, a.vipValueGoldBonus);
    a.vipIndexGoldBonus = ui::Label(*a.vipGoldBonus.Get(), "VipIndex", 14, {90, 14}, {0, -18});

    a.x2RewardsButton = ui::Button(*results, *root, "X2RewardsButton", "x2 Rewards", "x2RewardsButtonOnClick", {210, 60},
                                   {-115, -120}, {0.95f, 0.6f, 0.1f, 1});
    a.continueButton = ui::Button(*results, *root, "ContinueButton", "Continue", "ContinueButtonOnClick", {210, 60},
                                  {115, -120});
    GameObject* buttons = ui::Object(*results, "Buttons", {480, 60}, {0, -150});
    a.buttonsRoot = buttons;
    a.MenuButton = ui::Button(*buttons, *root, "MenuButton", "Menu", "MenuButtonOnClick", {210, 60}, {-115, 0});
    a.QuickMatchButton = ui::Button(*buttons, *root, "QuickMatchButton", "Quick Match", "QuickMatchButtonOnClick",
                                    {210, 60}, {115, 0}, {0.2f, 0.7f, 0.35f, 1});
    // Replay takes the same place as Quick Match, so the two must not be active together; the pair
    // of SetActive calls below turns on exactly one.
    a.ReplayButton = ui::Button(*buttons, *root, "ReplayButton", "Replay", "Replay", {210, 60}, {115, 0},
                                {0.2f, 0.7f, 0.35f, 1});
    a.shareButton = ui::Button(*results, *root, "ShareButton", "GiftCenter/Share", "ShareFacebook", {110, 40},
                               {195, 190}, {0.23f, 0.35f, 0.7f, 1});
    ui::SetActive(a.QuickMatchButton, !levelButtons);
    ui::SetActive(a.ReplayButton, levelButtons);
    // Everything that can be pressed in the middle of the screen starts hidden. Show reveals the
    // doubling and continue buttons, ShowButton the closing ones.
    ui::SetActive(a.x2RewardsButton, false);
    ui::SetActive(a.continueButton, false);
    ui::SetActive(a.buttonsRoot, false);
    main->SetActive(false);
    return d;
}

// Both queries answer false while the object they ask about is absent, so they can be called on a
// dialog whose parts are not filled in.
bool MatchOverDialog::IsShown() const { return assignObjects.main.Get() && assignObjects.main.Get()->ActiveSelf(); }
bool MatchOverDialog::ButtonsShown() const {
    return assignObjects.buttonsRoot.Get() && assignObjects.buttonsRoot.Get()->ActiveSelf();
}

// The order of the steps carries the result: CheckVictory sets `isVictory` and `myRank`, SetBonus
// reads both to raise the rewards, and SetRewards grants what SetBonus left. The room is left
// last, after its properties are written and the fighters are listed.
void MatchOverDialog::Set() {
    // Everything is granted here, once.
    if (isSet) return;
    isSet = true;
    auto& world = GetWorld();
    // The buffs that SetBonus needs were copied in Awake, so it does not depend on the list in use
    // after this call.
    if (auto* items = economy::ItemDataController::Instance()) items->ResetItem();
    auto* characters = character::CharacterDataController::Instance();
    // Taken before any grant; CheckLevelUp later compares it with the stored level to decide
    // whether to congratulate.
    levelBefore = characters->dataOnServer.Level;
    CheckVictory();
    ui::SetActive(assignObjects.victoryTitleRoot, isVictory);
    ui::SetActive(assignObjects.loseTitleRoot, !isVictory);
    ui::SetActive(assignObjects.main, true);

    auto& rooms = platform::rooms::RoomsClient::Of(world);
    // One client, the master of a connected room that is not offline, writes the closing
    // properties, and it must do so before LeaveRoom below.
    if (rooms.IsConnected() && !rooms.OfflineMode() && rooms.IsMasterClient() && rooms.InRoom()) {
        // The mode by its name, as every reader of the room parses it.
        platform::rooms::Properties props;
        props.Set("MapID", MatchController::S().currentMapID);
        props.Set("GameMode", std::string(MatchController::GameModeName(MatchController::S().currentGameMode)));
        props.Set("Status", std::string("MatchOver"));
        rooms.SetRoomProperties(props);
    }
    ui::SetText(assignObjects.playerName.Get(), characters->currentCharacterData.Name);
    SetListPlayers();
    SetBonus();
    SetRewards();
    if (auto* after = world.FindObjectOfType<CharacterControllerAfterMatch>()) after->Set(isVictory);
    if (isVictory) {
        liveops::DailyQuestDataController::Instance()->IncreaseProgressDailyQuest("DailyQuest_VictoryInMatch", 1);
        liveops::AchievementDataController::Instance()->IncreaseProgressAchievement("Achievement_VictoryInMatch", 1);
    }
    LeaveRoom();
}

// Ends the online session whichever way the match was played. A `leaveRoom` function registered
// with the login controller takes the place of the direct call; the disconnect and the end of
// offline mode follow even when there was no room to leave.
void MatchOverDialog::LeaveRoom() {
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    // Leave first, then disconnect: a leave after the disconnect would go nowhere.
    if (rooms.InRoom()) {
        if (auto& leave = UILoginController::S().leaveRoom)
            leave();
        else
            rooms.LeaveRoom(false);
    }
    rooms.Disconnect();
    rooms.SetOfflineMode(false);
}

// Sets `isVictory`, and `myRank` where a rank can be had. Victory starts as false, so every early
// return below is a defeat. In a zombie level both values come from `levelOutcome`; without it the
// rank keeps its earlier value.
void MatchOverDialog::CheckVictory() {
    isVictory = false;
    if (Master::S().currentGameMode == Master::GameMode::Zombie) {
        if (S().levelOutcome) {
            const LevelOutcome o = S().levelOutcome();
            myRank = o.rank;
            isVictory = o.isVictory;
        }
        return;
    }
    MatchController* match = MatchController::Instance();
    const Record& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    int kills = 0;
    // The live fighter's kills come first; the player's own match record stands in when the
    // fighter, its data or its stats are gone.
    CharacterControllerInMatch* fighter = match ? match->characterController.Get() : nullptr;
    if (fighter && fighter->data && fighter->data->Stats)
        kills = fighter->data->Stats->Kills;
    else if (own.Stats)
        kills = own.Stats->Kills;
    // A player without a kill does not win, even on the winning team, and the rank is not looked
    // up either.
    if (kills < 1 || !match) return;
    match->GetListPlayer();
    myRank = match->GetPlayerRank(own.ID, true);
    switch (MatchController::S().currentGameMode) {
        // The first two places both count as a win, the same two that earn a rank bonus in
        // SetBonus.
        case GameMode::FreeKilling: isVictory = myRank == 1 || myRank == 2; break;
        case GameMode::TeamDeathmatch:
            // The tallies as they stand now, not as the screen last drew them.
            match->GetKills();
            // The left tally must be strictly larger, so a draw such as 12 to 12 is a defeat.
            isVictory = match->totalKillsLeft > match->totalKillsRight;
            break;
        default: break;
    }
}

// Fills the two columns anew: old rows go first, then come the fighters, then empty rows up to
// half the match's size. A zombie level hands the left column to `levelRows` and returns before
// any empty rows are added.
void MatchOverDialog::SetListPlayers() {
    auto& world = GetWorld();
    // Side 1 is the left column and side 2 the right; index 0 is a filler so that a side can be
    // used as the index directly.
    GameObject* columns[3] = {nullptr, assignObjects.listPlayerLeftRoot.Get(), assignObjects.listPlayerRightRoot.Get()};
    int rows[3] = {0, 0, 0};
    for (int side : {1, 2}) {
        if (!columns[side]) continue;
        for (engine::Transform* child : columns[side]->GetTransform().Children()) world.DestroyImmediate(&child->GetGameObject());
    }
    // Adds a row below the last one and returns its item, or null when the column or the template
    // cannot be had. The count rises only once the row exists, so a failed row leaves no gap.
    auto addRow = [&](int side) -> ListPlayerInMatchOverItem* {
        if (!columns[side]) return nullptr;
        GameObject* go = world.GetResources().Instantiate(ListPlayerInMatchOverItem::kTemplate, &columns[side]->GetTransform());
        if (!go) return nullptr;
        engine::RectOf(*go).SetAnchoredPosition({0, -ListPlayerInMatchOverItem::kRowHeight * float(rows[side]++)});
        return go->GetComponent<ListPlayerInMatchOverItem>();
    };
    const Record& own = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
    auto add = [&](const Record& r, int side) {
        // The ID is compared before the team, since the player is also on their own team and would
        // otherwise be marked as a teammate.
        const PlayerRole role =
            r.ID == own.ID ? PlayerRole::Me : (r.Team == own.Team ? PlayerRole::Teammate : PlayerRole::Enemy);
        if (auto* row = addRow(side)) row->Set(r, role);
    };
    if (Master::S().currentGameMode == Master::GameMode::Zombie) {
        // One column of the level's fighters, filled up to five rows.
        if (columns[1] && S().levelRows) S().levelRows(*columns[1]);
        return;
    }
    MatchController* match = MatchController::Instance();
    if (match && Master::S().currentGameMode == Master::GameMode::Classic) {
        switch (MatchController::S().currentGameMode) {
            case GameMode::FreeKilling: {
                // Fighters alternate between the columns, and the start is chosen so that the
                // player lands on the left when the list is in rank order. At rank 3 the sides run
                // left, right, left; at rank 2 they start on the right, so the second is again
                // left.
                int side = match->GetPlayerRank(own.ID, false) % 2 == 1 ? 1 : 2;
                for (const auto& ref : match->ListPlayer) {
                    if (CharacterControllerInMatch* f = ref.Get(); f && f->data) add(*f->data, side);
                    // The side changes for an empty entry too, so a fighter's column depends on
                    // its position in the list and not on how many before it are still there.
                    side = side == 1 ? 2 : 1;
                }
                break;
            }
            case GameMode::TeamDeathmatch:
                // The player's own team fills the left column and the other team the right. Teams
                // are numbered 1 and 2, so any own team other than 1 makes team 1 the opponent.
                for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(own.Team))
                    if (f->data) add(*f->data, 1);
                for (CharacterControllerInMatch* f : match->GetListPlayerByTeam(own.Team == 1 ? 2 : 1))
                    if (f->data) add(*f->data, 2);
                break;
            default: break;
        }
    }
    MatchDataController* data = MatchDataController::Instance();
    // Whole division: a match for 10 players gets 5 rows a side. Without match data the half is 0
    // and no empty rows are added.
    const int half = data ? data->baseData.MaxPlayers / 2 : 0;
    for (int side : {1, 2})
        while (rows[side] < half) {
            // A row that cannot be made leaves the count unchanged, so the loop has to stop here
            // or it would not end.
            if (auto* row = addRow(side))
                row->SetNoPlayer();
            else
                break;
        }
}

// Raises the shared reward record in place and shows a row for each bonus that applies. Each
// percent works on the amount the previous one left: 100 experience with a 20 percent buff that
// pays, 10 for rank and 50 for VIP goes to 120, 132 and 198. A second run would raise the amounts
// again; the `isSet` check in Set prevents that.
void MatchOverDialog::SetBonus() {
    auto& log = GetWorld().GetLog();
    auto& reward = rewards::RewardDataController::Instance()->currentRewardInMatch;
    const auto& constants = rewards::RewardDataController::Instance()->baseData.rewardInMatch;
    // Without a `vipBonus` function the default VipBonus is used.
    const VipBonus vip = S().vipBonus ? S().vipBonus() : VipBonus{};
    const std::string rankSprite = "rank_" + std::to_string(myRank) + "_icon";
    auto& a = assignObjects;

    if (reward.EXPEarned > 0) {
        log.Info("currentRewardInMatch.EXPEarned: " + std::to_string(reward.EXPEarned));
        ui::SetActive(a.expBonusRoot, true);
        bool found = false;
        const float item = BuffPercent(matchBuffs, "Exp", found);
        // A battle match only shows the buff; a zombie level adds it.
        const bool buffPays = Master::S().currentGameMode == Master::GameMode::Zombie;
        if (found && buffPays) reward.EXPEarned = AddPercent(reward.EXPEarned, item);
        Bonus(a.expItemBonus, a.expItemValueBonus, found, "+" + Percent(item) + "%");
        isShowRank = myRank == 1 || myRank == 2;
        // Any rank but 1 picks the second-place percent here; `isShowRank` then keeps it from
        // being paid or shown below second place.
        const float rankPercent = myRank == 1 ? constants.PercentBonusEXPFor1st : constants.PercentBonusEXPFor2st;
        if (isShowRank) reward.EXPEarned = AddPercent(reward.EXPEarned, rankPercent);
        Bonus(a.expRankBonus, a.expRankValueBonus, isShowRank, "+" + Percent(rankPercent) + "%");
        if (isShowRank)
            if (auto* icon = a.expRankBonus.Get() ? a.expRankBonus.Get()->GetComponent<engine::Image>() : nullptr)
                icon->SetSprite(rankSprite);
        if (vip.hasVIP) reward.EXPEarned = AddPercent(reward.EXPEarned, vip.expPercent);
        Bonus(a.vipEXPBonus, a.vipValueEXPBonus, vip.hasVIP, Percent(vip.expPercent) + "%");
        if (vip.hasVIP) ui::SetText(a.vipIndexEXPBonus.Get(), "VIP " + std::to_string(vip.level));
    } else {
        log.Info("RewardDataController.Instance.currentRewardInMatch.EXPEarned: " + std::to_string(reward.EXPEarned));
        ui::SetActive(a.expBonusRoot, false);
    }

    if (reward.GoldEarned > 0) {
        ui::SetActive(a.goldBonusRoot, true);
        bool found = false;
        const float item = BuffPercent(matchBuffs, "Gold", found);
        // The same rule as for experience: the gold buff's row appears whenever the buff was
        // found, but the amount changes in a zombie level alone.
        if (found && Master::S().currentGameMode == Master::GameMode::Zombie)
            reward.GoldEarned = AddPercent(reward.GoldEarned, item);
        Bonus(a.goldItemBonus, a.goldItemValueBonus, found, "+" + Percent(item) + "%");
        const float rankPercent = myRank == 1 ? constants.PercentBonusGoldFor1st : constants.PercentBonusGoldFor2st;
        if (isShowRank) reward.GoldEarned = AddPercent(reward.GoldEarned, rankPercent);
        Bonus(a.goldRankBonus, a.goldRankValueBonus, isShowRank, "+" + Percent(rankPercent) + "%");
        if (vip.hasVIP) reward.GoldEarned = AddPercent(reward.GoldEarned, vip.goldPercent);
        Bonus(a.vipGoldBonus, a.vipValueGoldBonus, vip.hasVIP, Percent(vip.goldPercent) + "%");
        if (vip.hasVIP) ui::SetText(a.vipIndexGoldBonus.Get(), "VIP " + std::to_string(vip.level));
    } else {
        ui::SetActive(a.goldBonusRoot, false);
    }

    // A team victory pays on top of everything above, on the amounts already raised, and has no
    // row of its own.
    if (Master::S().currentGameMode == Master::GameMode::Classic &&
        MatchController::S().currentGameMode == GameMode::TeamDeathmatch && isVictory) {
        reward.EXPEarned = AddPercent(reward.EXPEarned, constants.PercentBonusEXPForVictory);
        reward.GoldEarned = AddPercent(reward.GoldEarned, constants.PercentBonusGoldForVictory);
    }
}

// Shows the final amounts, sets the bar to where the match began and then grants. The values the
// bar starts from are read before Grant, those it ends at come from Grant's result.
void MatchOverDialog::SetRewards() {
    auto* rewardsCtl = rewards::RewardDataController::Instance();
    auto& reward = rewardsCtl->currentRewardInMatch;
    auto* characters = character::CharacterDataController::Instance();
    auto& a = assignObjects;
    // Copied into the dialog because the shared record is reset further down, while Doubled and
    // Update still need the amounts.
    expEarned = reward.EXPEarned;
    goldEarned = reward.GoldEarned;
    // The fraction is dropped for display exactly as it is for the grant, so the player receives
    // the number shown.
    ui::SetText(a.expEarn.Get(), std::to_string(int(expEarned)));
    ui::SetText(a.goldEarn.Get(), std::to_string(int(goldEarned)));
    const auto mode = Master::S().currentGameMode;
    // The gem amount is a fixed one for winning or losing, from the table of the mode played. In
    // other modes `gemEarn` keeps the value it had.
    if (mode == Master::GameMode::Classic || mode == Master::GameMode::Zombie) {
        const auto& constants =
            mode == Master::GameMode::Classic ? rewardsCtl->baseData.rewardInMatch : rewardsCtl->baseData.rewardInZombieMatch;
        gemEarn = isVictory ? constants.GemWhenWin : constants.GemWhenLose;
    }
    ui::SetText(a.gemEarn.Get(), std::to_string(gemEarn));
    // The experience the match began with: the grant below rebuilds the record.
    const int startEXP = characters->currentCharacterDataInMatch.CurrentEXP;
    currentLevel = characters->currentCharacterData.Level;
    const int maxAtLevel = characters->GetMaxEXPAtLevel(currentLevel);
    // The fill is the share of the level already earned, such as 150 of 600 for 0.25. A level
    // without a maximum leaves the bar empty instead of dividing by zero.
    barFill = maxAtLevel > 0 ? std::clamp(float(startEXP) / float(maxAtLevel), 0.0f, 1.0f) : 0;
    if (engine::Image* bar = a.expBar.Get()) bar->SetFillAmount(barFill);
    const auto [gained, left] = Grant(int(goldEarned), gemEarn, int(expEarned), currentLevel);
    // Granted: the next match or level starts from nothing, whichever kind it is.
    rewardsCtl->ResetRewardInMatch();
    // Update moves the bar from `currentLevel` and `barFill` towards these two values: the level
    // reached and the experience left over within it.
    newLevel = currentLevel + gained;
    remainingEXP = left;
    ui::SetText(a.level.Get(), std::to_string(currentLevel));
    ui::SetText(a.expDetail.Get(), std::to_string(startEXP) + "/" + std::to_string(maxAtLevel));
    ui::SetActive(a.rankRoot, isShowRank);
    if (isShowRank)
        if (engine::Image* icon = a.rankIcon.Get()) icon->SetSprite("rank_" + std::to_string(myRank) + "_icon");
}

// Pays gold, gems and experience and returns the levels gained and the experience left in the new
// level. SetRewards uses the result for the bar; Doubled calls it a second time and ignores the
// result.
std::array<int, 2> MatchOverDialog::Grant(int gold, int gems, int exp, int currentLevel) {
    // Gold, gems and the experience's record go as one request: a game that dies on the way
    // leaves the whole grant or none of it.
    PlayFabManager::OneWrite together;
    // A refused request puts the experience back too, or a later save of the character record
    // would store it without the currencies.
    auto* characters = character::CharacterDataController::Instance();
    const auto& stored = characters->dataOnServer;
    // The old values are captured by copy: when a refusal arrives, the record already holds the
    // granted ones. The controller is looked up again inside, and nothing happens if it is gone by
    // then.
    together.IfRefused([level = stored.Level, points = stored.Points, storedExp = stored.EXP] {
        auto* c = character::CharacterDataController::Instance();
        if (!c) return;
        c->dataOnServer.Level = level;
        c->dataOnServer.Points = points;
        c->dataOnServer.EXP = storedExp;
        c->SetData(true);
        c->SaveDataOnServer();
        c->SetPublisherData();
    });
    auto* currency = economy::CurrencyController::Instance();
    // The amounts are added to the current balance, so the second grant after a video builds on
    // the first.
    currency->Gold(currency->Gold() + gold);
    currency->Gem(currency->Gem() + gems);
    // Called while `together` is still in scope, so the experience belongs to the same request as
    // the currencies above.
    return characters->GotEXP(exp, currentLevel, false);
}

// Makes the screen visible at once and the first two buttons a little later.
void MatchOverDialog::Show() {
    ui::SetActive(assignObjects.main, true);
    Delay(kButtonsAfterShow, [this] {
        AudioController::Instance()->PlaySound("snd_showHide");
        // By the time the delay ends the bar may be running or the closing buttons may be up; the
        // offer to double must not come back then.
        if (!isStartedIncreaseEXP && !ButtonsShown()) {
            ui::SetActive(assignObjects.x2RewardsButton, !isDoubled);
            ui::SetActive(assignObjects.continueButton, true);
        }
    });
}

// Moves on without doubling: both buttons go and the bar starts. A press while the bar is running
// does nothing.
void MatchOverDialog::ContinueButtonOnClick() {
    if (isStartedIncreaseEXP) return;
    ui::SetActive(assignObjects.x2RewardsButton, false);
    ui::SetActive(assignObjects.continueButton, false);
    StartIncreaseEXP();
}

// Asks for a rewarded video and doubles the rewards once it was watched. `videoPending` lets one
// request run at a time; it is cleared by Doubled or by a failure, after which the button works
// again.
void MatchOverDialog::x2RewardsButtonOnClick() {
    if (isDoubled || videoPending) return;
    videoPending = true;
    // The video can outlast the dialog, so both callbacks hold a reference that turns null with
    // it, not a bare `this`.
    engine::Ref<MatchOverDialog> self(this);
    auto watched = [self] {
        if (MatchOverDialog* d = self.Get()) d->Doubled();
    };
    auto failed = [self] {
        MatchOverDialog* d = self.Get();
        // A failure reported after the rewards were doubled is ignored, so no error alert follows
        // a success.
        if (!d || d->isDoubled) return;
        d->videoPending = false;  // the button stays for another try
        DialogController::ShowConfirmAlertDialog(kVideoFailedTitle, kVideoFailedContent, true, false, nullptr, nullptr,
                                                 "Yes", "No");
    };
    auto& video = liveops::MiniGamePanel::S().showRewardedVideo;
    // With nothing able to show a video the ordinary failure path runs, which clears
    // `videoPending` and tells the player.
    if (!video) {
        GetWorld().GetLog().Warning("MatchOverDialog: no rewarded video can be shown");
        failed();
        return;
    }
    video(watched, failed);
}

void MatchOverDialog::Doubled() {
    // A second report of the same video, or a late one, grants nothing more.
    if (isDoubled) return;
    isDoubled = true;
    videoPending = false;
    ui::SetActive(assignObjects.x2RewardsButton, false);
    ui::SetActive(assignObjects.continueButton, false);
    // Grants the single amounts once more, which together with the grant in SetRewards makes
    // double. The members are multiplied afterwards, for display: 120 gold was paid before, 120 is
    // paid here and 240 is shown. Multiplying first would pay 360 in all.
    Grant(int(goldEarned), gemEarn, int(expEarned), character::CharacterDataController::Instance()->currentCharacterData.Level);
    expEarned *= 2;
    goldEarned *= 2;
    gemEarn *= 2;
    ui::SetText(assignObjects.expEarn.Get(), std::to_string(int(expEarned)));
    ui::SetText(assignObjects.goldEarn.Get(), std::to_string(int(goldEarned)));
    ui::SetText(assignObjects.gemEarn.Get(), std::to_string(gemEarn));
    AudioController::Instance()->PlaySound("snd_getReward_3");
    auto play = [](const engine::Ref<engine::Animation>& effect, bool earned) {
        engine::Animation* a = effect.Get();
        if (!a || !earned) return;
        // The glow was built inactive and its clip ends by hiding it, so it has to be activated
        // before it can play.
        a->GetGameObject().SetActive(true);
        a->Play(kRewardEffectClip);  // from its start, also when it still runs
    };
    play(assignObjects.rewardEffects.gold, goldEarned > 0);
    play(assignObjects.rewardEffects.gem, gemEarn > 0);
    play(assignObjects.rewardEffects.exp, expEarned > 0);
    // Gives the bursts time before the bar moves. If the bar has already finished by then,
    // StartIncreaseEXP does nothing.
    Delay(kBarAfterDoubling, [this] { StartIncreaseEXP(); });
}

// `barDone` makes the bar run once per dialog, however many of the paths to it are taken.
void MatchOverDialog::StartIncreaseEXP() {
    if (barDone) return;
    isStartedIncreaseEXP = true;
}

void MatchOverDialog::PlayIncreaseEXPSound() { AudioController::Instance()->PlaySound("snd_pop"); }

// Moves the bar a step per frame while it is started. It fills a level at a time until it stands
// at `newLevel` with `remainingEXP` in it, then hands over to StopIncreaseEXP.
void MatchOverDialog::Update() {
    if (!isStartedIncreaseEXP) return;
    // With no experience there is nothing to animate, but the closing buttons still have to
    // appear, so this ends the run the normal way.
    if (expEarned <= 0) {
        StopIncreaseEXP();
        return;
    }
    // The repeating sound is started in the first moving frame alone; a call in each frame would
    // pile up timers.
    if (!barSoundStarted) {
        barSoundStarted = true;
        InvokeRepeating("PlayIncreaseEXPSound", 0, kPopEvery);
    }
    auto* characters = character::CharacterDataController::Instance();
    // Scaled by the frame time, so the bar takes equally long at any frame rate.
    barFill += kBarFillPerSecond * GetWorld().GetTime().deltaTime;
    // A full bar is a level gained: it starts again from 0, what went beyond 1 is dropped, and the
    // label counts up.
    if (barFill >= 1) {
        barFill = 0;
        currentLevel += 1;
        ui::SetText(assignObjects.level.Get(), std::to_string(currentLevel));
        AudioController::Instance()->PlaySound("snd_getReward");
    }
    // Read after the possible level change, since the target and the detail text must use the
    // maximum of the level now shown.
    const int maxAtLevel = characters->GetMaxEXPAtLevel(currentLevel);
    const float target = maxAtLevel > 0 ? float(remainingEXP) / float(maxAtLevel) : 0;
    // Going from level 4 to level 5 with 150 of 600 left, the bar fills level 4, restarts, and
    // stops in level 5 at 0.25. The first test ends the run if the bar rolls past the new level.
    const bool reached = currentLevel > newLevel || (currentLevel == newLevel && barFill >= target);
    // A frame's step can overshoot, so the last position is pulled back to the target: 0.26
    // becomes 0.25 and the text agrees with the remaining experience.
    if (reached && currentLevel == newLevel) barFill = std::min(barFill, std::max(target, 0.0f));
    if (engine::Image* bar = assignObjects.expBar.Get()) bar->SetFillAmount(barFill);
    ui::SetText(assignObjects.expDetail.Get(),
                std::to_string(int(barFill * float(maxAtLevel))) + "/" + std::to_string(maxAtLevel));
    if (reached) StopIncreaseEXP();
}

// Ends the bar for good and stops its sound. The closing buttons wait for CheckLevelUp, so a
// level-up dialog is finished with before they appear; the reference covers a dialog destroyed
// meanwhile.
void MatchOverDialog::StopIncreaseEXP() {
    isStartedIncreaseEXP = false;
    barDone = true;
    CancelInvoke("PlayIncreaseEXPSound");
    engine::Ref<MatchOverDialog> self(this);
    CheckLevelUp([self] {
        if (MatchOverDialog* d = self.Get()) d->ShowButton();
    });
}

// Compares the level stored before the grant with the one stored now, so levels from the doubled
// grant count as well. `onComplete` is either handed to the congratulation dialog or called here,
// not both.
void MatchOverDialog::CheckLevelUp(std::function<void()> onComplete) {
    if (levelBefore < character::CharacterDataController::Instance()->dataOnServer.Level) {
        rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::LevelUp, {}, std::move(onComplete));
        return;
    }
    if (onComplete) onComplete();
}

// Does nothing when the buttons are already up, so a repeated call neither plays the sound nor
// asks for a rating again.
void MatchOverDialog::ShowButton() {
    if (ButtonsShown()) return;
    CheckRating();
    AudioController::Instance()->PlaySound("snd_showHide");
    ui::SetActive(assignObjects.buttonsRoot, true);
}

// Opens the rating dialog after every so many matches, unless the "RatedGame" preference is set or
// a tutorial is active.
void MatchOverDialog::CheckRating() {
    if (GetWorld().Prefs().GetInt("RatedGame", 0) != 0) return;
    const int played = StatsDataController::PlayedMatchTimes();
    // Needed because 0 is a multiple of everything and would pass the test below.
    if (played < 1) return;
    // A count of 0 (or none published) never asks.
    const int every = Master::Instance()->gameInfo.timesLevelCompleteToShowRatingDialog;
    // With a published count of 5 the question comes at 5, 10 and 15 matches. The test for 0 has
    // to stand first, as the remainder by 0 is undefined.
    if (every <= 0 || played % every != 0) return;
    if (liveops::TutorialController::CurrentTutorialID() != liveops::TutorialController::TutorialID::None) return;
    DialogController::Show("RateGameDialog");
}

void MatchOverDialog::MenuButtonOnClick() { LoadScene::Load("Menu", "", "", "", nullptr, 0.5f, false); }

void MatchOverDialog::QuickMatchButtonOnClick() { DialogController::Show("GoToBattleDialog"); }

void MatchOverDialog::ShareFacebook() { FacebookController::Instance()->FeedShare(); }

// Starts the level again at once for a team of one, which is also assumed when `levelTeamSize` is
// not set. Larger teams go through the search alert first.
void MatchOverDialog::Replay() {
    const int team = S().levelTeamSize ? S().levelTeamSize() : 1;
    if (team < 2)
        DoReplay();
    else
        GoToFindTeam();
}

// Shows the search alert and lets FoundTeam end it after a random time between the two limits. The
// earlier timer is cancelled first, so repeated presses leave one pending.
void MatchOverDialog::GoToFindTeam() {
    CancelInvoke("FoundTeam");
    isFindingTeam = true;
    engine::Ref<MatchOverDialog> self(this);
    // The alert's callback stops the timer and clears the flag, so a search that was called off
    // does not start the level.
    DialogController::ShowLoadingAlertDialog("Finding Team...", true, [self] {
        if (MatchOverDialog* d = self.Get()) {
            d->CancelInvoke("FoundTeam");
            d->isFindingTeam = false;
        }
    });
    Invoke("FoundTeam", float(GetWorld().GetRandom().Range(kTeamSearchMin, kTeamSearchMax)));
}

void MatchOverDialog::FoundTeam() {
    // The flag is cleared before the alert is closed, so the replay runs once per search and a
    // late timer finds nothing to do.
    if (!isFindingTeam) return;
    isFindingTeam = false;
    // The search alert goes with the scene it was opened over.
    DialogController::CloseLoadingAlertDialog();
    DoReplay();
}

// The level itself is started by `replayLevel`; when none is set, the press is logged as an error
// and the screen stays as it is.
void MatchOverDialog::DoReplay() {
    if (!S().replayLevel) {
        GetWorld().GetLog().Error("MatchOverDialog: no level to play again");
        return;
    }
    S().replayLevel();
}

}  // namespace game
