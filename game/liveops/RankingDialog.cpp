/*
 * Shows one board at a time: the own row and its reward are drawn from what the controller already
 * stores, while the page of players is requested and filled in later. Opening draws the own side
 * at once and asks for the page when the opening is complete; the tabs and the refresh do both in
 * one go, and paging only asks again. GetAndSetMyRanking sets `currentRankingType`, which the page
 * request reads, so the own side has to be drawn first. The template at the end builds the objects
 * these methods fill and ties its buttons to the registered ops by name.
 */
#include "game/liveops/RankingDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/LiveOpsUi.h"
#include "game/liveops/RankingPlayerItem.h"
#include "game/rewards/RewardItem.h"
#include "platform/i18n/Localization.h"

namespace game::liveops {

namespace {

RankingDataController* Rankings() { return RankingDataController::Instance(); }

// The height one row takes in the list: 44 for the row template plus the column's spacing of 4.
// Change it together with those two, or the scrolled length no longer fits the rows.
constexpr float kRowHeight = 48;

}  // namespace

// The template's buttons call these methods through the strings, so a name changed here must
// change in RegisterTemplate too.
void RankingDialog::RegisterOps(engine::OpRegistrar<RankingDialog>& ops) {
    ops.Add("ShowPVPRanking", &RankingDialog::ShowPVPRanking);
    ops.Add("ShowZombieRanking", &RankingDialog::ShowZombieRanking);
    ops.Add("NextPositions", &RankingDialog::NextPositions);
    ops.Add("PrevPositions", &RankingDialog::PrevPositions);
    ops.Add("Refresh", &RankingDialog::Refresh);
    ops.Add("ClaimReward", &RankingDialog::ClaimReward);
}

// Tints the chosen face gold and the other one faint white, then makes the chosen one the last
// child so that it lies over its neighbour. The faces have a parent of their own, so this
// reordering never moves them past the tab buttons.
void RankingDialog::BringToFront(const engine::Ref<engine::GameObject>& face) {
    auto& b = assignObjects.buttons;
    for (const auto& f : {b.showPVPRankingBackground, b.showZombieRankingBackground})
        if (auto* go = f.Get())
            if (auto* img = go->GetComponent<engine::Image>())
                img->SetColor(f.Get() == face.Get() ? engine::Color(1, 0.8f, 0.2f, 1) : engine::Color(1, 1, 1, 0.15f));
    if (auto* go = face.Get()) go->GetTransform().SetAsLastSibling();
}

// Runs before the opening is complete: hides what the last opening left, then draws the own side
// of the battle board from stored data. The loading text stays on until the page requested by
// OnOpenComplete is answered.
void RankingDialog::OnShowDialog() {
    auto& a = assignObjects;
    ui::SetActive(a.gettingIcon, true);
    for (const auto& go : {a.rewardRoot, a.notRankingAlert, a.listPlayerRoot, a.meRoot, a.emptyPlayersAlert,
                           a.buttons.alertCanClaimRewardPVPRanking, a.buttons.alertCanClaimRewardZombieRanking})
        ui::SetActive(go, false);
    BringToFront(a.buttons.showPVPRankingBackground);
    // Every opening starts on the first page of the battle board.
    currentPositionIndex = 0;
    // 0 hides the description. 7 and 30 have terms of their own; another length, such as 14,
    // leaves the term the label already has.
    const int days = Rankings()->baseData.ResetAfterDays;
    if (auto* text = a.resetAfterDaysDescription.Get()) {
        text->GetGameObject().SetActive(days > 0);
        auto* localize = text->GetGameObject().GetComponent<platform::Localize>();
        if (localize && days == 7) localize->SetTerm("RankingResetWeeklyDescription");
        if (localize && days == 30) localize->SetTerm("RankingResetMonthlyDescription");
    }
    GetAndSetMyRanking(RankingType::TotalKills);
}

// The page is asked for only now; OnShowDialog has already set the board and page 0, which the
// request reads.
void RankingDialog::OnOpenComplete() { GetListPlayerByPositionIndexThenSet(); }

// Switches the dialog to a board and redraws the own row, the headers and the reward panel. It
// requests nothing: the row is the controller's stored one, so it is as fresh as the last
// GetMyRanking.
void RankingDialog::GetAndSetMyRanking(RankingType rankingType) {
    auto& a = assignObjects;
    auto* rankings = Rankings();
    engine::GameObject* me = a.meRoot.Get();
    if (me) Extension::ClearAllChilds(me);
    const auto& totals = StatsDataController::Instance()->dataOnServer;
    if (totals.TotalKills <= 0 && totals.TotalScores <= 0) ui::SetActive(a.notRankingAlert, true);
    const auto& character = character::CharacterDataController::Instance()->currentCharacterData;
    // Level and achievement rank come from the current character, not from the published profile.
    // They are written into the stored row itself, so this has to come before the copy into
    // `myRankingData` below.
    rankings->myRankingDataZombie.Level = character.Level;
    rankings->myRankingDataZombie.AchievementRank = character.AchievementRank;
    engine::GameObject* row = me ? Extension::AddChild(me, a.playerRankingItem) : nullptr;
    // White sets the own row apart from the bluish background the row template gives the others.
    // The child is found by the name "BG", which that template must keep.
    if (row)
        if (engine::GameObject* bg = Extension::GetChildByName(row, "BG", true))
            if (auto* img = bg->GetComponent<engine::Image>()) img->SetColor(engine::Color(1, 1, 1, 1));
    // Set before SetListReward runs, because the claimed state there is looked up for
    // `currentRankingType`.
    currentRankingType = rankingType;
    ui::SetActive(a.PVPHeader, rankingType == RankingType::TotalKills);
    ui::SetActive(a.zombieHeader, rankingType == RankingType::TotalScores);
    myRankingData = rankings->MyRanking(rankingType);
    if (auto* item = row ? row->GetComponent<RankingPlayerItem>() : nullptr) item->Set(myRankingData, rankingType);
    ui::SetActive(a.meRoot, true);
    // MyValue reads `Scores` on the zombie board, while the row item displays `Kills`; the reward
    // panel therefore depends on another field than the number shown in the row.
    if (RankingDataController::MyValue(rankingType, myRankingData) <= 0) {
        ui::SetActive(a.notRankingAlert, true);
        ui::SetActive(a.rewardRoot, false);
        return;
    }
    ui::SetActive(a.rewardRoot, true);
    // The alert is hidden before SetListReward, which shows it again when no bracket holds the
    // position. In the reverse order that alert would be lost.
    ui::SetActive(a.notRankingAlert, false);
    SetListReward(rankingType);
}

// Asks for the page at `currentPositionIndex` of the current board and shows the loading text
// until the answer comes. Tabs and refresh may call it while another request is still out; the
// serial number sorts out the answers.
void RankingDialog::GetListPlayerByPositionIndexThenSet() {
    auto& a = assignObjects;
    isGetting = true;
    // Page index 2 gives start 100, positions {100, 150} and the label "100-150"; the first page
    // reads "0-50".
    const int start = RankingDataController::kPageSize * currentPositionIndex;
    currentPositions = {start, start + RankingDataController::kPageSize};
    ui::SetText(a.currentSelectPositions.Get(), std::to_string(currentPositions[0]) + "-" +
                                                     std::to_string(currentPositions[1]));
    ui::SetActive(a.gettingIcon, true);
    ui::SetActive(a.listPlayerRoot, false);
    ui::SetActive(a.emptyPlayersAlert, false);
    // Board and serial are copied into the callbacks, since the members may have moved on by the
    // time the answer arrives.
    const RankingType board = currentRankingType;
    const int serial = ++requestSerial;
    engine::Ref<RankingDialog> self(this);
    // Only the answer to the last request may fill the view: an older one, of another page or
    // another board, is dropped, and so is any answer after the dialog closed.
    auto current = [self, board, serial] {
        return self && self->isShowing && self->GetGameObject().ActiveInHierarchy() &&
               self->currentRankingType == board && self->requestSerial == serial;
    };
    Rankings()->GetListPlayerRankingByPositions(
        board, currentPositions,
        [self, current](const RankingDataController::Rows& rows) {
            if (!current()) return;
            auto& v = self->assignObjects;
            // Paging is unlocked only by the answer that counts. A dropped answer leaves
            // `isGetting` set, because the newer request is still out and will clear it itself.
            self->isGetting = false;
            self->currentListPlayerRankingData = rows;
            ui::SetActive(v.gettingIcon, false);
            ui::SetActive(v.listPlayerRoot, !rows.empty());
            ui::SetActive(v.emptyPlayersAlert, rows.empty());
            if (!rows.empty()) self->SetListPlayer();
        },
        [self, current](const std::string&) {
            // A board that cannot be read shows as empty; paging and the tabs go on working.
            if (!current()) return;
            auto& v = self->assignObjects;
            self->isGetting = false;
            self->currentListPlayerRankingData.clear();
            ui::SetActive(v.gettingIcon, false);
            ui::SetActive(v.listPlayerRoot, false);
            ui::SetActive(v.emptyPlayersAlert, true);
        });
}

// Rebuilds the list from `currentListPlayerRankingData`; the old rows are removed first, or pages
// would pile up.
void RankingDialog::SetListPlayer() {
    engine::GameObject* list = assignObjects.listPlayerRoot.Get();
    if (!list) return;
    Extension::ClearAllChilds(list);
    // Sorted by position; the stable sort keeps rows with equal positions in the order they were
    // answered.
    std::stable_sort(currentListPlayerRankingData.begin(), currentListPlayerRankingData.end(),
                     [](const PublisherData& x, const PublisherData& y) { return x.RankPosition < y.RankPosition; });
    for (const PublisherData& row : currentListPlayerRankingData) {
        engine::GameObject* go = Extension::AddChild(list, assignObjects.playerRankingItem);
        if (auto* item = go ? go->GetComponent<RankingPlayerItem>() : nullptr) item->Set(row, currentRankingType);
    }
    // The list's height is set by hand so that the scroll view knows its length: 50 rows give 48 *
    // 50 = 2400. Resetting the anchored position brings a new page back to its top.
    auto& rect = engine::RectOf(*list);
    rect.SetSize({rect.Size().x, kRowHeight * float(currentListPlayerRankingData.size())});
    rect.SetAnchoredPosition({0, 0});
}

// The index goes back to 0 first, so a page number reached on the other board is not carried over.
// Unlike paging, a tab press is accepted while a request is out.
void RankingDialog::ShowPVPRanking() {
    currentPositionIndex = 0;
    BringToFront(assignObjects.buttons.showPVPRankingBackground);
    GetAndSetMyRanking(RankingType::TotalKills);
    GetListPlayerByPositionIndexThenSet();
}

void RankingDialog::ShowZombieRanking() {
    currentPositionIndex = 0;
    BringToFront(assignObjects.buttons.showZombieRankingBackground);
    GetAndSetMyRanking(RankingType::TotalScores);
    GetListPlayerByPositionIndexThenSet();
}

// Ignored while a page is loading, so quick presses cannot skip pages. There is no upper limit
// here: a page without rows simply shows the empty alert, and PrevPositions leads back.
void RankingDialog::NextPositions() {
    if (isGetting) return;
    ++currentPositionIndex;
    GetListPlayerByPositionIndexThenSet();
}

void RankingDialog::PrevPositions() {
    if (isGetting || currentPositionIndex == 0) return;
    --currentPositionIndex;
    GetListPlayerByPositionIndexThenSet();
}

// Returns to the first page of the current board and requests it again. The own row is only
// redrawn from the stored one; GetAndSetMyRanking also makes `meRoot` visible again.
void RankingDialog::Refresh() {
    auto& a = assignObjects;
    ui::SetActive(a.gettingIcon, true);
    ui::SetActive(a.listPlayerRoot, false);
    ui::SetActive(a.emptyPlayersAlert, false);
    ui::SetActive(a.meRoot, false);
    currentPositionIndex = 0;
    GetAndSetMyRanking(currentRankingType);
    GetListPlayerByPositionIndexThenSet();
}

// The claimed check comes last and is more than a read: IsClaimedReward also refreshes the
// controller's claimed flags.
bool RankingDialog::CanClaimNow(RankingType rankingType) {
    auto* rankings = Rankings();
    if (RankingDataController::MyValue(rankingType, rankings->MyRanking(rankingType)) <= 0) return false;
    if (!rankings->GetRewardOfMyPosition(rankingType)) return false;
    return !rankings->IsClaimedReward(rankingType);
}

// Fills the reward panel for the stored own position, and is called again after a claim to switch
// the buttons. Without a paying bracket the panel gives way to the alert.
void RankingDialog::SetListReward(RankingType rankingType) {
    auto& a = assignObjects;
    auto* rankings = Rankings();
    ui::SetActive(a.rewardRoot, true);
    engine::GameObject* list = a.listRewardRoot.Get();
    if (list) Extension::ClearAllChilds(list);
    // Cleared first so that a bracket of the other board cannot linger. The bracket is then
    // copied, so `currentReward` stays valid even if the controller's table is replaced.
    currentReward.reset();
    // The last bracket holding the position pays.
    if (const auto* bracket = rankings->GetRewardOfMyPosition(rankingType)) currentReward = *bracket;
    if (!currentReward) {
        ui::SetActive(a.notRankingAlert, true);
        ui::SetActive(a.rewardRoot, false);
        return;
    }
    if (list)
        for (const auto& reward : currentReward->ListReward) {
            engine::GameObject* go = Extension::AddChild(list, a.rewardItem, 0.85f);
            if (auto* item = go ? go->GetComponent<rewards::RewardItem>() : nullptr) item->Set(reward, true, true);
        }
    const bool claimed = rankings->IsClaimedReward(currentRankingType);
    ui::SetActive(a.claimedButton, claimed);
    ui::SetActive(a.claimButton, !claimed);
    // A badge only where something can be claimed today.
    ui::SetActive(a.buttons.alertCanClaimRewardPVPRanking, CanClaimNow(RankingType::TotalKills));
    ui::SetActive(a.buttons.alertCanClaimRewardZombieRanking, CanClaimNow(RankingType::TotalScores));
    // The table may hold fewer than two positions, hence the size check before indexing. {1, 10}
    // shows as "(1-10)".
    const auto& p = currentReward->Positions;
    if (p.size() >= 2) ui::SetText(a.position.Get(), "(" + std::to_string(p[0]) + "-" + std::to_string(p[1]) + ")");
}

void RankingDialog::ClaimReward() {
    // The controller checks again (value, bracket, not claimed today) and then stamps the day,
    // saves and grants with the congratulation; a second press finds nothing to claim.
    Rankings()->ClaimReward(currentRankingType);
    // Redrawn whether or not the claim went through, so the buttons and badges follow the
    // controller's state.
    SetListReward(currentRankingType);
}

// ---------------------------------------------------------------- the template

void RankingDialog::RegisterTemplate(engine::Resources& resources) {
    // The rows are created by template name in AddChild, so their template is registered along
    // with the dialog's.
    RankingPlayerItem::RegisterTemplate(resources);
    resources.RegisterTemplate(kName, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<RankingDialog>();
        auto& a = dialog->assignObjects;
        engine::GameObject* main = ui::DialogFrame(root, {1240, 690});
        ui::TermLabel(*main, "Title", 30, {260, 60}, {-490, 300}, "Ranking");

        // The two tabs, each with its face behind it and its badge.
        engine::GameObject* faces = ui::Object(*main, "TabFaces", {260, 220}, {-490, 150});
        a.buttons.showPVPRankingBackground =
            &ui::Picture(*faces, "ShowPVPRankingBackground", {236, 86}, {0, 50})->GetGameObject();
        a.buttons.showZombieRankingBackground =
            &ui::Picture(*faces, "ShowZombieRankingBackground", {236, 86}, {0, -50})->GetGameObject();
        engine::GameObject* tabs = ui::Object(*main, "Tabs", {260, 220}, {-490, 150});
        engine::GameObject* pvp = ui::Button(*tabs, root, "PVPTab", "RankingTabBattle", "ShowPVPRanking", {220, 70}, {0, 50});
        engine::GameObject* zombie =
            ui::Button(*tabs, root, "ZombieTab", "RankingTabZombie", "ShowZombieRanking", {220, 70}, {0, -50});
        a.buttons.alertCanClaimRewardPVPRanking =
            &ui::Picture(*pvp, "Alert", {24, 24}, {100, 28}, {0.95f, 0.15f, 0.15f, 1})->GetGameObject();
        a.buttons.alertCanClaimRewardZombieRanking =
            &ui::Picture(*zombie, "Alert", {24, 24}, {100, 28}, {0.95f, 0.15f, 0.15f, 1})->GetGameObject();
        a.resetAfterDaysDescription = ui::TermLabel(*main, "ResetAfterDaysDescription", 20, {250, 160}, {-490, -60},
                                                    "RankingResetDescription");

        // Paging above the list.
        ui::Button(*main, root, "PrevButton", "Ranking/Prev", "PrevPositions", {120, 56}, {-230, 290});
        a.currentSelectPositions = ui::Label(*main, "CurrentSelectPositions", 26, {160, 50}, {-90, 290});
        ui::Button(*main, root, "NextButton", "Ranking/Next", "NextPositions", {120, 56}, {50, 290});
        ui::Button(*main, root, "RefreshButton", "Ranking/Refresh", "Refresh", {190, 56}, {230, 290});

        // Column headers of the two boards.
        for (int board = 0; board < 2; ++board) {
            // Both headers lie on the same spot and GetAndSetMyRanking shows one of them. Their x
            // offsets (-290, -60, 190, 290) repeat those of the row template, which keeps titles
            // above their columns.
            engine::GameObject* header =
                ui::Object(*main, board == 0 ? "PVPHeader" : "ZombieHeader", {680, 40}, {-30, 235});
            ui::TermLabel(*header, "Rank", 22, {116, 40}, {-290, 0}, "Ranking/Rank");
            ui::TermLabel(*header, "Name", 22, {260, 40}, {-60, 0}, "Ranking/Name");
            ui::TermLabel(*header, "Level", 22, {80, 40}, {190, 0}, "Ranking/Level");
            ui::TermLabel(*header, "Value", 22, {150, 40}, {290, 0}, board == 0 ? "Ranking/Kills" : "Ranking/Score");
            (board == 0 ? a.PVPHeader : a.zombieHeader) = header;
        }

        // The page: a scrolled column of rows.
        engine::GameObject* view = ui::Object(*main, "ListView", {680, 400}, {-30, 10});
        view->AddComponent<engine::Image>()->SetColor(engine::Color(0.08f, 0.09f, 0.13f, 1));
        // Clips the rows to the 400 high view, which has room for about eight of them.
        view->AddComponent<engine::RectMask2D>();
        engine::GameObject* list = ui::Object(*view, "ListPlayer", {680, 0});
        auto& listRect = engine::RectOf(*list);
        // Anchored and pivoted at the top edge, so the list grows downwards when SetListPlayer
        // sets its height, and position {0, 0} means scrolled to the top.
        listRect.SetAnchors({0.5f, 1}, {0.5f, 1});
        listRect.SetPivot({0.5f, 1});
        listRect.SetAnchoredPosition({0, 0});
        auto* column = list->AddComponent<engine::VerticalLayoutGroup>();
        column->spacing = 4;
        auto* scroll = view->AddComponent<engine::ScrollRect>();
        scroll->content = &listRect;
        scroll->horizontal = false;
        a.listPlayerRoot = list;
        // The loading text and the empty alert are children of the main frame, not of the list, so
        // they can show while the list is hidden.
        a.gettingIcon = &ui::TermLabel(*main, "GettingIcon", 30, {400, 60}, {-30, 10}, "Loading")->GetGameObject();
        a.emptyPlayersAlert =
            &ui::TermLabel(*main, "EmptyPlayersAlert", 26, {600, 60}, {-30, 10}, "Ranking/Empty")->GetGameObject();
        a.meRoot = ui::Object(*main, "MeRoot", {680, 48}, {-30, -240});

        // The daily rank reward of the own position.
        engine::GameObject* reward = ui::Object(*main, "RewardRoot", {300, 420}, {460, 20});
        ui::TermLabel(*reward, "Title", 26, {300, 50}, {0, 180}, "Ranking/DailyReward");
        a.position = ui::Label(*reward, "Position", 26, {300, 40}, {0, 135});
        engine::GameObject* rewards = ui::Object(*reward, "ListReward", {300, 150}, {0, 30});
        auto* row = rewards->AddComponent<engine::HorizontalLayoutGroup>();
        row->childAlignment = engine::TextAnchor::MiddleCenter;
        row->spacing = 6;
        a.listRewardRoot = rewards;
        a.claimButton = ui::Button(*reward, root, "ClaimButton", "Ranking/Claim", "ClaimReward", {220, 66}, {0, -150},
                                   engine::Color(0.2f, 0.7f, 0.35f, 1));
        a.claimedButton = ui::Button(*reward, root, "ClaimedButton", "Ranking/Claimed", "", {220, 66}, {0, -150},
                                     engine::Color(0.45f, 0.45f, 0.5f, 1));
        a.rewardRoot = reward;
        // Takes the place of the reward panel, and is its sibling so that it stays visible when
        // the panel is hidden.
        a.notRankingAlert =
            &ui::TermLabel(*main, "NotRankingAlert", 24, {300, 160}, {460, 20}, "Ranking/NotRanked")->GetGameObject();
        ui::Button(*main, root, "CloseButton", "X", "Close", {66, 66}, {580, 305}, engine::Color(0.8f, 0.25f, 0.25f, 1));
    });
}

}  // namespace game::liveops
