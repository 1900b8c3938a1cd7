/*
 * Builds the two bonus card templates and runs one card's pick from press to open face. The card's
 * button reaches OpenByPlayer through the registered call name, and that method checks the pick
 * against two lists held by the dialog, which all cards share. It then moves the card between
 * those lists, draws from the bonus table, passes each drawn reward through Adjust, grants the
 * results and hands the first to Set before Open turns the card. The pick that uses up the
 * allowance also gives display rewards to the cards left over, without turning them.
 */
#include "game/battle/RandomBonusRewardItem.h"

#include <algorithm>
#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/character/GemstoneDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/ButtonController.h"
#include "game/liveops/LiveOpsUi.h"
#include "game/rewards/RewardItem.h"
#include "platform/i18n/Localization.h"

namespace game {

using engine::GameObject;
using rewards::RewardDataController;
namespace ui = liveops::ui;

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Empty pieces are kept, so the part count is one more than the number of separators: "a__b" gives
// "a", "" and "b", and a text without the separator comes back as one part. Adjust relies on that
// count to recognise the range form.
std::vector<std::string> SplitAt(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text has to be the number: "12" passes, while "12x" fails because parsing stops before
// the end. Empty text and values too large for an int fail as well.
bool WholeNumber(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// These strings are how calls find the methods; the template's button uses "OpenByPlayer", so the
// two spellings must stay the same.
void RandomBonusRewardItem::RegisterOps(engine::OpRegistrar<RandomBonusRewardItem>& ops) {
    ops.Add("OpenByPlayer", &RandomBonusRewardItem::OpenByPlayer);
    ops.Add("Open", &RandomBonusRewardItem::Open);
}

void RandomBonusRewardItem::RegisterTemplates(engine::Resources& resources) {
    // The zombie card is the same card on a darker face.
    const std::pair<const char*, engine::Color> kinds[] = {{kTemplate, {0.16f, 0.3f, 0.55f, 1}},
                                                           {kTemplateZombie, {0.3f, 0.16f, 0.16f, 1}}};
    for (const auto& kind : kinds) {
        // The builder takes its own copy of the colour, since the kinds array is local and ends
        // with this function.
        const engine::Color colour = kind.second;
        resources.RegisterTemplate(kind.first, [colour](GameObject& root) {
            engine::RectOf(root).SetSize({kWidth, 200});
            root.AddComponent<engine::Image>()->SetColor(colour);
            auto* card = root.AddComponent<RandomBonusRewardItem>();
            auto& a = card->assignObjects;
            GameObject* face = ui::Object(root, "RewardItem", {100, 100}, {0, -5});
            auto* item = face->AddComponent<rewards::RewardItem>();
            rewards::RewardItem::BuildRow(*face, item);
            a.rewardItem = item;
            a.title = ui::Label(root, "Title", 18, {kWidth - 10, 30}, {0, 80});
            // TitleTerm can return a raw reward identifier, so markup characters in the title are
            // shown as they are.
            a.title.Get()->richText = false;
            // 12 units larger than the card each way, which leaves a rim of 6 visible on every
            // side.
            a.effectRoot = &ui::Picture(root, "EffectRoot", {kWidth + 12, 212}, {0, 0}, {1, 0.85f, 0.2f, 0.35f})->GetGameObject();
            a.soundRoot = ui::Object(root, "SoundRoot", {1, 1});
            // The back covers the face until the card turns; the whole card is the button.
            GameObject* back = &ui::Picture(root, "Back", {kWidth, 200}, {0, 0}, {0.85f, 0.6f, 0.15f, 1})->GetGameObject();
            ui::Label(*back, "Text", 60, {kWidth, 200})->SetText("?");
            a.back = back;
            auto* button = root.AddComponent<ButtonController>();
            button->onClick.AddCall(&root, "OpenByPlayer");
            a.button = button;
        });
    }
}

// Puts the card in its face-down state. OpenByPlayer switches the effect and sound objects on
// again, while the reward object waits for Open.
void RandomBonusRewardItem::Awake() {
    ui::SetActive(assignObjects.effectRoot, false);
    ui::SetActive(assignObjects.soundRoot, false);
    // The reward's amount sits below the back: a filled card face down must not show it.
    if (rewards::RewardItem* item = assignObjects.rewardItem.Get()) item->GetGameObject().SetActive(false);
}

bool RandomBonusRewardItem::ButtonEnabled() const {
    const ButtonController* b = assignObjects.button.Get();
    return b && b->Enabled();
}

void RandomBonusRewardItem::DisableButton() {
    if (ButtonController* b = assignObjects.button.Get()) b->Enable(false);
}

// The order of the tests matters: "BuffItem" also contains "Item", so the longer word has to be
// tried first. An identifier that matches nothing is used as its own term.
std::string RandomBonusRewardItem::TitleTerm(const std::string& id) {
    if (Has(id, "BuffItem")) return "Buff Item";
    if (Has(id, "Item")) return "Item";
    if (Has(id, "GunFrags")) return "Gun Frags";
    if (Has(id, "SecondWeaponFrags")) return "Second Weapon Frags";
    if (Has(id, "Gemstone")) return "Gemstone";
    return id;
}

// Works on a copy, so the drawn reward keeps its range. "Gemstone_Fire_2_4" splits into four parts
// with low 2 and high 4, looks for catalogue identifiers containing "Gemstone_Fire", and ends as
// the chosen identifier plus, for example, "_3_-1". Each call rolls anew, so a caller must keep
// the result rather than adjust the same reward twice.
std::optional<RandomBonusRewardItem::RewardData> RandomBonusRewardItem::Adjust(const RewardData& drawn) {
    RewardData r = drawn;
    if (Has(r.RewardID, "GunFrags")) r.Quantity = 1;
    if (Has(r.RewardID, "SecondWeaponFrags")) r.Quantity = 1;
    // A chest identifier contains "Gemstone" too, so it needs its own exclusion to pass through
    // unchanged.
    if (!Has(r.RewardID, "Gemstone") || Has(r.RewardID, "GemstoneChest")) return r;
    const auto parts = SplitAt(r.RewardID, '_');
    int low = 0, high = 0;
    // Only the range form is turned into a gemstone; a concrete one (a chest's) stays as drawn.
    if (parts.size() != 4 || !WholeNumber(parts[2], low) || !WholeNumber(parts[3], high)) return r;
    auto& world = engine::CurrentWorld();
    const std::string shortID = parts[0] + "_" + parts[1];
    std::vector<std::string> matching;
    if (auto* gems = character::GemstoneDataController::Instance())
        for (const auto& g : gems->baseData.ListGemstone)
            if (Has(g.ID, shortID.c_str())) matching.push_back(g.ID);
    // Without a gemstone controller the list is still empty here, so that case ends in the same
    // error. The check also guards the two rolls below, which need a non-empty list and a range
    // that is not reversed.
    if (matching.empty() || low > high) {
        world.GetLog().Error("RandomBonusRewardItem: no gemstone for the bonus reward \"" + r.RewardID + "\"");
        return std::nullopt;
    }
    const std::string& chosen = matching[size_t(world.GetRandom().Range(0, int(matching.size())))];
    // The upper bound is exclusive, as in the index roll above, so the 1 is added to let the
    // highest level come up.
    const int level = world.GetRandom().Range(low, high + 1);
    r.RewardID = chosen + "_" + std::to_string(level) + "_-1";
    r.Quantity = 1;
    return r;
}

// Only fills the face and grants nothing, so it can be used on a card that is still face down; the
// reward object stays inactive until Open.
void RandomBonusRewardItem::Set(const RewardData& reward) {
    rewardData = reward;
    hasReward = true;
    if (engine::Text* t = assignObjects.title.Get())
        t->SetText(GetWorld().Service<platform::Localization>().GetTerm(TitleTerm(reward.RewardID)));
    if (rewards::RewardItem* item = assignObjects.rewardItem.Get()) item->Set(reward, false, true);
}

// A second call does nothing. The back is hidden and the reward shown directly, so the card also
// opens when there is no animator or no "Open" state.
void RandomBonusRewardItem::Open() {
    if (isOpened) return;
    isOpened = true;
    if (auto* a = GetGameObject().GetComponent<engine::Animator>(); a && a->HasState(0, "Open")) a->Play("Open");
    ui::SetActive(assignObjects.back, false);
    if (rewards::RewardItem* item = assignObjects.rewardItem.Get()) item->GetGameObject().SetActive(true);
    DisableButton();
}

void RandomBonusRewardItem::OpenByPlayer() {
    PickRandomBonusRewardDialog* dialog = PickRandomBonusRewardDialog::Instance();
    if (!dialog || isOpened) return;
    auto& picked = dialog->listRewardOpenedByPlayer;
    auto& faceDown = dialog->listRewardItem;
    // A card can be picked while fewer than the allowed picks are made, and only while it lies
    // face down among the cards not picked.
    if (int(picked.size()) >= dialog->maxRewardsPlayerCanOpen) return;
    // The card finds itself by address, because several cards may hold equal rewards or none.
    auto mine = std::find_if(faceDown.begin(), faceDown.end(), [this](const auto& c) { return c.Get() == this; });
    if (mine == faceDown.end()) return;

    AudioController::Instance()->PlaySound("snd_getReward_2");
    // Both lists belong to the dialog and change before anything is drawn, so the count below
    // includes this card and the loop over the remaining cards does not.
    picked.emplace_back(this);
    faceDown.erase(mine);
    ui::SetActive(assignObjects.effectRoot, true);
    ui::SetActive(assignObjects.soundRoot, true);

    auto* rewardsCtl = RewardDataController::Instance();
    const auto& table = PickRandomBonusRewardDialog::Table();
    RewardDataController::RewardList drawnPicked = rewardsCtl->GetRandomRewards(table.RandomPickRewards, 0);
    // This list is read only when the pick turns out to be the last one allowed.
    RewardDataController::RewardList shown = rewardsCtl->GetRandomRewards(table.RandomRemainingRewards, 0);

    // Every reward of the pick is granted as it is shown: frags 1, a concrete gemstone.
    RewardDataController::RewardList granted;
    // Each reward is adjusted once and that result is both granted and shown; adjusting again for
    // the display could name another gemstone or level.
    for (const auto& r : drawnPicked)
        if (auto adjusted = Adjust(r)) granted.push_back(*adjusted);
    // A pick without a usable reward still counts and the card still opens, with its face left
    // unfilled.
    if (granted.empty()) {
        GetWorld().GetLog().Error("RandomBonusRewardItem: the bonus table's pick drew no reward");
    } else {
        // Copied before the list is handed over, so the display does not depend on what granting
        // does with it.
        const RewardData first = granted.front();
        rewardsCtl->GotRewards(granted, false);
        Set(first);
    }

    // With three picks allowed, the third makes the size 3 and enters this block.
    if (int(picked.size()) >= dialog->maxRewardsPlayerCanOpen) {
        // Runs on across all cards, so no entry is shown twice. With entries A, an unusable one
        // and B, the first card gets A and the second skips ahead to B.
        size_t next = 0;
        for (auto& ref : faceDown) {
            RandomBonusRewardItem* card = ref.Get();
            if (!card) continue;
            card->DisableButton();
            // A card the shown draw does not reach stays blank.
            while (next < shown.size()) {
                auto adjusted = Adjust(shown[next++]);
                if (!adjusted) continue;
                card->Set(*adjusted);
                break;
            }
        }
        if (next < faceDown.size() && shown.size() < faceDown.size())
            GetWorld().GetLog().Warning("RandomBonusRewardItem: the shown draw holds fewer rewards than cards left");
    }
    // Comes last, so the face is already filled when the back disappears.
    Open();
}

}  // namespace game
