// What follows a grant, as the player sees it: the congratulation, then a level-up, then each
// gift pack opening with its own congratulation, one after another; and the dialog's types.
#include "RewardTables.h"
#include "engine/Scene.h"
#include "game/menu/weapons/FragsIcon.h"
#include "platform/i18n/Localization.h"

namespace rewardtest {
namespace {

using game::rewards::CongratulationDialog;
using game::rewards::OpenGiftPackDialog;
using game::rewards::RewardItem;
using game::rewards::OpenBoxPanel;

// Dialogs are found by their path under DialogRoot. The title test also appends "/Text" to this
// path to read the button's label.
constexpr const char* kClose = "DialogRoot/CongratulationDialog/Main/CloseButton";

// Each test gets its own RewardWorld and drives the dialogs as a player would: wait until the
// congratulation is fully open, read its rows, press its close button, and look at what comes
// next. The helpers below are those steps.
struct FollowUpTest : ::testing::Test {
    RewardWorld g;
    vtest::Ui& ui() { return g.ui; }

    // The congratulation on top, once it has finished opening.
    CongratulationDialog* WaitForCongratulation(float seconds = 3) {
        CongratulationDialog* found = nullptr;
        // The limit is a number of polls, thirty to the second: the default of 3 seconds gives 90,
        // and 0.1 gives 3.
        g.W().RunUntil(
            [&] {
                // Cleared on every poll, so a dialog that has closed since the last one cannot be
                // returned as a stale pointer.
                found = nullptr;
                for (auto* d : g.Congratulations())
                    if (d->isShowing && d->isOpenCompleted) found = d;
                return found != nullptr;
            },
            int(seconds * 30));
        // Null when the time runs out, which callers use both as a failure and as proof that
        // nothing was shown.
        return found;
    }
    // Presses the congratulation's close button and lets it finish closing.
    void CloseCongratulation() {
        // A failed assertion leaves this helper but not the test that called it, so the test runs
        // on and its later checks may fail too.
        ASSERT_TRUE(ui().PressButton(kClose));
        g.W().StepSeconds(0.5f);
    }
    // Rows are read from the items actually built in the panel and not from the dialog's
    // listReward, so a reward that was never drawn is noticed. Each becomes text such as "Gold
    // x100", in display order.
    std::vector<std::string> Rows(CongratulationDialog* d) {
        std::vector<std::string> out;
        engine::GameObject* list = d->assignObjects.rewardPanel.listRewardRoot.Get();
        for (engine::Transform* c : list->GetTransform().Children())
            if (auto* item = c->GetGameObject().GetComponent<RewardItem>())
                out.push_back(item->rewardData.RewardID + " x" + std::to_string(item->rewardData.Quantity));
        return out;
    }
    // Settles first, so the list comes from the backend with pending saves included.
    nlohmann::json Unopened() {
        g.Settle();
        return g.StoredJson("RewardData_2.0")["listGiftPackUnopened"];
    }
};

TEST_F(FollowUpTest, GiftPacksOpenOneAfterAnotherEachAfterThePreviousCongratulationCloses) {
    int allShown = 0;
    // The dialog is returned at once, before it has finished opening. The callback belongs to the
    // whole chain and not to this first dialog.
    auto* first = g.rewards->GotRewards({{"Gold", 100}, {"GiftPack_01", 2}}, true, [&] { ++allShown; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(game::economy::CurrencyController::Instance()->Gold(), 100) << "granted before anything is shown";
    ASSERT_EQ(WaitForCongratulation(), first);
    EXPECT_EQ(first->type, CongratulationDialog::Type::GotReward);
    EXPECT_EQ(Rows(first), (std::vector<std::string>{"Gold x100", "GiftPack_01 x2"}));
    // A quantity of 2 is stored as two entries, so each pack can be taken off the list by itself.
    EXPECT_EQ(Unopened(), nlohmann::json::parse(R"(["GiftPack_01","GiftPack_01"])"))
        << "kept until opened, so a closed game does not lose them";

    // Closing one congratulation is what starts the next pack, so each round begins with a close:
    // first that of the granted rewards, then that of pack 0's contents.
    for (int pack = 0; pack < 2; ++pack) {
        CloseCongratulation();
        EXPECT_EQ(ui().ShowingDialogs(), (std::vector<std::string>{"OpenGiftPackDialog"})) << "pack " << pack;
        auto* opener = g.W()->FindObjectsOfType<OpenGiftPackDialog>().at(0);
        EXPECT_EQ(opener->giftPackID, "GiftPack_01");
        g.W().StepSeconds(1.5f);
        // The dialog may already exist at this moment but must not be fully open, hence the second
        // half with its wait of three polls.
        EXPECT_TRUE(g.Congratulations().empty() || !WaitForCongratulation(0.1f)) << "the pack is still closed";
        auto* contents = WaitForCongratulation();
        ASSERT_NE(contents, nullptr) << "pack " << pack;
        EXPECT_FALSE(Rows(contents).empty());
        // A pack leaves the stored list by the time its contents are shown: 1 entry remains after
        // pack 0 and none after pack 1.
        EXPECT_EQ(Unopened().size(), size_t(1 - pack));
        EXPECT_EQ(allShown, 0);
    }
    CloseCongratulation();
    // Three seconds is longer than the two-second delay of a late level-up, so a stray dialog
    // would have appeared by now.
    g.W().StepSeconds(3);
    EXPECT_TRUE(ui().ShowingDialogs().empty());
    // The callback runs once for the whole grant, after the last congratulation has closed, and
    // not once per pack.
    EXPECT_EQ(allShown, 1);
}

TEST_F(FollowUpTest, ALevelGainedFollowsTheRewardsAndWithoutTheCongratulationComesTwoSecondsLaterInRealTime) {
    auto* c = game::character::CharacterDataController::Instance();
    // 130 EXP is enough for level 2.
    g.rewards->GotRewards({{"EXP", 130}}, true);
    auto* rewards = WaitForCongratulation();
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->type, CongratulationDialog::Type::GotReward);
    // The level is already raised while the rewards are still on screen. Only its announcement
    // waits for them to close.
    EXPECT_EQ(c->dataOnServer.Level, 2);
    CloseCongratulation();
    auto* levelUp = WaitForCongratulation();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->type, CongratulationDialog::Type::LevelUp);
    EXPECT_EQ(ui().ReadText("DialogRoot/CongratulationDialog/Main/LevelUpPanel/Level"), "2");
    CloseCongratulation();
    g.W().StepSeconds(3);
    EXPECT_TRUE(ui().ShowingDialogs().empty());

    // A paused game (time scale 0) still gets its level-up, two seconds later in real time.
    g.W()->GetTime().timeScale = 0;
    g.rewards->GotRewards({{"EXP", 200}}, false);
    // The two checks lie on either side of the two seconds: nothing after 1.8, the dialog after
    // 1.8 + 0.4 = 2.2.
    g.W().StepSeconds(1.8f);
    EXPECT_TRUE(g.Congratulations().empty());
    g.W().StepSeconds(0.4f);
    auto shown = g.Congratulations();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->type, CongratulationDialog::Type::LevelUp);
    EXPECT_TRUE(shown[0]->isShowing);
    // While paused, the dialog is checked for showing but not for having finished its opening.
    // That is awaited after time runs again.
    g.W()->GetTime().timeScale = 1;
    ASSERT_NE(WaitForCongratulation(), nullptr);

