// A whole battle match in the window, from the menu's quick match to the bonus cards, the
// match-over screen and back to the menu; the backend then holds exactly what the screens showed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/RandomBonusRewardItem.h"
#include "game/character/CharacterDataController.h"
#include "platform/backend/BackendClient.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSdk.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

// Compares two independent records of one match: the figures read off the screens and the change
// in the backend's own data. Balances and total experience are fetched before the match and again
// after the menu is back, and their differences must equal the results screen's earnings plus the
// picked card. The backend helpers start a request, then run frames until its callback sets a
// flag, so the game loop has to keep turning for an answer to arrive. The steps build on each
// other, so a missed screen stops the test.
class MatchEndScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Rook");
        // Turns a failure already recorded on the way to the menu into a fatal one, which makes
        // gtest skip the test body instead of clicking through a menu that is not there.
        ASSERT_FALSE(HasFailure());
    }
    void Keep(const std::string& name) {
        // Without the environment variable nothing is written; with it set to "out/run",
        // Keep("match-over") writes "out/run-match-over.png". The picture comes from the Snap
        // called just before it.
        if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-" + name + ".png");
    }
    // The balances and the stored character as the backend holds them.
    std::map<std::string, int> Balances() {
        std::map<std::string, int> out;
        bool done = false;
        {
            auto use = screen.tw.Use();
            screen.tw->Service<platform::backend::BackendClient>().GetUserInventory(
                [&](const platform::backend::Result<platform::backend::Inventory>& r) {
                    done = true;
                    // A failed request still sets done, so the wait ends at once and an empty map
                    // is returned.
                    if (r) out = r.Value().virtualCurrency;
                });
        }
        EXPECT_TRUE(screen.FramesUntil([&] { return done; }, 60, "the inventory"));
        return out;
    }
    // Experience is stored as a level plus the progress within it, so the raw EXP value can drop
    // after a level-up. Adding the full cost of the levels already passed gives one growing
    // number: Level 3 with EXP 40 becomes max(1) + max(2) + 40, while Level 1 adds nothing.
    int StoredTotalEXP() {
        std::string text;
        bool done = false;
        {
            auto use = screen.tw.Use();
            auto& client = screen.tw->Service<platform::backend::BackendClient>();
            client.GetUserData(client.PlayFabId(), {"Character"}, [&](const platform::backend::Result<platform::backend::DataMap>& r) {
                done = true;
                if (r && r.Value().count("Character")) text = r.Value().at("Character").value;
            });
        }
        EXPECT_TRUE(screen.FramesUntil([&] { return done; }, 60, "the character record"));
        // With exceptions turned off, empty or broken text parses to a discarded value, which is
        // not an object and so ends in the -1 below.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return -1;
        auto use = screen.tw.Use();
        auto* characters = game::character::CharacterDataController::Instance();
        int total = j.value("EXP", 0);
        for (int level = 1; level < j.value("Level", 1); ++level) total += characters->GetMaxEXPAtLevel(level);
        return total;
    }
    std::string Read(const std::string& path) { return screen.ui.ReadText(path); }
    bool Showing(const std::string& path) {
        auto use = screen.tw.Use();
        engine::GameObject* go = screen.ui.Find(path);
        // An object that exists but is inactive, itself or through a parent, counts as not
        // showing, just like a path that finds nothing.
        return go && go->ActiveInHierarchy();
    }
};

}  // namespace

