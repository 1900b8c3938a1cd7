// Player data limits, currencies, purchases, statistics and leaderboards.
#include "BackendTestSupport.h"

namespace backendtest {
namespace {

using BackendData = ServiceFixture;

// An update merges by key: keys it does not name stay as they were. The bad cases further down all
// run against the state built here, where Items holds "2" and Guns has been removed.
TEST_F(BackendData, PlayerDataWritesRemovalsAndUnknownKeys) {
    auto t = Player("p").sessionTicket;
    ASSERT_TRUE(svc->UpdateUserData(t, {{"Guns", "old"}, {"Items", "1"}, {"Character", "c"}}, {}));
    ASSERT_TRUE(svc->UpdateUserData(t, {{"Items", "2"}}, {}));
    // The empty second argument reads the signed-in player's own records, and an empty key list
    // asks for every key, hence three entries.
    auto all = svc->GetUserData(t, "", {}).Value();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at("Items").value, "2");
    // An exact comparison works because the service stamps records from the fixture's clock, which
    // nothing in this test advances.
    EXPECT_EQ(all.at("Items").lastUpdated, clock->Now());

    ASSERT_TRUE(svc->UpdateUserData(t, {}, {"Guns"}));
    // A key asked for by name must exist. An empty key list, by contrast, succeeds even for a
    // player with no records.
    EXPECT_EQ(svc->GetUserData(t, "", {"Guns"}).Err().code, ErrorCode::NotFound);
    // A removal of an unknown key refuses the whole update.
    auto r = svc->UpdateUserData(t, {{"Items", "3"}}, {"NeverWritten"});
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Err().code, ErrorCode::NotFound);
    // The "3" sent together with the bad removal was dropped, so removals and writes of one call
    // share one outcome.
    EXPECT_EQ(svc->GetUserData(t, "", {"Items"}).Value().at("Items").value, "2");

    struct Case {
        const char* name;
        TextMap data;
        std::vector<std::string> remove;
        ErrorCode code;
    };
    // An empty key is an invalid request when written, but when removed it is merely a key that
    // does not exist. Writing and removing the same key in one call is refused because the result
    // would depend on the order.
    const std::vector<Case> bad = {
        {"empty key written", {{"", "x"}}, {}, ErrorCode::InvalidRequest},
        {"empty key removed", {}, {""}, ErrorCode::NotFound},
        {"written and removed", {{"Items", "x"}}, {"Items"}, ErrorCode::InvalidRequest},
        {"overlong key", {{std::string(129, 'k'), "x"}}, {}, ErrorCode::InvalidRequest},
    };
    for (const auto& c : bad) EXPECT_EQ(svc->UpdateUserData(t, c.data, c.remove).Err().code, c.code) << c.name;
    EXPECT_EQ(svc->GetUserData(t, "", {""}).Err().code, ErrorCode::NotFound);
    // One missing name fails the whole read, although Items exists. Callers get no partial answer.
    EXPECT_EQ(svc->GetUserData(t, "", {"Items", "Nope"}).Err().code, ErrorCode::NotFound);
}

TEST_F(BackendData, AnOversizeValueIsRefusedAndNothingOfItsUpdateIsWritten) {
    auto t = Player("p").sessionTicket;
    const size_t limit = svc->Settings().maxValueBytes;
    // The limit is 307200 bytes for one value, not for the update as a whole.
    EXPECT_EQ(limit, 300u * 1024u);
    // "Small" would be accepted by itself, so the empty read below shows that the refusal of
    // "Huge" covers its neighbour too.
    auto r = svc->UpdateUserData(t, {{"Small", "ok"}, {"Huge", std::string(limit + 1, 'x')}}, {});
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Err().code, ErrorCode::ValueTooLarge);
    // The message names the offending key, so a caller that sent several values can tell which one
    // was too long.
    EXPECT_NE(r.Err().message.find("Huge"), std::string::npos);
    EXPECT_TRUE(svc->GetUserData(t, "", {}).Value().empty());
    // The limit is inclusive: 307200 bytes pass and 307201 do not.
    EXPECT_TRUE(svc->UpdateUserData(t, {{"Exact", std::string(limit, 'x')}}, {}));
    // Publisher data and title data are held to the same limit, so a change to the check has to
    // reach all three write paths.
    EXPECT_EQ(svc->UpdateUserPublisherData(t, {{"Huge", std::string(limit + 1, 'x')}}).Err().code,
              ErrorCode::ValueTooLarge);
    EXPECT_EQ(svc->PublishTitleData("Huge", std::string(limit + 1, 'x')).Err().code, ErrorCode::ValueTooLarge);
}

