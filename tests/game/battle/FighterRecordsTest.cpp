// The fighter's records between clients: the status, the action and the full data travel as
// payloads of their own type; a receiver takes only the type it expects.
#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "game/foundation/Payload.h"

using namespace game;
using Fighter = CharacterControllerInMatch;

namespace fightertest {
namespace {

TEST(FighterRecords, StatusActionAndFullDataTravelWholeAndOnlyAsThemselves) {
    Fighter::Status status;
    status.HoldingItem = true;
    status.HoldingItemID = "Item_Bomb";
    status.UsingShield = true;
    Fighter::FullData full;
    full.Data.ID = "Player_9";
    // A fresh record already brings a statistics object of its own, so the kills can be written
    // without making one first.
    full.Data.Stats->Kills = 4;
    full.FighterStatus = status;
    full.Action = Fighter::Actions::Run;

    auto s = DecodePayload<Fighter::Status>(EncodePayload(status));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsActive) << "a fresh record is active";
    EXPECT_TRUE(s->HoldingItem);
    EXPECT_EQ(s->HoldingItemID, "Item_Bomb");
    EXPECT_TRUE(s->UsingShield);
    // A flag that was never set has to arrive as false: the record travels whole, not only the
    // fields that differ.
    EXPECT_FALSE(s->GunShooting);
    auto f = DecodePayload<Fighter::FullData>(EncodePayload(full));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Data.ID, "Player_9");
    // The statistics hang on a pointer inside the record, so this checks that their contents
    // travel and not just the record's plain fields.
    EXPECT_EQ(f->Data.Stats->Kills, 4);
    EXPECT_EQ(f->FighterStatus.HoldingItemID, "Item_Bomb");
    EXPECT_EQ(f->Action, Fighter::Actions::Run);
    EXPECT_EQ(DecodePayload<Fighter::Actions>(EncodePayload(Fighter::Actions::Dead)), Fighter::Actions::Dead);

    // Wrong types, cut bytes and values out of range are refused with a reason.
    std::string why;
    // Both payloads are well formed here. Only the type tag differs, and the reason given has to
    // say so.
    EXPECT_FALSE(DecodePayload<Fighter::FullData>(EncodePayload(status), &why));
    EXPECT_NE(why.find("payload type"), std::string::npos) << why;
    Bytes cut = EncodePayload(full);
    // The tag at the front is right this time, but half of the record is gone: the decoder must
    // refuse it instead of returning a partly filled one.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodePayload<Fighter::FullData>(cut, &why));
    Bytes badAction = EncodePayload(Fighter::Actions::Dead);
    // Only the last byte is changed, so the type still matches and the refusal has to come from
    // the range check on the value.
    badAction.back() = 9;  // the action's value, past Dead
    EXPECT_FALSE(DecodePayload<Fighter::Actions>(badAction, &why));
    // Sender and receiver agree on these numbers, so each record type must stay tied to its own
    // entry in PayloadType.
    EXPECT_EQ(record::PayloadTagOf<Fighter::Status>(), uint32_t(PayloadType::FighterStatus));
    EXPECT_EQ(record::PayloadTagOf<Fighter::FullData>(), uint32_t(PayloadType::FighterFullData));
}

TEST_F(FighterInMatch, AStateChangeOfTheWrongTypeLeavesTheFighterAsItWas) {
    auto* bot = Bot(3, "Copy");
    Fighter::FullData next;
    // ID and team stay what Bot gave it, so the name is the only part of the identity that
    // changes.
    next.Data.ID = "Bot_Copy";
    next.Data.Name = "Renamed";
    next.Data.Team = 3;
    next.FighterStatus.UsingMagnet = true;
    next.Action = Fighter::Actions::Run;
    // Takes effect within the call: name, status and action are checked without a frame in
    // between.
    bot->ChangeFullData(EncodePayload(next));
    EXPECT_EQ(bot->data->Name, "Renamed");
    EXPECT_TRUE(bot->status.UsingMagnet);
    EXPECT_EQ(bot->action, Fighter::Actions::Run);

    // Each call gets the other one's type. The full data even contains a status, but ChangeStatus
    // does not pick it out. The short byte string after them is no valid payload at all.
    bot->ChangeFullData(EncodePayload(Fighter::Status{}));
    bot->ChangeStatus(EncodePayload(next));
    bot->ChangeStatus(Bytes{0x82, 0x04});
    EXPECT_EQ(bot->data->Name, "Renamed");
    EXPECT_TRUE(bot->status.UsingMagnet);
    EXPECT_TRUE(tw->GetLog().HasPart("full data dropped"));
    EXPECT_TRUE(tw->GetLog().HasPart("status dropped"));

    Fighter::Status fresh;
    // A valid status replaces the old one as a whole, so a flag missing from the new one is
    // cleared. It also shows that the refused payloads did not block later changes.
    bot->ChangeStatus(EncodePayload(fresh));
    EXPECT_FALSE(bot->status.UsingMagnet);
}

}  // namespace
}  // namespace fightertest