TEST_F(MatchEndScreen, AnOfflineMatchEndsOnTheBonusCardsAndTheResultsThenGoesHome) {
    // Both readings must come before the match starts, since its earnings are measured as
    // differences from them.
    const auto before = Balances();
    const int expBefore = StoredTotalEXP();
    screen.Click("MenuCanvas/Bottom/BattleButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/GoToBattleDialog/Main/QuickMatchButton");
    // Asks for the instance anew on each call, because there may be no match controller until the
    // battle map is up; callers test for null first.
    auto match = [&] {
        auto use = screen.tw.Use();
        return game::MatchController::Instance();
    };
    ASSERT_TRUE(screen.FramesUntil([&] { return match() && match()->characterController; }, 1800, "the own fighter"));
    {
        // One kill, so the match pays; the clock is brought near its end.
        auto use = screen.tw.Use();
        auto* m = match();
        game::CharacterControllerInMatch* own = m->characterController.Get();
        // Takes the first fighter of another team that has its data, and passes the own fighter's
        // ID as the killer. The break keeps it to a single kill.
        for (auto* f : m->Players())
            if (f != own && f->data && f->data->Team != own->data->Team) {
                f->Dead(own->data->ID);
                break;
            }
        // Leaves the clock to run out by itself, so the match ends by its usual path.
        m->remainingTimeOfThisMatch = 2;
    }
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            auto* pick = game::PickRandomBonusRewardDialog::Instance();
            return pick && pick->IsShown();
        }, 300, "the bonus card pick"));
    screen.Seconds(1.2f);
    ASSERT_TRUE(screen.Snap());
    Keep("bonus-cards");
    const std::string cards = "UIMatch/PickRandomBonusRewardDialog/Main/ListRandomBonusRewardItems/";
    EXPECT_GT(screen.ScreenRectOf(cards + "Card0").width, 0);
    screen.Click(cards + "Card2");
    game::RandomBonusRewardItem::RewardData picked;
    {
        auto use = screen.tw.Use();
        // Index 2 is the card clicked as Card2, as the names count from Card0. No frames are run
        // between the click and this check, so the card has to be open by the time Click returns.
        auto* card = game::PickRandomBonusRewardDialog::Instance()->Cards()[2];
        ASSERT_TRUE(card->isOpened) << "the clicked card turned";
        // Copied out now, because the reward is needed again for the sums after the match and its
        // dialog have been left.
        picked = card->rewardData;
    }
    ASSERT_FALSE(picked.RewardID.empty());
    // A width above 0 is the sign used here that the button is laid out on screen and can be
    // clicked.
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.ScreenRectOf("UIMatch/PickRandomBonusRewardDialog/Main/ContinueButton").width > 0; },
                                   300, "the Continue button"));
    ASSERT_TRUE(screen.Snap());
    Keep("bonus-cards-open");
    screen.Click("UIMatch/PickRandomBonusRewardDialog/Main/ContinueButton");

    const std::string results = "UIMatch/MatchOverDialog/Main/Results/";
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.ScreenRectOf(results + "ContinueButton").width > 0; }, 300,
                                   "the results' Continue"));
    ASSERT_TRUE(screen.Snap());
    Keep("match-over");
    EXPECT_GT(screen.ScreenRectOf("UIMatch/MatchOverDialog/Main/ListPlayerLeftRoot").width, 0);
    // stoi stops at the first character that is not part of the number and throws if there is none
    // at the start, so these texts must be plain digits: "1,200" would be read as 1.
    const int gold = std::stoi(Read(results + "GoldEarn"));
    const int gems = std::stoi(Read(results + "GemEarn"));
    const int exp = std::stoi(Read(results + "ExpEarn"));
    EXPECT_GT(exp, 0) << "a kill earns experience";
    // The share button posts the game to the player's feed.
    auto feedPosts = [&] {
        auto use = screen.tw.Use();
        int n = 0;
        // The comparison adds 1 for a feed post and 0 for another kind.
        for (const auto& item : screen.tw->Service<platform::social::SocialSdk>().Network()->Shared()) n += item.kind == "feed";
        return n;
    };
    // Counted before the click, so that exactly one new post is expected whatever was shared
    // earlier.
    const int posts = feedPosts();
    screen.Click(results + "ShareButton");
    EXPECT_TRUE(screen.FramesUntil([&] { return feedPosts() == posts + 1; }, 90, "the feed post"));
    screen.Click(results + "ContinueButton");
    // The bar runs; a level-up congratulation is closed as a player closes it.
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            // The condition acts as well as checks: it runs again as frames pass, so a
            // congratulation is closed whenever it appears, and none at all is fine too. Showing
            // comes first so that Click is not sent to a missing button.
            if (Showing("DialogRoot/CongratulationDialog/Main/CloseButton"))
                screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
            return screen.ScreenRectOf(results + "Buttons/MenuButton").width > 0;
        }, 900, "the way home"));
    ASSERT_TRUE(screen.Snap());
    Keep("match-over-buttons");
    screen.Click(results + "Buttons/MenuButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 900, "the menu"));

    const auto after = Balances();
    auto delta = [&](const char* code) {
        // A currency the backend does not list counts as 0, so going from no "GO" entry to 150
        // gives 150. The brackets matter: without them the subtraction would belong to the first
        // conditional's else branch.
        return (after.count(code) ? after.at(code) : 0) - (before.count(code) ? before.at(code) : 0);
    };
    // The card's reward is not part of the results screen's figures and is added separately. With
    // 120 gold earned and a card of 50 "Gold", "GO" must rise by 170 and "GE" by the earned gems
    // alone; a card of another kind adds 0 to both.
    const int cardGold = picked.RewardID == "Gold" ? picked.Quantity : 0;
    const int cardGems = picked.RewardID == "Gem" ? picked.Quantity : 0;
    EXPECT_EQ(delta("GO"), gold + cardGold) << "card " << picked.RewardID;
    EXPECT_EQ(delta("GE"), gems + cardGems) << "card " << picked.RewardID;
    // Compares totals rather than EXP fields, so it holds across a level-up as well.
    EXPECT_EQ(StoredTotalEXP() - expBefore, exp);
}
