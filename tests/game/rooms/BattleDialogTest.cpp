/*
 * Drives the battle dialog and its create form through presses and typing, and checks both the
 * shown text and the match state behind it. A choice in the dialog is written straight to the
 * player's MatchController, and the create form shows what it finds there. Tests that need
 * particular maps replace the match base data before the dialog is shown, because its rows are
 * built from that data. Direct calls into the game are made while the player's Use() value is
 * held, and the steps after showing or closing a dialog let it settle before the next check.
 */
#include "RoomsGameFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/EnergyDataController.h"
#include "game/rooms/CreateMatchDialog.h"
#include "game/rooms/GoToBattleDialog.h"
#include "game/rooms/ListMapItem.h"
#include "platform/i18n/Localization.h"

using namespace game;
using namespace roomsgame;

namespace {

// Five maps after the Random entry, so the strip has somewhere to slide.
const char* kManyMaps = R"({"listMap":[{"ID":"Random","Name":"Random"},{"ID":"Map_City","Name":"City"},
    {"ID":"Map_B","Name":"B"},{"ID":"Map_C","Name":""},{"ID":"Map_D","Name":"D"},{"ID":"Map_E","Name":"E"}],
    "listGameMode":[{"ID":"Random","Name":"Random"},{"ID":"FreeKilling","Name":"FreeKilling"},
    {"ID":"TeamDeathmatch","Name":"TeamDeathmatch"}],"MaxPlayers":10,"EnergyRequire":7})";

// The Use() value ends with this function, so a caller that goes on to call controllers directly
// must take its own. The caller also has to step before it reads or presses anything.
GoToBattleDialog* Open(RoomsGame*, Player& p) {
    auto use = p.Use();
    DialogController::Show("GoToBattleDialog");
    return p.W().FindObjectOfType<GoToBattleDialog>();
}

}  // namespace

