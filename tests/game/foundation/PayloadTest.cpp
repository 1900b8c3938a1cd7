/*
 * Checks the binary form of records: encoding, decoding, cloning, and the limits on what a decoder
 * accepts. Three local record types cover plain values, an enum, lists, a map, a shared pointer
 * and deep nesting, and each has a numeric tag that is written ahead of its body. Good bytes come
 * from the encoder; bad ones are cut from them, altered, or put together with Head and Cat. A
 * refusal shows as an empty result and an error text, which most of the tests compare word for
 * word.
 */
#include <gtest/gtest.h>

#include "game/foundation/Master.h"
#include "support/Harness.h"

using namespace game;

namespace {

struct Item {
    std::string ID = "Item_01";
    int Quantity = 0;
    // The byte form holds values by position and not by name, so the order of the fields here is
    // part of the format.
    VEX_RECORD(Item, VEX_FIELD(ID), VEX_FIELD(Quantity))
};

struct Fighter {
    enum class Team { None = 0, Red = 1, Blue = 2 };
    // Names the lowest and highest value a decoder accepts. The forged 5 further down lies beyond
    // Blue = 2.
    VEX_ENUM_RANGE(Team, None, Blue)

    std::string Name = "Player";
    int Level = 1;
    int64_t Score = 0;
    float Health = 100.5f;
    double Clock = 0.25;
    bool IsActive = true;
    Team team = Team::None;
    std::vector<int> Upgrades{0, 0, 0, 0};
    std::vector<Item> ItemsHaving;
    std::map<std::string, float> Bonus;
    // Null by default. When it is set, a decoded or cloned record gets a vector of its own.
    std::shared_ptr<std::vector<Item>> BuffItemsUsing;
    VEX_RECORD(Fighter, VEX_FIELD(Name), VEX_FIELD(Level), VEX_FIELD(Score), VEX_FIELD(Health), VEX_FIELD(Clock),
               VEX_FIELD(IsActive), VEX_FIELD(team), VEX_FIELD(Upgrades), VEX_FIELD(ItemsHaving), VEX_FIELD(Bonus),
               VEX_FIELD(BuffItemsUsing))
};

// Three lists inside each other, to run into the depth limit.
struct Nest {
    std::vector<std::vector<std::vector<int>>> deep;
    VEX_RECORD(Nest, VEX_FIELD(deep))
};

}  // namespace

// Test tags stay clear of the game's PayloadType numbers.
VEX_PAYLOAD(Fighter, 901);
// The hand-built bytes below repeat this number, so both must change together.
VEX_PAYLOAD(Item, 902);
VEX_PAYLOAD(Nest, 903);

namespace {

// Sets every field to something other than its default, so a field lost on the way shows up. The
// score does not fit 32 bits, 1e300 does not fit a float, and the name has a letter outside ASCII.
Fighter FullFighter() {
    Fighter f;
    f.Name = "Ästa";
    f.Level = 42;
    f.Score = -5000000000LL;
    f.Health = 0.1f;
    f.Clock = 1e300;
    f.IsActive = false;
    f.team = Fighter::Team::Blue;
    f.Upgrades = {1, 2, 3, 4};
    f.ItemsHaving = {Item{"Bomb", 2}, Item{"Shield", 1}};
    f.Bonus = {{"Damage", 2.5f}};
    f.BuffItemsUsing = std::make_shared<std::vector<Item>>(std::vector<Item>{Item{"Buff_01", 1}});
    return f;
}

// Builds bytes by hand: CBOR heads.
Bytes Head(uint8_t major, uint64_t v) {
    // The top three bits of a head hold the major type, the low five the value or a length code.
    // Values below 24 fit directly, code 24 announces one more byte and code 26 four, highest
    // first. Head(4, 2) is 82 and Head(0, 902) is 1A 00 00 03 86. Values above 32 bits would lose
    // their upper part.
    Bytes b;
    uint8_t m = uint8_t(major << 5);
    if (v < 24) b.push_back(uint8_t(m | v));
    else if (v <= 0xFF) b = {uint8_t(m | 24), uint8_t(v)};
    else {
        b = {uint8_t(m | 26)};
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    }
    return b;
}
// Joins the parts in order and adds no framing, so list heads must already count what follows
// them.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(Payload, EveryDeclaredTypeRoundTripsWithEveryField) {
    vtest::TestWorld tw;
    Fighter f = FullFighter();
    std::string error;
    auto back = Master::ByteArrayToObject<Fighter>(Master::ObjectToByteArray(f), &error);
    ASSERT_TRUE(back) << error;
    // Both sides are turned into JSON, so one comparison covers every declared field and the
    // record needs no equality operator.
    EXPECT_EQ(DumpJson(ToJson(*back)), DumpJson(ToJson(f)));
    EXPECT_EQ(back->Health, 0.1f);
    EXPECT_EQ(back->Clock, 1e300);
    ASSERT_TRUE(back->BuffItemsUsing);
    // Different pointers: the decoder built a new vector, whose contents the comparison above has
    // covered.
    EXPECT_NE(back->BuffItemsUsing, f.BuffItemsUsing);