TEST_F(BackendData, ValuesAreStoredAsGivenEvenWhenTheyLookLikeSql) {
    auto t = Player("p").sessionTicket;
    // Pasted into the text of a statement, this key would close the literal and start a second
    // command. It has to come back as a plain key.
    const std::string key = "k'); DROP TABLE player_data; --";
    // The explicit length of 25 keeps the null byte and the ten characters after it. Built from
    // the literal alone, the string would end after 14 bytes and the binary part would go
    // untested.
    const std::string value = std::string("it's \"quoted\"\n\0and binary", 25);
    ASSERT_TRUE(svc->UpdateUserData(t, {{key, value}}, {}));
    EXPECT_EQ(svc->GetUserData(t, "", {key}).Value().at(key).value, value);
}

TEST_F(BackendData, CurrenciesAddAndSubtractWithoutGoingBelowZero) {
    auto t = Player("p").sessionTicket;
    auto inv = svc->GetUserInventory(t).Value();
    // A new player has an entry of 0 for each currency rather than an empty map. Other tests
    // depend on this when they call at() on the balances.
    EXPECT_EQ(inv.virtualCurrency, (std::map<std::string, int>{{"GE", 0}, {"GO", 0}}));

    auto added = svc->AddUserVirtualCurrency(t, "GE", 50).Value();
    EXPECT_EQ(added.balance, 50);
    EXPECT_EQ(added.balanceChange, 50);
    EXPECT_EQ(svc->SubtractUserVirtualCurrency(t, "GE", 20).Value().balance, 30);
    // The balance is 30, so 31 is short by one. The subtraction of 30 that follows shows that the
    // refusal took nothing and that reaching exactly 0 is allowed.
    auto short_ = svc->SubtractUserVirtualCurrency(t, "GE", 31);
    ASSERT_FALSE(short_.Ok());
    EXPECT_EQ(short_.Err().code, ErrorCode::InsufficientFunds);
    EXPECT_EQ(svc->SubtractUserVirtualCurrency(t, "GE", 30).Value().balance, 0);

    EXPECT_EQ(svc->AddUserVirtualCurrency(t, "XX", 1).Err().code, ErrorCode::NotFound);
    // The amount must not be negative in either direction, otherwise an addition could be used to
    // debit and a subtraction to credit.
    EXPECT_EQ(svc->AddUserVirtualCurrency(t, "GO", -5).Err().code, ErrorCode::InvalidRequest);
    EXPECT_EQ(svc->SubtractUserVirtualCurrency(t, "GO", -5).Err().code, ErrorCode::InvalidRequest);
    // GO is still 0 after the refused calls, so the largest int fits exactly. One more is refused
    // instead of wrapping round or being cut to the maximum.
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GO", INT_MAX));
    EXPECT_EQ(svc->AddUserVirtualCurrency(t, "GO", 1).Err().code, ErrorCode::InvalidRequest);
    EXPECT_EQ(svc->GetUserInventory(t).Value().virtualCurrency.at("GO"), INT_MAX);
}

