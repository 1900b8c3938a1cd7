// A fighter's creation (who drives it, which record it carries), its head element, its
// animations with their completions, and its emojis.
#include "FighterInMatch.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterAIController.h"
#include "game/battle/FighterTemplates.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/GameContrants.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"

using namespace game;
using engine::Vec3;
using Actions = CharacterControllerInMatch::Actions;

namespace fightertest {
namespace {

// The checks compare addresses, not contents: a copy would hold equal values at this moment and
// then miss each later change to the player's record.
TEST_F(FighterInMatch, TheOwnFighterCarriesThePlayersMatchRecordItselfNotACopy) {
    auto* characters = character::CharacterDataController::Instance();
    EXPECT_TRUE(own->isMine);
    EXPECT_FALSE(own->useAI);
    EXPECT_EQ(own->data, &characters->currentCharacterDataInMatch);
    // SetUp put the statistics controller's object into the record before the scene loaded, so
    // this holds only if the fighter's creation kept that pointer instead of making new
    // statistics.
    EXPECT_EQ(own->data->Stats, StatsDataController::Instance()->statsInMatch);
    EXPECT_EQ(economy::ItemDataController::Instance()->listItem, own->data->ItemsHaving);
    // A stats rebuild during the match lands in the fighter's record.
    ASSERT_TRUE(character::CharacterDataController::S().ownFighterRecord);
    // The hook is asserted first because it is called here: it must hand back the very record the
    // fighter points at, or a rebuild would write where the fighter never looks.
    EXPECT_EQ(character::CharacterDataController::S().ownFighterRecord(), own->data);
    // Its state sent to itself keeps the shared record and the shared kill count.
    own->data->Stats->Kills = 3;
    // Held before the send, so that the checks after it can tell the same statistics object from a
    // new one that merely carries the same 3 kills.
    const auto stats = own->data->Stats;
    own->SendChangeFullData();
    EXPECT_EQ(own->data, &characters->currentCharacterDataInMatch);
    EXPECT_EQ(own->data->Stats, stats);
    EXPECT_EQ(stats->Kills, 3);
    // The agent runs at a tenth of the record's speed: a MoveSpeed of 30 would give an agent speed
    // of 3.
    EXPECT_FLOAT_EQ(own->navMeshAgent->speed, own->data->MoveSpeed / 10);
}

TEST_F(FighterInMatch, OwnershipAtCreationFollowsTheNetworkViewAndTheBotBrain) {
    engine::Resources& res = tw->GetResources();
    // The view goes onto the root before the fighter is built, so it is already there when the
    // fighter's own components are created and ownership is decided.
    res.RegisterTemplate("NetFighter", [](engine::GameObject& root) {
        root.AddComponent<platform::rooms::NetworkView>();
        FighterTemplates::BuildFighter(root, false);
    });
    // Differs from the template above only in the flag that gives the fighter a bot brain, so a
    // different outcome below comes from the brain and not from the view.
    res.RegisterTemplate("NetBot", [](engine::GameObject& root) {
        root.AddComponent<platform::rooms::NetworkView>();
        FighterTemplates::BuildFighter(root, true);
    });

    // A bot's body: run by this client, no record until its creator hands one over.
    auto* bot = res.Instantiate(MatchController::kBotOffline)->GetComponent<CharacterControllerInMatch>();
    // Not being the player's and being run by a brain are two separate facts: this body has no
    // view at all and is still not "mine".
    EXPECT_FALSE(bot->isMine);
    EXPECT_TRUE(bot->useAI);
    EXPECT_EQ(bot->data, nullptr);
    EXPECT_EQ(bot->action, Actions::NoAction) << "no record, nothing equipped yet";

    // A networked copy this client does not own (not connected: a scene view is nobody's here).
    auto* copy = res.Instantiate("NetFighter")->GetComponent<CharacterControllerInMatch>();
    EXPECT_FALSE(copy->isMine);
    EXPECT_FALSE(copy->useAI);

    // The own networked fighter brings its record as creation data; it becomes the player's.
    auto& rooms = platform::rooms::RoomsClient::Of(tw.W());
    // Has to come after the unowned copy above. From here on there is a room, and a view created
    // through it belongs to this client, which is what makes the next fighter the player's.
    ASSERT_TRUE(rooms.SetOfflineMode(true));
    ASSERT_TRUE(rooms.CreateRoom("1234", {}));
    CharacterControllerInMatch::CharacterDataInMatch record;
    record.ID = "Player_77";
    record.Name = "Seventy";
    // The same template as the unowned copy, but created through the room and with an encoded
    // record as its one piece of creation data.
    auto* mine = rooms.Instantiate("NetFighter", {0, 0, -14}, engine::math::Identity(), 0,
                                   {platform::rooms::Value(EncodePayload(record))})
                     ->GetComponent<CharacterControllerInMatch>();
    auto* characters = character::CharacterDataController::Instance();
    EXPECT_TRUE(mine->isMine);
    // The received record is written into the player's record and the fighter points there. The
    // address stays the same while the ID becomes Player_77, so whoever already holds that address
    // sees the new values.
    EXPECT_EQ(mine->data, &characters->currentCharacterDataInMatch);
    EXPECT_EQ(characters->currentCharacterDataInMatch.ID, "Player_77");

    // A networked bot: its brain decides, whoever owns the view.
    auto* netBot = rooms.Instantiate("NetBot", {0, 0, -14}, engine::math::Identity(), 0,
                                     {platform::rooms::Value(EncodePayload(record))})
                       ->GetComponent<CharacterControllerInMatch>();
    EXPECT_FALSE(netBot->isMine);
    EXPECT_TRUE(netBot->useAI);
    // An assertion, because the name is read through this pointer two lines further down.
    ASSERT_NE(netBot->data, nullptr);
    // A bot needs a record of its own: with the shared one, its creation data would overwrite the
    // player's.
    EXPECT_NE(netBot->data, &characters->currentCharacterDataInMatch);
    EXPECT_EQ(netBot->data->Name, "Seventy");

    // Creation data of another type is dropped, not read as a record.
    auto* bad = rooms.Instantiate("NetBot", {0, 0, -14}, engine::math::Identity(), 0,
                                  {platform::rooms::Value(EncodePayload(CharacterControllerInMatch::Status{}))})
                    ->GetComponent<CharacterControllerInMatch>();
    // The bot is still created, but without a record, just like the offline body before its
    // creator gives it one. Code that reads a fighter's data has to allow for null.
    EXPECT_EQ(bad->data, nullptr);
    EXPECT_TRUE(tw->GetLog().HasPart("creation data dropped"));
}

TEST_F(FighterInMatch, HeadNamesAreYellowForMeGreenForTeamMatesAndRedForEveryoneElse) {
    // Set before the bots are made, because their colours come from comparing their team with this
    // one: 2 against 2 is a mate, 7 against 2 an enemy. The own head was already built during
    // SetUp, so it is set again by hand.
    character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team = 2;
    own->SetHeadInfo();
    auto* mate = Bot(2, "Mate");
    auto* enemy = Bot(7, "Enemy");
    // Name and bar have separate colours because the own fighter mixes them: a yellow name over a
    // green bar. A null text means the name's wording is not checked.
    struct Case {
        CharacterControllerInMatch* f;
        engine::Color name, bar;
        const char* text;
    };
    const auto& c = GameContrants::Colors::Green;
    for (const Case& k : {Case{own, GameContrants::Colors::Yellow, c, nullptr}, Case{mate, c, c, "Mate"},
                          Case{enemy, GameContrants::Colors::Red, GameContrants::Colors::Red, "Enemy"}}) {
        ASSERT_TRUE(k.f->playerNameTxt);
        EXPECT_EQ(k.f->playerNameTxt->GetColor(), k.name);
        EXPECT_EQ(k.f->healthBar->GetColor(), k.bar);
        EXPECT_FLOAT_EQ(k.f->healthBar->FillAmount(), 1);
        if (k.text) {
            EXPECT_EQ(k.f->playerNameTxt->GetText(), k.text);
        }
    }
    // Each head element is on the match screen's gameplay layer and follows its fighter.
    Place(*enemy, {6, 0, -14});
    // The move alone is not what is compared: a frame runs first, so that the head elements can
    // take up their fighters' new places.
    tw.Step();
    EXPECT_NE(enemy->uiRoot->AnchoredPosition(), own->uiRoot->AnchoredPosition());
    // The own fighter and the two bots: a bot made by hand is entered in the match's list as well.
    EXPECT_EQ(Match()->Players().size(), 3u);
}

TEST_F(FighterInMatch, ANonLoopingStateCompletesOnceAfterItsLengthAndALoopingOneNever) {
    int done = 0;
    // Taken from the clip table, so the waits below keep fitting if the clip's length changes.
    const float attack = own->listAnimationClipInfo.at("Upper-Gun-Attack").Length;  // 0.3 s
    own->PlayAnimation("Upper-Gun-Attack", 1, false, true, 0, [&] { ++done; });
    EXPECT_EQ(own->currentAnimationName[1], "Upper-Gun-Attack");
    // Checked on both sides of the end: 0.2 s in, nothing has completed; at 0.4 s the 0.3 s clip
    // has.
    tw.StepSeconds(attack - 0.1f);
    EXPECT_EQ(done, 0);
    tw.StepSeconds(0.2f);
    EXPECT_EQ(done, 1);
    // Completion also clears the layer's current name, so an empty name means that nothing is
    // playing there.
    EXPECT_EQ(own->currentAnimationName[1], "");
    tw.StepSeconds(2);
    EXPECT_EQ(done, 1);

    // Two in quick succession: one completion, after the second one's length.
    int first = 0, second = 0;
    // The third argument asks for a cross-fade, which adds 0.1 s before the clip's length is
    // counted.
    own->PlayAnimation("Upper-Gun-GetHit", 1, true, true, 0, [&] { ++first; });
    tw.StepSeconds(0.2f);
    own->PlayAnimation("Upper-Gun-Attack", 1, true, true, 0, [&] { ++second; });
    // The second state is due 0.1 + 0.3 = 0.4 s after its start. This wait ends at 0.3 s and the
    // next one at 0.5 s.
    tw.StepSeconds(0.1f + attack - 0.1f);
    EXPECT_EQ(second, 0) << "the cross-fade's 0.1 s come first";
    tw.StepSeconds(0.2f);
    // The replaced state's callback is dropped, not called early. A caller that must undo
    // something cannot count on its callback if another state may take the layer first.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // A looping state and the empty one never complete.
    int never = 0;
    own->PlayAnimation("Upper-Gun-Idle", 1, false, true, 0, [&] { ++never; });
    tw.StepSeconds(3);
    // Takes over the layer from the idle state and shares its counter, so one check at the end
    // covers both.
    own->PlayAnimation(CharacterControllerInMatch::kNoAnimation, 1, false, true, 0, [&] { ++never; });
    tw.StepSeconds(3);
    EXPECT_EQ(never, 0);
}

TEST_F(FighterInMatch, RunningDuringAnUpperBodyStateLeavesItsCompletionPending) {
    Place(*own, {0, 0, -14});
    int done = 0;
    // Set before the run starts. Running plays on the base layer, and this flag is what lets the
    // attack keep the upper one.
    own->status.GunShooting = true;  // the shot's upper state stays while running
    own->PlayAnimation("Upper-Gun-Attack", 1, false, true, 0, [&] { ++done; });
    Sticks({1, 0, 0}, {0, 0, 0});
    // Twice the clip's 0.3 s, with the fighter running all the while. Exactly one completion shows
    // that the run neither cancelled it nor set it off again.
    tw.StepSeconds(0.6f);
    EXPECT_EQ(own->action, Actions::Run);
    EXPECT_EQ(done, 1);
}

// A name is put together from the layer (0 is Base, 1 is Upper), the weapon in use and the action.
// The melee weapon's ID counts only while the second weapon is the default one.
TEST_F(FighterInMatch, AnimationNamesFollowTheDefaultWeaponAndTheMeleeKind) {
    struct Case {
        GameContrants::WeaponTypes weapon;
        const char* melee;
        Actions action;
        int layer;
        const char* name;
    };
    using W = GameContrants::WeaponTypes;
    // The gun rows carry a melee ID on purpose: "Axe_01" with the gun still gives
    // "Upper-Gun-Attack". The row with "sword_02" shows that the case of the ID does not matter,
    // and layer 2 has no name at all.
    const Case cases[] = {{W::Gun, "Sword_01", Actions::Run, 0, "Base-Gun-Run"},
                          {W::Gun, "Axe_01", Actions::Attack, 1, "Upper-Gun-Attack"},
                          {W::SecondWeapon, "Sword_01", Actions::Run, 0, "Base-Sword-Run"},
                          {W::SecondWeapon, "sword_02", Actions::Idle, 1, "Upper-Sword-Idle"},
                          {W::SecondWeapon, "Axe_01", Actions::Dead, 0, "Base-Axe-Dead"},
                          {W::SecondWeapon, "Axe_01", Actions::Idle, 2, ""}};
    for (const Case& c : cases) {
        own->data->DefaultWeapon = c.weapon;
        own->data->EquippedSecondWeaponID = c.melee;
        EXPECT_EQ(own->GetAnimationName(c.action, c.layer), c.name);
        // The empty name stands for no animation and has no clip, so only real names are looked
        // up.
        if (*c.name) {
            EXPECT_TRUE(own->listAnimationClipInfo.count(c.name)) << c.name << " is in the clip table";
        }
    }
}

TEST_F(FighterInMatch, AnEmojiShownForZeroSecondsGoesAfterThreeAndANegativeTimeKeepsIt) {
    ASSERT_EQ(own->emojis.size(), 8u);
    engine::GameObject* cool = own->emojis.at("emoji_cool").Get();
    engine::GameObject* dead = own->emojis.at("emoji_dead").Get();
    EXPECT_FALSE(cool->ActiveSelf());
    own->AddEmoji("emoji_cool", 0);
    // Asks for the whole hierarchy, since the emoji's root is switched off when nothing is shown:
    // activating the emoji alone would leave it invisible.
    EXPECT_TRUE(cool->ActiveInHierarchy());
    // Zero means the standard three seconds: still there at 2.9 s, gone at 3.1 s, and its root
    // with it.
    tw.StepSeconds(2.9f);
    EXPECT_TRUE(cool->ActiveSelf());
    tw.StepSeconds(0.2f);
    EXPECT_FALSE(cool->ActiveSelf());
    EXPECT_FALSE(own->emojiRoot->ActiveSelf());

    own->AddEmoji("emoji_dead", -1);
    tw.StepSeconds(10);
    EXPECT_TRUE(dead->ActiveInHierarchy());
    own->AddEmoji("no_such_emoji", 0);  // a name from elsewhere changes nothing
    EXPECT_TRUE(dead->ActiveInHierarchy());
}

TEST_F(FighterInMatch, ABotCreatedBeforeTheCountdownEndsStandsIdle) {
    // SetUp waited until the own fighter stood on the map, so the status is put back to Ready
    // before the bot exists.
    MatchContext::SetStatus(MatchContext::Status::Ready);
    auto* bot = Bot(5, "Early");
    Place(*bot, {4, 0, -14});
    // Read back after placing, so the comparison holds even if the warp shifted the point a
    // little.
    const Vec3 at = bot->GetTransform().Position();
    bot->Move({1, 0, 0}, false);
    tw.Step(5);
    EXPECT_EQ(bot->GetTransform().Position(), at);
    // The bot has a record and therefore stands in Idle, unlike a body without one, which stays at
    // NoAction. The move order changes neither its place nor its action.
    EXPECT_EQ(bot->action, Actions::Idle);
}

}  // namespace
}  // namespace fightertest