TEST_F(RoomsGame, BattleDialogListsModesAndMapsAndWritesTheChoiceThrough) {
    Player& p = Add("Pia");
    {
        auto use = p.Use();
        // Replaced before the dialog opens, so the rows and the energy cost of 7 checked below
        // come from kManyMaps.
        MatchDataController::Instance()->baseData = *MatchDataController::Parse(kManyMaps);
        // Starts from choices other than Random, so that finding Random after the dialog opens
        // proves that showing it made the selection.
        p.Match().currentMapID = "Map_City";
        p.Match().currentGameMode = MatchController::GameMode::FreeKilling;
    }
    GoToBattleDialog* d = Open(this, p);
    ASSERT_NE(d, nullptr);
    Step(15);
    EXPECT_EQ(p.Read("GoToBattleDialog/Main/Energy/EnergyRequire"), "7");
    // The row is looked up by the mode's ID, but its label comes from a term: the data's Name is
    // "FreeKilling" and the text is not.
    EXPECT_EQ(p.Read("GoToBattleDialog/Main/ListGameMode/Mode_FreeKilling/Name"), "Free For All");
    EXPECT_EQ(p.Read("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_City/Name"), "City");
    // A map whose title term is missing or empty shows its Name.
    EXPECT_EQ(p.Read("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_B/Name"), "B");
    // Map_C has an empty Name as well, so there is nothing to fall back to and the label stays
    // empty.
    EXPECT_EQ(p.Read("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_C/Name"), "");
    // Showing selects the first rows, the Random entries.
    EXPECT_EQ(p.Match().currentMapID, "Random");
    EXPECT_EQ(p.Match().currentGameMode, MatchController::GameMode::Random);
    EXPECT_TRUE(p.UI().Find("GoToBattleDialog/Main/ListGameMode/Mode_Random/ActiveIcon")->ActiveSelf());

    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/ListGameMode/Mode_TeamDeathmatch"));
    EXPECT_EQ(p.Match().currentGameMode, MatchController::GameMode::TeamDeathmatch);
    // Modes behave as one group: selecting a mode must also switch off the icon of the one
    // selected before.
    EXPECT_FALSE(p.UI().Find("GoToBattleDialog/Main/ListGameMode/Mode_Random/ActiveIcon")->ActiveSelf());
    EXPECT_TRUE(p.UI().Find("GoToBattleDialog/Main/ListGameMode/Mode_TeamDeathmatch/ActiveIcon")->ActiveSelf());

    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_City"));
    EXPECT_EQ(p.Match().currentMapID, "Map_City");
    // Indices follow the order of listMap with Random at 0, so Map_City is 1.
    EXPECT_EQ(d->currentSelectedMapItemIndex, 1);
    auto* city = p.UI().Find("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_City");
    EXPECT_FLOAT_EQ(city->GetTransform().LocalScale().x, 1.15f);
    EXPECT_TRUE(p.UI().Find("GoToBattleDialog/Main/ListMapWindow/ListMap/Map_City/Tick")->ActiveSelf());
    // Random was selected when the dialog opened, so its scale must return to 1 when the choice
    // moves on.
    EXPECT_FLOAT_EQ(p.UI().Find("GoToBattleDialog/Main/ListMapWindow/ListMap/Random")->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(RoomsGame, MapStripSlidesToItsTargetAndStopsAtBothEnds) {
    Player& p = Add("Pia");
    {
        auto use = p.Use();
        MatchDataController::Instance()->baseData = *MatchDataController::Parse(kManyMaps);
    }
    GoToBattleDialog* d = Open(this, p);
    Step(15);
    // Held to the end of the test, because SetSelectedMap and the controllers are called directly
    // from here on.
    auto use = p.Use();
    auto strip = [&] { return engine::RectOf(*d->listMapRoot.Get()).AnchoredPosition(); };
    const float first = GoToBattleDialog::kFirstListMapGridPositionX;
    struct Case {
        int index;
        float target;
    };
    // The strip starts where the first two maps sit.
    EXPECT_FLOAT_EQ(strip().x, first);
    // The target is first - 300 * (index - 1), held at first for index 0: index 4 gives first -
    // 900 and index 5 gives first - 1200. Index 0 would otherwise lie 300 to the right of first.
    // Visiting 4 before 1 makes the strip slide back as well as forward.
    for (Case k : {Case{4, first - 900}, Case{1, first}, Case{0, first}, Case{5, first - 1200}}) {
        SCOPED_TRACE(k.index);
        d->SetSelectedMap(k.index);
        // The target changes at once, while the strip itself needs the stepped time below to reach
        // it.
        EXPECT_FLOAT_EQ(d->newListMapGridPositionX, k.target);
        // Kept to show that the slide moves the strip along x alone.
        float y = strip().y;
        StepSeconds(1.5f);
        EXPECT_FLOAT_EQ(strip().x, k.target);
        EXPECT_FLOAT_EQ(strip().y, y);
    }
    // On the last map Next does nothing; on the first, Prev does nothing.
    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/NextMapButton"));
    EXPECT_EQ(d->currentSelectedMapItemIndex, 5);
    EXPECT_EQ(p.Match().currentMapID, "Map_E");
    // From 1, the first Prev reaches 0 and the second must stay there, without a negative index or
    // a wrap to the last map.
    d->SetSelectedMap(1);
    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/PrevMapButton"));
    EXPECT_EQ(d->currentSelectedMapItemIndex, 0);
    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/PrevMapButton"));
    EXPECT_EQ(d->currentSelectedMapItemIndex, 0);
    EXPECT_EQ(p.Match().currentMapID, "Random");
    // No maps configured: showing and selecting stay harmless.
    MatchDataController::Instance()->baseData.listMap.clear();
    // Showing the dialog again rebuilds the strip from the emptied list, and d is still the same
    // dialog.
    DialogController::Show("GoToBattleDialog");
    Step(2);
    EXPECT_TRUE(d->listMapItems.empty());
}

TEST_F(RoomsGame, CreateFormClampsThePlayerLimit) {
    Player& p = Add("Pia");
    {
        auto use = p.Use();
        // Map and mode are chosen before the form is shown, since its two labels are taken from
        // them.
        p.Match().currentMapID = "Map_City";
        p.Match().currentGameMode = MatchController::GameMode::TeamDeathmatch;
        DialogController::Show("CreateMatchDialog");
    }
    Step(15);
    EXPECT_EQ(p.Read("CreateMatchDialog/Main/GameMode"), "Team Deathmatch");
    EXPECT_EQ(p.Read("CreateMatchDialog/Main/Map"), "City");
    EXPECT_EQ(p.Read("CreateMatchDialog/Main/MaxPlayers"), "10");
    auto use = p.Use();
    auto* form = p.W().FindObjectOfType<CreateMatchDialog>();
    auto* field = p.UI().Find("CreateMatchDialog/Main/MaxPlayers")->GetComponent<engine::InputField>();
    struct Case {
        std::string typed, shown;
    };
    // Numbers are held within 2..10: 25 becomes 10, and 1, 0 and -4 become 2. Text that is not a
    // number keeps the last limit, so "-" and the empty text must follow the "7" case to give 7.
    for (const Case& k : std::vector<Case>{{"25", "10"}, {"1", "2"}, {"0", "2"}, {"-4", "2"}, {"7", "7"}, {"-", "7"}, {"", "7"}}) {
        SCOPED_TRACE(k.typed);
        // Removes the text of the case before, so that the typed text stands alone. Clearing does
        // not reset currentMaxPlayers, as the last two cases rely on.
        field->SetText("");
        ASSERT_TRUE(p.UI().TypeInto("CreateMatchDialog/Main/MaxPlayers", k.typed));
        EXPECT_EQ(field->GetText(), k.shown);
        EXPECT_EQ(std::to_string(form->currentMaxPlayers), k.shown);
    }
    // The typed cases left the limit at 7, so one press gives 8.
    ASSERT_TRUE(p.Press("CreateMatchDialog/Main/PlusButton"));
    EXPECT_EQ(field->GetText(), "8");
    // Sets the number behind the field directly, so the next press starts exactly on a bound: Plus
    // at 10 stays at 10, and Minus at 2 stays at 2.
    form->currentMaxPlayers = 10;
    ASSERT_TRUE(p.Press("CreateMatchDialog/Main/PlusButton"));
    EXPECT_EQ(field->GetText(), "10");
    form->currentMaxPlayers = 2;
    ASSERT_TRUE(p.Press("CreateMatchDialog/Main/MinusButton"));
    EXPECT_EQ(field->GetText(), "2");
}

// No energy, no match: the refill opens instead and nothing connects.
TEST_F(RoomsGame, BattleButtonsWantTheEnergyAMatchCosts) {
    Player& p = Add("Pia");
    {
        auto use = p.Use();
        // Registers a minimal BuyEnergyDialog that records being shown, so the test needs nothing
        // from the real dialog's content.
        p.W().GetResources().RegisterTemplate("BuyEnergyDialog", [](engine::GameObject& root) {
            DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
            root.AddComponent<vtest::RecordingDialog>();
            root.GetWorld().CreateObject("Main", &root.GetTransform());
        });
        // Too little for a match, so all three buttons have to be refused.
        economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = 4;
    }
    Open(this, p);
    Step(15);
    for (const char* button : {"QuickMatchButton", "CreateMatchButton", "JoinMatchButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(p.Press(std::string("GoToBattleDialog/Main/") + button));
        Step(15);
        // The refill lies on top of the battle dialog, and neither the create nor the join form
        // has opened.
        EXPECT_EQ(p.Dialogs(), (std::vector<std::string>{"GoToBattleDialog", "BuyEnergyDialog"}));
        auto use = p.Use();
        // Closes the refill so that the next button starts with the battle dialog alone. Otherwise
        // the exact list above would no longer match.
        DialogController::CloseLastDialog();
        Step(15);
    }
    // Gives a connection attempt time to show itself before the state is checked. Checking at once
    // could pass too early.
    StepSeconds(4);
    EXPECT_EQ(p.Client().State(), platform::rooms::ClientState::Disconnected);
    EXPECT_EQ(p.Scene(), "Empty");
}

// The battle dialog and its create/join forms read their words from terms and follow a switch.
TEST_F(RoomsGame, TheBattleDialogAndItsFormsSpeakThePlayersLanguage) {
    Player& p = Add("Pia");
    auto& loc = p.W().Service<platform::Localization>();
    {
        auto use = p.Use();
        // The language is set before the dialog opens, so the first reads check how texts are
        // filled in on showing.
        ASSERT_TRUE(loc.SetCurrentLanguage("French"));
    }
    ASSERT_NE(Open(this, p), nullptr);
    Step(15);
    struct Case {
        const char* path;
        const char* french;
        const char* english;
    };
    const Case battle[] = {
        {"GoToBattleDialog/Main/Title", "COMBAT", "BATTLE"},
        {"GoToBattleDialog/Main/QuickMatchButton/Text", "Partie rapide", "Quick Match"},
        {"GoToBattleDialog/Main/CreateMatchButton/Text", "Créer une partie", "Create Match"},
        {"GoToBattleDialog/Main/JoinMatchButton/Text", "Rejoindre une partie", "Join Match"},
    };
    for (const auto& c : battle) EXPECT_EQ(p.Read(c.path), c.french) << c.path;

    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/CreateMatchButton"));
    Step(15);
    const Case create[] = {
        {"CreateMatchDialog/Main/Title", "CRÉER UNE PARTIE", "CREATE MATCH"},
        {"CreateMatchDialog/Main/Password/Placeholder", "Mot de passe", "Password"},
        {"CreateMatchDialog/Main/CreateButton/Text", "Créer", "Create"},
    };
    for (const auto& c : create) EXPECT_EQ(p.Read(c.path), c.french) << c.path;
    // The create form is closed before Join is pressed, which leaves the battle dialog and the
    // join form as the ones open during the switch below.
    ASSERT_TRUE(p.Press("CreateMatchDialog/Main/CloseButton"));
    Step(15);

    ASSERT_TRUE(p.Press("GoToBattleDialog/Main/JoinMatchButton"));
    Step(15);
    const Case join[] = {
        {"JoinMatchDialog/Main/Title", "REJOINDRE UNE PARTIE", "JOIN MATCH"},
        {"JoinMatchDialog/Main/MatchID/Placeholder", "ID du match", "Match ID"},
        {"JoinMatchDialog/Main/Password/Placeholder", "Mot de passe", "Password"},
        {"JoinMatchDialog/Main/JoinButton/Text", "Rejoindre", "Join"},
    };
    for (const auto& c : join) EXPECT_EQ(p.Read(c.path), c.french) << c.path;

    {
        auto use = p.Use();
        ASSERT_TRUE(loc.SetCurrentLanguage("English"));
    }
    // Nothing is shown again after the switch, so these reads prove that open dialogs update
    // themselves. The create form is left out because it was closed.
    for (const auto& c : join) EXPECT_EQ(p.Read(c.path), c.english) << c.path << " after the switch";
    for (const auto& c : battle) EXPECT_EQ(p.Read(c.path), c.english) << c.path << " after the switch";
}