TEST_F(BackendData, RecordsAndBalanceChangesLandTogetherOrNotAtAll) {
    auto t = Player("p").sessionTicket;
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GE", 30));
    ASSERT_TRUE(svc->UpdateUserData(t, {{"Items", "old"}}, {}));

    // Changes apply in list order and a currency may occur twice: GE goes 30, 20, 23 and GO goes
    // 0, 5. The answer holds one entry per change in the same order, each with the balance right
    // after that change.
    auto done = svc->UpdateUserDataAndCurrency(t, {{"Items", "new"}, {"Quests", "q"}}, {{"GE", -10}, {"GO", 5}, {"GE", 3}});
    ASSERT_TRUE(done) << done.Err().Report();
    ASSERT_EQ(done.Value().size(), 3u);
    EXPECT_EQ(done.Value()[0].balance, 20);
    EXPECT_EQ(done.Value()[0].balanceChange, -10);
    EXPECT_EQ(done.Value()[1].balance, 5);
    EXPECT_EQ(done.Value()[2].balance, 23);
    EXPECT_EQ(svc->GetUserData(t, "", {"Items"}).Value().at("Items").value, "new");

    struct Case {
        const char* name;
        std::vector<CurrencyChange> changes;
        TextMap data;
        ErrorCode code;
    };
    // Each row starts from GE 23 and GO 5, because no earlier row may land. In the first three
    // rows the first change would succeed alone: GE 23 - 24 falls below zero, XX does not exist,
    // and GO 5 + INT_MAX overflows. INT_MIN has no positive counterpart in an int, so it cannot be
    // turned into an amount to subtract.
    const std::vector<Case> refused = {
        {"short of gems", {{"GO", 1}, {"GE", -24}}, {{"Items", "bought"}}, ErrorCode::InsufficientFunds},
        {"unknown currency", {{"GE", -1}, {"XX", 1}}, {{"Items", "bought"}}, ErrorCode::NotFound},
        {"overflow", {{"GE", -1}, {"GO", INT_MAX}}, {{"Items", "bought"}}, ErrorCode::InvalidRequest},
        {"no such amount", {{"GE", INT_MIN}}, {{"Items", "bought"}}, ErrorCode::InvalidRequest},
        {"empty key", {{"GE", -1}}, {{"", "bought"}}, ErrorCode::InvalidRequest},
    };
    for (const Case& c : refused) {
        auto r = svc->UpdateUserDataAndCurrency(t, c.data, c.changes);
        ASSERT_FALSE(r.Ok()) << c.name;
        EXPECT_EQ(r.Err().code, c.code) << c.name;
        // Both balances and the record are read again after each row, so a half-applied write is
        // reported under the name of the case that caused it.
        auto inv = svc->GetUserInventory(t).Value();
        EXPECT_EQ(inv.virtualCurrency, (std::map<std::string, int>{{"GE", 23}, {"GO", 5}})) << c.name;
        EXPECT_EQ(svc->GetUserData(t, "", {"Items"}).Value().at("Items").value, "new") << c.name;
    }
}

// A client that lost the answer sends the same request again: it lands once.
TEST_F(BackendData, ACombinedWriteSentAgainWithItsRequestIdLandsOnce) {
    auto t = Player("p").sessionTicket;
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GE", 100));
    auto gems = [&] { return svc->GetUserInventory(t).Value().virtualCurrency.at("GE"); };
    auto first = svc->UpdateUserDataAndCurrency(t, {{"Items", "1"}}, {{"GE", -10}}, "req-1");
    ASSERT_TRUE(first) << first.Err().Report();
    // This write sits between the two sends so that a repeated write of "1" would show. Without
    // it, Items would read "1" whether or not the resend was applied.
    ASSERT_TRUE(svc->UpdateUserData(t, {{"Items", "later"}}, {}));
    auto again = svc->UpdateUserDataAndCurrency(t, {{"Items", "1"}}, {{"GE", -10}}, "req-1");
    ASSERT_TRUE(again) << again.Err().Report();
    // A second debit would have answered 80.
    EXPECT_EQ(again.Value()[0].balance, 90) << "the first answer";
    EXPECT_EQ(gems(), 90);
    EXPECT_EQ(svc->GetUserData(t, "", {"Items"}).Value().at("Items").value, "later") << "nothing written again";

    // A refused request is not remembered: once it can land, its resend does.
    auto short_ = svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -500}}, "req-2");
    EXPECT_EQ(short_.Err().code, ErrorCode::InsufficientFunds);
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GE", 500));
    // The top-up brings GE to 590 and this debit returns it to 90. Had the refusal been remembered
    // under "req-2", the balance would have stayed at 590.
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -500}}, "req-2"));
    EXPECT_EQ(gems(), 90);

    // Another player's ids are its own; no id means no memory.
    auto u = Player("q").sessionTicket;
    ASSERT_TRUE(svc->AddUserVirtualCurrency(u, "GE", 100));
    // The first player has already used "req-1", yet it counts as new here. With the two sends
    // that carry no id, three debits land: 100 - 30 = 70.
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(u, {}, {{"GE", -10}}, "req-1"));
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(u, {}, {{"GE", -10}}));
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(u, {}, {{"GE", -10}}));
    EXPECT_EQ(svc->GetUserInventory(u).Value().virtualCurrency.at("GE"), 70);

    // The memory per player is bounded: the oldest id is forgotten after 16 newer ones.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -1}}, "n" + std::to_string(i)));
    // Sixteen new ids took one each, 90 - 16 = 74, and pushed "req-1" and "req-2" out of this
    // player's memory.
    EXPECT_EQ(gems(), 74);
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -1}}, "n15"));
    EXPECT_EQ(gems(), 74) << "a recent id is still known";
    // With its id forgotten, the request is treated as a new one and debits again. Resends are
    // therefore recognised only while fewer than 16 newer ids have landed.
    ASSERT_TRUE(svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -1}}, "req-1"));
    EXPECT_EQ(gems(), 73) << "the oldest id was forgotten";

    // A malformed id is refused before anything is debited, not ignored. Ignoring it would let the
    // write land without protection against a resend. The cases are 65 characters, a space, a
    // newline, and quote and punctuation characters.
    for (const std::string& bad : {std::string(65, 'a'), std::string("a b"), std::string("x\n"), std::string("'; --")})
        EXPECT_EQ(svc->UpdateUserDataAndCurrency(t, {}, {{"GE", -1}}, bad).Err().code, ErrorCode::InvalidRequest) << bad;
    EXPECT_EQ(gems(), 73);
}