    auto item = Master::ByteArrayToObject<Item>(Master::ObjectToByteArray(Item{"Gem", 3}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Quantity, 3);

    // A list may also stand at the top level; its elements here are one full and one default
    // record.
    std::vector<Fighter> list{FullFighter(), Fighter{}};
    auto listBack = Master::ByteArrayToObject<std::vector<Fighter>>(Master::ObjectToByteArray(list), &error);
    ASSERT_TRUE(listBack) << error;
    EXPECT_EQ(DumpJson(ToJson(*listBack)), DumpJson(ToJson(list)));

    // Nothing for nothing.
    EXPECT_TRUE(Master::ObjectToByteArray(static_cast<const Fighter*>(nullptr)).empty());
    EXPECT_FALSE(Master::ByteArrayToObject<Fighter>(Bytes{}));
}

TEST(Payload, EveryTruncationIsRefused) {
    Bytes bytes = EncodePayload(FullFighter());
    // Stops one short of the full size, so every proper prefix is tried, the empty one included.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Bytes cut(bytes.begin(), bytes.begin() + long(n));
        std::string error;
        EXPECT_FALSE(DecodePayload<Fighter>(cut, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Payload, ForgedPayloadsAreRefusedWithAReason) {
    Bytes good = EncodePayload(Item{"A", 1});
    Bytes itemBody(good.begin() + 1 + long(Head(0, 902).size()), good.end());
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // Well-formed bytes are a list of two, tag then body, and an Item's body is again a list of
    // two, text then integer. Head(3, n) announces n bytes of text. The integer 0x80000000 is
    // 2147483648, one more than an int can hold.
    const Case cases[] = {
        {"another type's tag", Cat({Head(4, 2), Head(0, 901), itemBody}), "payload type 901 where 902 was expected"},
        {"the list tag", Cat({Head(4, 2), Head(0, 902 | kListTagBit), itemBody}), nullptr},
        {"trailing bytes", Cat({good, Bytes{0x00}}), "bytes after the end of the payload"},
        {"a field too few", Cat({Head(4, 2), Head(0, 902), Head(4, 1), Head(3, 1), Bytes{'A'}}),
         "Item has 2 fields, the payload 1"},
        {"a text where a number stands", Cat({Head(4, 2), Head(0, 902), Head(4, 2), Head(3, 1), Bytes{'A'}, Head(3, 1), Bytes{'1'}}),
         "Quantity: expected an integer"},
        {"an integer out of range", Cat({Head(4, 2), Head(0, 902), Head(4, 2), Head(3, 1), Bytes{'A'}, Head(0, 0x80000000u)}),
         "Quantity: value out of range: 2147483648"},
        {"a huge text length", Cat({Head(4, 2), Head(0, 902), Head(4, 2), Head(3, 0x7FFFFFFF)}),
         "ID: text longer than the payload"},
        {"not UTF-8", Cat({Head(4, 2), Head(0, 902), Head(4, 2), Head(3, 1), Bytes{0xFF}, Head(0, 1)}),
         "ID: text is not UTF-8"},
        {"indefinite length", Cat({Head(4, 2), Head(0, 902), Bytes{0x9F}}), "indefinite or reserved length"},
        {"not a payload", Bytes{0x01}, "expected a list or a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodePayload<Item>(c.bytes, &error));
        // A null message means that only the refusal matters, not its wording.
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }

    // A fighter with an unknown team and one announcing 2^31 items.
    Bytes f = EncodePayload(Fighter{});
    std::string error;
    Bytes badEnum = f;
    // team is the seventh field; it is the only value 0 directly after the flag 0xF5.
    for (size_t i = 0; i + 1 < badEnum.size(); ++i)
        if (badEnum[i] == 0xF5 && badEnum[i + 1] == 0x00) badEnum[i + 1] = 0x05;
    EXPECT_FALSE(DecodePayload<Fighter>(badEnum, &error));
    EXPECT_EQ(error, "team: value out of range: 5");
    Bytes hugeList = Cat({Head(4, 2), Head(0, 902 | kListTagBit), Head(4, 0x7FFFFFFF)});
    EXPECT_FALSE(DecodePayload<std::vector<Item>>(hugeList, &error));
    // The announced length itself is refused; the message does not speak of a first element that
    // could not be read.
    EXPECT_EQ(error, "list longer than the payload");
}

TEST(Payload, LimitsHoldAgainstLargeOrDeepPayloads) {
    // Encoding 5000 items succeeds; the limit applies when they are decoded.
    std::vector<Item> many(5000);
    std::string error;
    EXPECT_FALSE(DecodePayload<std::vector<Item>>(EncodePayload(many), &error));
    EXPECT_EQ(error, "list too long: 5000");

    Nest n;
    n.deep = {{{1}}};
    EXPECT_TRUE(DecodePayload<Nest>(EncodePayload(n)));
    PayloadLimits shallow;
    // The same bytes pass under the default limits just above. With two levels allowed, the path
    // in the message names the element at which the limit was crossed.
    shallow.maxDepth = 2;
    EXPECT_FALSE(DecodePayload<Nest>(EncodePayload(n), &error, shallow));
    EXPECT_EQ(error, "deep[0]: nested too deeply");
}

TEST(Payload, CloneSharesNothingWithItsSource) {
    vtest::TestWorld tw;
    Fighter f = FullFighter();
    Fighter copy = Master::CloneObject(f);
    // The three changes touch a list, a record inside a list, and a vector behind a shared
    // pointer. A plain copy would share only the last, so that check is the one that tells a clone
    // from a copy.
    copy.Upgrades.push_back(9);
    copy.ItemsHaving[0].Quantity = 99;
    copy.BuffItemsUsing->push_back(Item{});
    EXPECT_EQ(f.Upgrades.size(), 4u);
    EXPECT_EQ(f.ItemsHaving[0].Quantity, 2);
    EXPECT_EQ(f.BuffItemsUsing->size(), 1u);
    EXPECT_EQ(copy.Name, "Ästa");

    // A shared pointer is cloned by cloning what it points to, and a null one stays null.
    auto shared = std::make_shared<Item>(Item{"X", 2});
    auto sharedCopy = Master::CloneObject(shared);
    EXPECT_NE(sharedCopy, shared);
    EXPECT_EQ(sharedCopy->ID, "X");
    EXPECT_FALSE(Master::CloneObject(std::shared_ptr<Item>()));
    // Copies are not bound by the peer limits.
    std::vector<Item> many(5000);
    EXPECT_EQ(Master::CloneObject(many).size(), 5000u);
}