    // No level, no packs and no congratulation: nothing is shown at all.
    CloseCongratulation();
    g.rewards->GotRewards({{"Gold", 1}}, false);
    g.W().StepSeconds(3);
    EXPECT_TRUE(ui().ShowingDialogs().empty());
}

TEST_F(FollowUpTest, APackInsideAPackIsOpenedTooAndNeverDropped) {
    // The outer pack holds a single possible reward, one GiftPack_02, so its contents are certain.
    // It is added straight to the loaded data because the catalogue has no pack that holds
    // another.
    RewardDataController::GiftPackRewards::GiftPackData outer;
    outer.GiftPackID = "GiftPack_Outer";
    outer.NumberOfRewards = {1};
    outer.ListRewardDetail = {{"GiftPack_02", 100, {1}}};
    g.rewards->baseData.giftPackRewards.listGiftPack.push_back(outer);
    g.rewards->GotRewards({{"GiftPack_Outer", 1}}, false);
    std::vector<std::string> seen;
    // Six seconds leaves room for a pack to open between two congratulations. The loop ends when
    // none comes within that time.
    while (auto* d = WaitForCongratulation(6)) {
        // A level-up is recorded by name because it stands for no reward. The rewards in the packs
        // may or may not bring one.
        if (d->type == CongratulationDialog::Type::LevelUp)
            seen.push_back("LevelUp");
        else
            for (const auto& r : d->listReward) seen.push_back(r.RewardID);
        CloseCongratulation();
        // Stops the loop if packs kept on opening one another. The expected run stays far below
        // twelve entries.
        if (seen.size() > 12) break;
    }
    // One entry for the outer pack's contents and three for the inner pack's make at least four.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "GiftPack_02") << "the outer pack's contents";
    // Then the inner pack's three rewards (a level-up may follow them).
    std::vector<std::string> inner(seen.begin() + 1, seen.end());
    // Level-ups can fall anywhere among the inner rewards, so they are removed before counting.
    inner.erase(std::remove(inner.begin(), inner.end(), "LevelUp"), inner.end());
    EXPECT_EQ(inner.size(), 3u);
    EXPECT_EQ(Unopened().size(), 0u);
    EXPECT_TRUE(ui().ShowingDialogs().empty());
}

TEST_F(FollowUpTest, PacksNotOpenedBeforeTheGameClosesAreOpenedInTheNextRun) {
    g.rewards->GotRewards({{"GiftPack_02", 1}}, false);
    // The pack is stored as unopened even though no congratulation was asked for, and this is what
    // the next run relies on.
    EXPECT_EQ(Unopened(), nlohmann::json::parse(R"(["GiftPack_02"])"));

    auto next = g.NextRun("player");  // the same player, a new run
    auto use = next->tw.Use();
    // Fetched again once the new run is in use, because g.rewards was taken in the first run.
    auto* rewards = RewardDataController::Instance();
    bool loaded = false;
    rewards->GetAndSetData([&] { loaded = true; });
    ASSERT_TRUE(next->tw.RunUntil([&] { return loaded; }, 30));
    EXPECT_EQ(rewards->dataOnServer.listGiftPackUnopened, (std::vector<std::string>{"GiftPack_02"}));
    int done = 0;
    // Loading only fills the list. Nothing opens until this call asks for it.
    rewards->OpenPendingGiftPacks([&] { ++done; });
    next->tw.Step();
    EXPECT_EQ(next->ui.ShowingDialogs(), (std::vector<std::string>{"OpenGiftPackDialog"}));
    // This waits for the dialog to exist, and the half second after it lets the opening finish so
    // that the close button can be pressed.
    ASSERT_TRUE(next->tw.RunUntil([&] { return !next->tw->FindObjectsOfType<CongratulationDialog>().empty(); }, 90));
    next->tw.StepSeconds(0.5f);
    ASSERT_TRUE(next->ui.PressButton(kClose));
    next->tw.StepSeconds(3);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(rewards->dataOnServer.listGiftPackUnopened.empty());
    rewards->OpenPendingGiftPacks([&] { ++done; });
    // With an empty list the callback runs inside the call, so the count goes from 1 to 2 without
    // a step.
    EXPECT_EQ(done, 2) << "nothing left to open answers at once";
    EXPECT_TRUE(next->ui.ShowingDialogs().empty());
}

TEST_F(FollowUpTest, APackWhoseCongratulationASceneChangeClosedOpensInTheNextMenu) {
    g.rewards->GotRewards({{"Gold", 5}, {"GiftPack_01", 1}}, true);
    ASSERT_NE(WaitForCongratulation(), nullptr);
    // The congratulation is destroyed here and not closed by its button, so the step that would
    // have opened the pack does not run. The pack stays in the stored list.
    g.W()->Scenes().Load("Empty");  // a match starts: the congratulation goes with its scene
    g.W().Step(2);
    EXPECT_TRUE(g.Congratulations().empty());
    EXPECT_EQ(g.rewards->RunningFollowUps(), 0) << "a destroyed dialog carries no chain on";

    // Entering the menu is what picks up stored packs. The test makes no call of its own to open
    // them.
    g.W()->Scenes().Load("Menu");
    g.W().Step(3);
    EXPECT_EQ(ui().ShowingDialogs(), (std::vector<std::string>{"OpenGiftPackDialog"}));
    auto* contents = WaitForCongratulation(4);
    ASSERT_NE(contents, nullptr);
    EXPECT_FALSE(Rows(contents).empty());
    EXPECT_TRUE(Unopened().empty());
    CloseCongratulation();
    // The menu is entered a second time to show that an opened pack is not offered again.
    g.W()->Scenes().Load("Menu");
    g.W().Step(3);
    EXPECT_TRUE(ui().ShowingDialogs().empty()) << "nothing is left to open";
}

TEST_F(FollowUpTest, EachCongratulationIsTitledInThePlayersLanguage) {
    // One row for each dialog type with the panel that carries its title, since each panel has a
    // title object of its own.
    struct Case {
        CongratulationDialog::Type type;
        const char* panel;
        const char* english;
        const char* french;
    } cases[] = {
        {CongratulationDialog::Type::GotReward, "RewardPanel", "Rewards received", "Récompenses reçues"},
        {CongratulationDialog::Type::LevelUp, "LevelUpPanel", "Level up!", "Niveau supérieur !"},
        {CongratulationDialog::Type::VIPLevelUp, "VIPLevelUpPanel", "VIP level up!", "Niveau VIP supérieur !"},
        {CongratulationDialog::Type::GotWeaponFrags, "FragsPanel", "Weapon frags received", "Fragments d'arme reçus"},
        {CongratulationDialog::Type::GotGemstone, "GemstonePanel", "Gemstone received", "Gemme reçue"},
    };
    auto& loc = g.W()->Service<platform::Localization>();
    for (const auto& c : cases) {
        ASSERT_TRUE(loc.SetCurrentLanguage("English"));
        // Shown directly and not through a grant, because a grant picks the type from its rewards
        // and could not produce each of these at will.
        ASSERT_NE(CongratulationDialog::ShowNew(c.type, {{"Gold", 1}}), nullptr);
        g.W().StepSeconds(1);
        const std::string title = std::string("DialogRoot/CongratulationDialog/Main/") + c.panel + "/Title";
        EXPECT_EQ(ui().ReadText(title), c.english);
        EXPECT_EQ(ui().ReadText(std::string(kClose) + "/Text"), "OK");
        ASSERT_TRUE(loc.SetCurrentLanguage("French"));
        // The dialog stays open during the switch and no step is run, so the title has to change
        // as part of the language change itself.
        EXPECT_EQ(ui().ReadText(title), c.french) << "a language switch re-reads it";
        CloseCongratulation();
    }
    loc.SetCurrentLanguage("English");
}

TEST_F(FollowUpTest, TheBoxPanelShowsTheBoxPlaysItsStatesAndReportsTheOpening) {
    auto& res = g.W()->GetResources();
    // Only this box gets a template of its own. The names used further down have none, which is
    // what sends them to the fallback models.
    game::rewards::OpenBoxPanel::RegisterTemplates(res, {"GunFragsBoxID_01"});
    engine::GameObject* canvas = ui().MakeCanvas("Menu");
    engine::GameObject* go = res.Instantiate("OpenBoxPanel", &canvas->GetTransform());
    ASSERT_NE(go, nullptr);
    auto* panel = game::rewards::OpenBoxPanel::Instance();
    ASSERT_EQ(&panel->GetGameObject(), go) << "the singleton is the panel in the scene";
    int opened = 0;
    panel->OpenComplete();
    EXPECT_TRUE(g.W().Log().Has("OpenComplete")) << "without an action only the line";

    panel->Show("GunFragsBoxID_01", "Gun Frags Box Normal", [&] { ++opened; });
    // Instantiated objects carry "(Clone)" after the template's name, so the paths below must
    // include it.
    EXPECT_EQ(ui().ReadText("Menu/OpenBoxPanel(Clone)/BoxName"), "Gun Frags Box Normal");
    ASSERT_NE(panel->box.Get(), nullptr);
    EXPECT_EQ(panel->box->Name(), "GunFragsBoxID_01(Clone)");
    panel->PrepairToOpenBox();
    ASSERT_TRUE(ui().PressButton("Menu/OpenBoxPanel(Clone)/OpenButton"));
    // The action waits for the opening animation: not yet reported at 0.5 seconds, reported once
    // by 0.8.
    g.W().StepSeconds(0.5f);
    EXPECT_EQ(opened, 0);
    g.W().StepSeconds(0.3f);
    EXPECT_EQ(opened, 1);
    auto boxCalls = ui().AnimationCalls("Menu/OpenBoxPanel(Clone)/BoxContainer/GunFragsBoxID_01(Clone)");
    EXPECT_NE(std::find(boxCalls.begin(), boxCalls.end(), "Play PrepairToOpenBox"), boxCalls.end());
    EXPECT_NE(std::find(boxCalls.begin(), boxCalls.end(), "Play OpenBox"), boxCalls.end());

    // This handle turns null when the object is destroyed, so it can tell a kept box from a
    // replaced one, which a plain pointer could not.
    engine::Ref<engine::GameObject> firstBox = panel->box;
    panel->Close();
    g.W().Step();
    EXPECT_NE(firstBox.Get(), nullptr) << "closing keeps the box";
    auto panelCalls = ui().AnimationCalls("Menu/OpenBoxPanel(Clone)");
    EXPECT_EQ(panelCalls.back(), "Play CloseOpenBoxPanel");

    // The next box replaces it; a name that is no template shows the box of its kind wearing its
    // own picture, one of no kind or no plain name the plain box.
    const std::vector<std::pair<std::string, std::string>> boxes = {
        {"SecondWeaponFragsBox_01", "SecondWeaponFragsBoxModel(Clone)"},
        {"GunFragsBox_02", "GunFragsBoxModel(Clone)"},
        {"GemstoneChest_03", "GemstoneChestModel(Clone)"},
        {"Crate_01", "Box(Clone)"},
        {"../GunFragsBoxID_01", "Box(Clone)"},
    };
    for (const auto& [id, shown] : boxes) {
        panel->Show(id, "x", nullptr);
        // The step lets the old box be removed. After it the container must hold exactly one
        // child, so boxes do not pile up under the panel.
        g.W().Step();
        EXPECT_EQ(firstBox.Get(), nullptr);
        ASSERT_NE(panel->box.Get(), nullptr) << id;
        EXPECT_EQ(panel->box->Name(), shown) << id;
        EXPECT_EQ(panel->assignObjects.boxContainer->GetTransform().Children().size(), 1u) << id;
        // The plain box has no picture of its own to check. A fallback model takes its sprite from
        // the requested name, as GunFragsBox_02 gives GunFragsBox_02_Icon.
        if (shown != "Box(Clone)") {
            EXPECT_EQ(panel->box->GetTransform().Find("Icon")->GetGameObject().GetComponent<engine::Image>()->SpriteName(),
                      id + "_Icon");
            g.W().StepSeconds(0.5f);
            auto calls = ui().AnimationCalls("Menu/OpenBoxPanel(Clone)/BoxContainer/" + shown);
            EXPECT_NE(std::find(calls.begin(), calls.end(), "Play PrepairToOpenBox"), calls.end())
                << id << ": the box gets ready once the panel is in";
        }
    }
    EXPECT_TRUE(g.W().Log().HasPart("not a box name: ../GunFragsBoxID_01"));
}

TEST_F(FollowUpTest, TheFirstRewardChoosesTheDialogTypeAndAnEmptyListShowsAnEmptyPanel) {
    struct Case {
        RewardList list;
        CongratulationDialog::Type type;
        const char* panel;
    };
    // Only the first row counts: frags behind Gold still give the ordinary reward dialog. A box in
    // first place gives the frags dialog, although its row is replaced by the frags it held.
    const std::vector<Case> cases = {
        {{{"GunFragsBoxID_01", 1}, {"Gold", 5}}, CongratulationDialog::Type::GotWeaponFrags, "FragsPanel"},
        {{{"Gemstone_Main_Damage_1_-1", 5}}, CongratulationDialog::Type::GotGemstone, "GemstonePanel"},
        {{{"Gold", 5}, {"GunFrags_Gun_01", 1}}, CongratulationDialog::Type::GotReward, "RewardPanel"},
        {{}, CongratulationDialog::Type::GotReward, "RewardPanel"},
    };
    for (const auto& c : cases) {
        // A copy is needed because the table is const and GotRewards replaces boxes in the list it
        // is given.
        RewardList list = c.list;
        auto* d = g.rewards->GotRewards(list, true);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, c.type) << c.panel;
        // All five panels are checked in each case, so a panel left on beside the right one fails
        // as well.
        for (const char* panel : {"RewardPanel", "FragsPanel", "GemstonePanel", "LevelUpPanel", "VIPLevelUpPanel"})
            EXPECT_EQ(ui().Find(std::string("DialogRoot/CongratulationDialog/Main/") + panel)->ActiveSelf(),
                      std::string(panel) == c.panel)
                << c.panel << " / " << panel;
        if (c.type == CongratulationDialog::Type::GotWeaponFrags) {
            // The frag item with the weapon's name and the player's totals, not a plain row.
            const std::string icon = "DialogRoot/CongratulationDialog/Main/FragsPanel/FragsIcon/FragsIcon(Clone)/";
            EXPECT_EQ(ui().ReadText(icon + "Quantity"), "x7") << "the frags the box gave";
            EXPECT_EQ(ui().ReadText(icon + "FragsName"), "Lase Gun Frags");
            // The player held no frags of this gun before, so the total equals the 7 just given,
            // out of the 10 needed.
            EXPECT_EQ(ui().ReadText(icon + "Total"), "Total: 7/10");
            // Both lines are terms, so French reads no English word.
            auto& loc = g.W()->Service<platform::Localization>();
            ASSERT_TRUE(loc.SetCurrentLanguage("French"));
            // Find wants the path without the slash that icon ends with.
            auto* frags = ui().Find(icon.substr(0, icon.size() - 1))->GetComponent<game::weaponmenus::FragsIcon>();
            ASSERT_NE(frags, nullptr);
            // The item is filled again with the same values after the switch, so that its texts
            // are built from the French terms.
            frags->Set(frags->itemID, true, 7, 1);
            EXPECT_EQ(ui().ReadText(icon + "FragsName"), "Fragments de Lase Gun");
            EXPECT_EQ(ui().ReadText(icon + "Total"), "Total : 7/10");
            ASSERT_TRUE(loc.SetCurrentLanguage("English"));
        }
        ASSERT_NE(WaitForCongratulation(), nullptr);
        CloseCongratulation();
    }
    EXPECT_EQ(g.StoredJson("GemstoneData")["ListGemstone"][0]["Quantity"], 5);
}