TEST_F(BackendData, APurchaseDebitsAndGrantsTogetherOrNotAtAll) {
    // Prices are listed per currency and a buyer pays one of them. The rifle below costs 300 GO or
    // 20 GE, and it is later bought with GO by a player who holds no GE.
    ASSERT_TRUE(svc->SetCatalogItems("Currency", {{"pack_10", "Ten", {{"GE", 0}}}}));
    ASSERT_TRUE(svc->SetCatalogItems("GUNS", {{"Gun_02", "Rifle", {{"GO", 300}, {"GE", 20}}}}));
    auto t = Player("p").sessionTicket;
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GO", 299));

    // With 299 GO the player is one short, the closest failing balance. The inventory read
    // afterwards covers both halves: no debit and no item.
    auto short_ = svc->PurchaseItem(t, "GUNS", "Gun_02", 300, "GO");
    ASSERT_FALSE(short_.Ok());
    EXPECT_EQ(short_.Err().code, ErrorCode::InsufficientFunds);
    auto inv = svc->GetUserInventory(t).Value();
    EXPECT_EQ(inv.virtualCurrency.at("GO"), 299);
    EXPECT_TRUE(inv.items.empty());

    struct Case {
        const char* name;
        std::string catalog, item;
        int price;
        std::string currency;
        ErrorCode code;
    };
    // The caller states the price it expects and it must equal the catalogue's, so a request
    // cannot set its own price of 1. A currency the item has no price in is a wrong price too,
    // even at 0. The unknown item and catalogue answer NotFound although 299 GO would not cover
    // 300, so lookup comes before the balance check.
    const std::vector<Case> refused = {
        {"unknown item", "GUNS", "Gun_99", 300, "GO", ErrorCode::NotFound},
        {"unknown catalogue", "HATS", "Gun_02", 300, "GO", ErrorCode::NotFound},
        {"wrong price", "GUNS", "Gun_02", 1, "GO", ErrorCode::WrongPrice},
        {"currency it is not sold for", "Currency", "pack_10", 0, "GO", ErrorCode::WrongPrice},
        {"unknown currency", "GUNS", "Gun_02", 300, "XX", ErrorCode::NotFound},
    };
    for (const auto& c : refused)
        EXPECT_EQ(svc->PurchaseItem(t, c.catalog, c.item, c.price, c.currency).Err().code, c.code) << c.name;

    // One more GO gives exactly 300, which suffices only if none of the refused purchases took
    // anything.
    ASSERT_TRUE(svc->AddUserVirtualCurrency(t, "GO", 1));
    auto bought = svc->PurchaseItem(t, "GUNS", "Gun_02", 300, "GO");
    ASSERT_TRUE(bought.Ok()) << bought.Err().Report();
    ASSERT_EQ(bought.Value().items.size(), 1u);
    EXPECT_EQ(bought.Value().items[0].itemId, "Gun_02");
    // A store purchase is recorded for 0 gems from "Currency", the primary catalogue.
    ASSERT_TRUE(svc->PurchaseItem(t, "", "pack_10", 0, "GE"));
    inv = svc->GetUserInventory(t).Value();
    EXPECT_EQ(inv.virtualCurrency.at("GO"), 0);
    ASSERT_EQ(inv.items.size(), 2u);
    // The purchase was made with an empty catalogue name, but the record holds the resolved one,
    // so it stays meaningful by itself. The items come back in the order they were bought.
    EXPECT_EQ(inv.items[1].catalogVersion, "Currency");
    // Each purchase gets its own instance id, which tells apart items that a player holds more
    // than once.
    EXPECT_NE(inv.items[0].itemInstanceId, inv.items[1].itemInstanceId);
    EXPECT_EQ(svc->GetCatalogItems(t, "GUNS").Value()[0].virtualCurrencyPrices.at("GE"), 20);
}

// Adds helpers that translate board entries into indexes of the players vector, so expectations
// can be written as small numbers instead of generated ids.
class BackendBoards : public ServiceFixture {
protected:
    // Kept in sign-in order; a player's index here is how the tests refer to it.
    std::vector<SignInResult> players;
    // Signs in one new player per value and sends the values one after another, so earlier
    // arguments reach a tied value first. An ASSERT that fails here leaves only this helper, not
    // the calling test.
    void Scores(std::initializer_list<int> values) {
        for (int v : values) {
            players.push_back(Player("p" + std::to_string(players.size())));
            ASSERT_TRUE(svc->UpdatePlayerStatistics(players.back().sessionTicket, {{"TotalKills", v}}));
        }
    }
    // An id that is not in players maps to players.size(), an index no expectation uses, so a
    // stranger on the board shows up as a mismatch.
    std::vector<std::pair<int, int>> Board(const std::vector<LeaderboardEntry>& entries) {
        std::vector<std::pair<int, int>> out;  // (player index, value)
        for (const auto& e : entries) {
            auto it = std::find_if(players.begin(), players.end(),
                                   [&](const SignInResult& p) { return p.playFabId == e.playFabId; });
            out.emplace_back(int(it - players.begin()), e.statValue);
        }
        return out;
    }
    static std::vector<int> Positions(const std::vector<LeaderboardEntry>& entries) {
        std::vector<int> out;
        for (const auto& e : entries) out.push_back(e.position);
        return out;
    }
};

TEST_F(BackendBoards, HighestFirstAndTiesToWhoReachedTheValueFirst) {
    // Sorted by value this gives players 1 and 3 with 30, player 2 with 20, then 0 and 4 with 10.
    // Tied players still get distinct positions, 0 to 4, so paging has no gaps or repeats.
    Scores({10, 30, 20, 30, 10});
    const auto& t = players[0].sessionTicket;
    auto page = svc->GetLeaderboard(t, "TotalKills", 0, 50).Value();
    EXPECT_EQ(Board(page), (std::vector<std::pair<int, int>>{{1, 30}, {3, 30}, {2, 20}, {0, 10}, {4, 10}}));
    EXPECT_EQ(Positions(page), (std::vector<int>{0, 1, 2, 3, 4}));

    // Sending the same value again keeps one's turn; reaching it anew takes a new one.
    ASSERT_TRUE(svc->UpdatePlayerStatistics(players[1].sessionTicket, {{"TotalKills", 30}}));
    EXPECT_EQ(Board(svc->GetLeaderboard(t, "TotalKills", 0, 2).Value())[0].first, 1);
    // Going up to 31 and back to 30 counts as reaching 30 anew, so player 1 now stands behind
    // player 3, who has held it all along.
    ASSERT_TRUE(svc->UpdatePlayerStatistics(players[1].sessionTicket, {{"TotalKills", 31}}));
    ASSERT_TRUE(svc->UpdatePlayerStatistics(players[1].sessionTicket, {{"TotalKills", 30}}));
    EXPECT_EQ(Board(svc->GetLeaderboard(t, "TotalKills", 0, 2).Value()),
              (std::vector<std::pair<int, int>>{{3, 30}, {1, 30}}));

    // Pages.
    EXPECT_EQ(Positions(svc->GetLeaderboard(t, "TotalKills", 3, 50).Value()), (std::vector<int>{3, 4}));
    // Starting past the last of the five entries is an empty page, not an error, so a caller can
    // page until nothing comes back.
    EXPECT_TRUE(svc->GetLeaderboard(t, "TotalKills", 5, 50).Value().empty());
    // TotalScores is a known statistic that nobody has sent, which gives an empty board. An
    // unknown name is refused instead.
    EXPECT_TRUE(svc->GetLeaderboard(t, "TotalScores", 0, 50).Value().empty());
    EXPECT_EQ(svc->GetLeaderboard(t, "Nope", 0, 50).Err().code, ErrorCode::NotFound);
    EXPECT_EQ(svc->GetLeaderboard(t, "TotalKills", -1, 50).Err().code, ErrorCode::InvalidRequest);
    // Result counts of 0 and 101 are refused rather than adjusted, so callers have to keep within
    // the allowed range.
    EXPECT_EQ(svc->GetLeaderboard(t, "TotalKills", 0, 0).Err().code, ErrorCode::InvalidRequest);
    EXPECT_EQ(svc->GetLeaderboard(t, "TotalKills", 0, 101).Err().code, ErrorCode::InvalidRequest);
}