// Kinds are told apart by how an ID begins, and some beginnings contain others: GunFragsBoxID_01
// also starts with GunFrags and with Gun. Testing the short forms first would show a box as a gun.
// Currencies must match whole, so Gems is unknown although Gem is not.
TEST_F(FollowUpTest, ARewardRowShowsTheIconOfItsKindLongerFormsFirst) {
    engine::GameObject* row = g.W()->GetResources().Instantiate("RewardItem");
    ASSERT_NE(row, nullptr);
    auto* item = row->GetComponent<RewardItem>();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Gold", "CurrencyIcon"},          {"Gem", "CurrencyIcon"},
        {"Gems", "UnknownIcon"},           {"BuffItem_Gold", "BuffItemIcon"},
        {"Item_Bomb", "ItemIcon"},         {"GiftPack_01", "GiftPackIcon"},
        {"MiniGameTicket", "TicketIcon"},  {"EXP", "EXPIcon"},
        {"CharacterSkin_02", "CharacterSkinIcon"}, {"GunFragsBoxID_01", "GunFragBox"},
        {"SecondWeaponFragsBoxID_01", "SecondWeaponFragsBox"}, {"GunFrags_Gun_01", "FragsIcon"},
        {"SecondWeaponFrags_Axe_01", "FragsIcon"}, {"Gun_02", "GunIcon"},
        {"Axe_01", "SecondWeaponIcon"},    {"Sword_03", "SecondWeaponIcon"},
        {"GemstoneChest_01", "GemstoneChest"}, {"Gemstone_Main_Damage_3_-1", "GemstoneIcon"},
        {"", "UnknownIcon"},
    };
    for (const auto& [id, child] : cases) {
        // The same row is reused for each case, so an icon left on from the previous one would be
        // caught by the count below.
        item->Set({id, 3}, false, true);
        ASSERT_NE(item->ShownIcon(), nullptr) << id;
        EXPECT_EQ(item->ShownIcon()->Name(), child) << id;
        int active = 0;
        for (auto* c : item->ShownIcon()->GetTransform().Parent()->Children()) active += c->GetGameObject().ActiveSelf();
        EXPECT_EQ(active, 1) << id;
    }
    item->Set({"BuffItem_Gold", 2}, false, true);
    // The expected text is built from the loaded item data and not written out, so the check
    // survives a change of the buff's value.
    const float percent = game::economy::ItemDataController::Instance()->GetBuffItemDataByID("BuffItem_Gold")->FirstParameter();
    EXPECT_EQ(ui().ReadText("RewardItem(Clone)/RewardIcon/BuffItemIcon/Value"), game::economy::ShortestText(percent) + "%");
    item->Set({"Gold", 100}, false, true);
    EXPECT_FALSE(item->bg->ActiveSelf());
    EXPECT_TRUE(item->txtQuantity->ActiveSelf());
    // A plain row shows the bare number, unlike the frags item, which writes "x7".
    EXPECT_EQ(ui().ReadText("RewardItem(Clone)/Quantity"), "100");
}

}  // namespace
}  // namespace rewardtest