TEST_F(BackendBoards, AroundThePlayerAtTheTopTheBottomAndOffTheBoard) {
    // The scores fall, so each player's index equals its board position and the windows below can
    // be read directly.
    Scores({50, 40, 30, 20, 10});
    struct Case {
        int player, maxResults;
        std::vector<int> positions;
    };
    // The window is centred on the player and shifted inward at the ends to stay full: player 4
    // with 3 results gets 2, 3, 4 rather than a short list. Asking for 10 on a board of five gives
    // all five.
    const std::vector<Case> cases = {
        {0, 1, {0}},          {4, 1, {4}},          {2, 1, {2}},
        {0, 3, {0, 1, 2}},    {4, 3, {2, 3, 4}},    {2, 3, {1, 2, 3}},
        {1, 5, {0, 1, 2, 3, 4}}, {3, 10, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        auto r = svc->GetLeaderboardAroundPlayer(players[size_t(c.player)].sessionTicket, "TotalKills", c.maxResults);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(Positions(r.Value()), c.positions) << "player " << c.player << " max " << c.maxResults;
        int mine = c.player;
        EXPECT_TRUE(std::any_of(r.Value().begin(), r.Value().end(),
                                [&](const LeaderboardEntry& e) { return e.playFabId == players[size_t(mine)].playFabId; }));
    }
    // A player who never sent a value stands after everyone with 0.
    auto newcomer = Player("newcomer");
    auto r = svc->GetLeaderboardAroundPlayer(newcomer.sessionTicket, "TotalKills", 1).Value();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].playFabId, newcomer.playFabId);
    // Five players occupy positions 0 to 4, so the newcomer's position equals the size of the
    // board.
    EXPECT_EQ(r[0].position, 5);
    EXPECT_EQ(r[0].statValue, 0);
    // The newcomer's row counts as the last one for the window, which therefore shifts up to
    // positions 3, 4 and 5.
    EXPECT_EQ(Positions(svc->GetLeaderboardAroundPlayer(newcomer.sessionTicket, "TotalKills", 3).Value()),
              (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(svc->GetLeaderboard(newcomer.sessionTicket, "TotalKills", 0, 50).Value().size(), 5u)
        << "the newcomer is not on the board itself";
    // With no entries on the board, the answer still holds the caller's own row, at position 0.
    auto alone = svc->GetLeaderboardAroundPlayer(newcomer.sessionTicket, "TotalScores", 5).Value();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].position, 0);
}

TEST_F(BackendBoards, StatisticsKeepTheLastValueAndUnknownOnesAreRefused) {
    auto p = Player("p");
    ASSERT_TRUE(svc->UpdatePlayerStatistics(p.sessionTicket, {{"TotalKills", 10}, {"TotalDead", 3}}));
    // The lower value replaces the 10, so a statistic is neither a maximum nor a sum. TotalDead is
    // not named and keeps its 3.
    ASSERT_TRUE(svc->UpdatePlayerStatistics(p.sessionTicket, {{"TotalKills", 4}}));
    // TotalWins is valid, but the unknown name beside it refuses the whole update. That is why
    // only two statistics are found below.
    auto r = svc->UpdatePlayerStatistics(p.sessionTicket, {{"TotalWins", 1}, {"Bogus", 1}});
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Err().code, ErrorCode::NotFound);
    auto stats = svc->GetPlayerStatistics(p.sessionTicket).Value();
    ASSERT_EQ(stats.size(), 2u);
    // The checks go by index, so they also fix the order of the answer, which is not alphabetical.
    EXPECT_EQ(stats[0].statisticName, "TotalKills");
    EXPECT_EQ(stats[0].value, 4);
    EXPECT_EQ(stats[1].statisticName, "TotalDead");
    // An update with no statistics succeeds and changes nothing.
    EXPECT_TRUE(svc->UpdatePlayerStatistics(p.sessionTicket, {}).Ok());
    ASSERT_TRUE(svc->UpdateUserTitleDisplayName(p.sessionTicket, "Top"));
    // The name was set after the score was sent, so the board must show the player's current name
    // and not one saved with the score.
    EXPECT_EQ(svc->GetLeaderboard(p.sessionTicket, "TotalKills", 0, 1).Value()[0].displayName, "Top");
}

}  // namespace
}  // namespace backendtest
