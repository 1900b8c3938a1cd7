// The database file: survives restarts, refuses corrupt, locked and newer files with a clear
// error, and publishes the content folder's title data by the documented rule.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "BackendTestSupport.h"
#include "platform/backend/BackendPaths.h"

namespace backendtest {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces any earlier content. Binary mode writes the bytes
// unchanged, which the damaged database files need, and the temporary stream is closed on return.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

using BackendStorage = ServiceFixture;

// Writes one thing of each kind, restarts, and reads everything back. From then on the answers can
// only come from the file.
TEST_F(BackendStorage, EverythingSurvivesARestartOnTheSameFile) {
    svc->SetCatalogItems("Currency", {{"gem_pack_1", "Gems", {{"GE", 5}}}});
    auto a = Player("device-a");
    ASSERT_TRUE(svc->UpdateUserData(a.sessionTicket, {{"Items", R"({"n":1})"}}, {}));
    ASSERT_TRUE(svc->AddUserVirtualCurrency(a.sessionTicket, "GE", 40));
    ASSERT_TRUE(svc->PurchaseItem(a.sessionTicket, "Currency", "gem_pack_1", 5, "GE"));
    ASSERT_TRUE(svc->UpdatePlayerStatistics(a.sessionTicket, {{"TotalKills", 12}}));
    ASSERT_TRUE(svc->UpdateUserTitleDisplayName(a.sessionTicket, "Ace"));
    ASSERT_TRUE(svc->UpdateUserPublisherData(a.sessionTicket, {{"Level", "7"}}));

    Reopen();
    ASSERT_TRUE(svc);
    // The old session is gone with the process; the account is not.
    EXPECT_EQ(svc->GetUserData(a.sessionTicket, "", {}).Err().code, ErrorCode::NotSignedIn);
    auto again = Player("device-a");
    // The custom id resolves to the same account; a new account would have another id and
    // newlyCreated set.
    EXPECT_EQ(again.playFabId, a.playFabId);
    EXPECT_FALSE(again.newlyCreated);
    const auto& t = again.sessionTicket;
    EXPECT_EQ(svc->GetUserData(t, "", {"Items"}).Value().at("Items").value, R"({"n":1})");
    auto inv = svc->GetUserInventory(t).Value();
    // 40 credited less the price of 5, so both the credit and the purchase debit were stored.
    EXPECT_EQ(inv.virtualCurrency.at("GE"), 35);
    ASSERT_EQ(inv.items.size(), 1u);
    EXPECT_EQ(inv.items[0].itemId, "gem_pack_1");
    auto board = svc->GetLeaderboard(t, "TotalKills", 0, 10).Value();
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].statValue, 12);
    EXPECT_EQ(svc->GetPlayerProfile(t, "").Value().displayName, "Ace");
    EXPECT_EQ(svc->GetUserPublisherData(t, "").Value().at("Level"), "7");
    // SQLite normally deletes this side file when the last connection closes, so the check has to
    // run while the service is open.
    EXPECT_TRUE(fs::exists(DbPath() + "-wal")) << "the database runs in write-ahead logging";
}

TEST_F(BackendStorage, StoredSessionsSurviveARestartAndStillExpire) {
    // Builds the same settings for each reopening: sessions are stored, end after 10 minutes
    // without use, and end in any case after 60 minutes. Later steps count in minutes against
    // these two limits.
    auto settings = [&] {
        BackendSettings s = Settings();
        s.storeSessions = true;
        s.sessionIdleTimeoutSeconds = 600;
        s.sessionMaxAgeSeconds = 3600;
        return s;
    };
    svc.reset();
    svc = OpenOrDie(settings());
    auto a = Player("device-a");
    auto idle = Player("device-idle");
    const std::string challenge = "challenge";
    ASSERT_TRUE(svc->UpdateUserData(a.sessionTicket, {{"Items", "1"}}, {}));
    // A restart (a kill or a new version) keeps both players signed in, on the backend and in rooms.
    svc.reset();
    svc = OpenOrDie(settings());
    EXPECT_EQ(svc->GetUserData(a.sessionTicket, "", {"Items"}).Value().at("Items").value, "1");
    // The rooms side presents a key and a proof computed from the ticket, not the ticket itself.
    // The restarted service must still be able to check that proof.
    EXPECT_EQ(svc->RoomsIdentity(RoomsSessionKey(idle.sessionTicket), challenge, RoomsProof(idle.sessionTicket, challenge)),
              idle.playFabId);
    EXPECT_EQ(svc->PlayerOfSession(a.sessionTicket), a.playFabId);
    // The key is right but the proof is not, which gives an empty id. Knowing a session's key is
    // not enough to be taken for its player.
    EXPECT_TRUE(svc->RoomsIdentity(RoomsSessionKey(a.sessionTicket), challenge, "forged").empty());
    EXPECT_EQ(svc->GetUserData("0123", "", {}).Err().code, ErrorCode::NotSignedIn);
    // Uses are written back, so a session in use outlives its idle time across restarts...
    for (int minute = 0; minute < 20; ++minute) {
        // Twenty uses one minute apart span 20 minutes, twice the idle limit, so the session lives
        // only because each use renews it.
        clock->ms += 60'000;
        ASSERT_TRUE(svc->GetTime(a.sessionTicket)) << "minute " << minute;
    }
    // If the last uses were kept in memory alone, the reopened service would see a session idle
    // for 20 minutes and refuse it.
    svc.reset();
    svc = OpenOrDie(settings());
    EXPECT_TRUE(svc->GetTime(a.sessionTicket));
    // ...while one unused past it is refused, as is one past its maximum age.
    EXPECT_EQ(svc->GetTime(idle.sessionTicket).Err().code, ErrorCode::NotSignedIn);
    // The rooms path must apply the same expiry as the ticket path. This proof was accepted before
    // the clock moved.
    EXPECT_TRUE(svc->RoomsIdentity(RoomsSessionKey(idle.sessionTicket), challenge, RoomsProof(idle.sessionTicket, challenge)).empty());
    // These 45 minutes and the earlier 20 put the session at 65, past the maximum of 60. It is
    // used every minute, so idleness cannot be what ends it. The results inside the loop are
    // ignored because the refusals begin part of the way through.
    for (int minute = 0; minute < 45; ++minute) {
        clock->ms += 60'000;
        svc->GetTime(a.sessionTicket);
    }
    EXPECT_EQ(svc->GetTime(a.sessionTicket).Err().code, ErrorCode::NotSignedIn);
    // The store keeps hashes only, never a ticket, and drops ended sessions.
    svc.reset();
    sqlite3* db = nullptr;
    // Reads the table directly, since what is stored cannot be seen through the service. The
    // service was closed first, so everything it had to write is in the file.
    ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ticket_hash, rooms_key FROM sessions", -1, &st, nullptr), SQLITE_OK);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < 2; ++c) {
            std::string v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            EXPECT_EQ(v.find(a.sessionTicket), std::string::npos);
            EXPECT_EQ(v.find(idle.sessionTicket), std::string::npos);
        }
    }
    // The statement must be finalized before the close, because sqlite3_close refuses a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // One session ended by idleness and the other by age, so neither may have a row left.
    EXPECT_EQ(rows, 0);
}

// The turn that decides ties has to be stored and must go on after a restart. If the count began
// again, the third player could be placed ahead of the two who reached 5 earlier.
TEST_F(BackendStorage, TieOrderSurvivesARestart) {
    auto first = Player("first");
    auto second = Player("second");
    ASSERT_TRUE(svc->UpdatePlayerStatistics(first.sessionTicket, {{"TotalKills", 5}}));
    ASSERT_TRUE(svc->UpdatePlayerStatistics(second.sessionTicket, {{"TotalKills", 5}}));
    Reopen();
    auto third = Player("third");
    ASSERT_TRUE(svc->UpdatePlayerStatistics(third.sessionTicket, {{"TotalKills", 5}}));
    auto board = svc->GetLeaderboard(third.sessionTicket, "TotalKills", 0, 10).Value();
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].playFabId, first.playFabId);
    EXPECT_EQ(board[1].playFabId, second.playFabId);
    EXPECT_EQ(board[2].playFabId, third.playFabId);
}

TEST_F(BackendStorage, BadFilesGiveAClearErrorAtStart) {
    svc.reset();
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    // A block of zero bytes that begins with SQLite's 16-byte signature. The signature ends in a
    // null byte, so the explicit length is needed to copy all of it.
    std::string header(4096, '\0');
    header.replace(0, 16, std::string("SQLite format 3\0", 16));
    // The first file lacks the signature altogether. The second has it but ends after 150 bytes,
    // so it looks like a database at first and cannot be used as one. Both must be reported as
    // corrupt.
    std::vector<Case> cases = {
        {"garbage", std::string(8192, 'x'), "corrupt"},
        {"truncated header", header.substr(0, 100) + std::string(50, '\x7f'), "corrupt"},
    };
    for (const auto& c : cases) {
        std::string path = dir.File(std::string(c.name) + ".sqlite");
        WriteFile(path, c.content);
        // Open is called directly because a failure is the expected result here and the error
        // itself is examined.
        auto r = BackendService::Open(SettingsFor(path));
        ASSERT_FALSE(r.Ok()) << c.name;
        EXPECT_EQ(r.Err().code, ErrorCode::DatabaseError) << c.name;
        EXPECT_NE(r.Err().message.find(c.expected), std::string::npos) << c.name << ": " << r.Err().message;
        EXPECT_NE(r.Err().message.find(path), std::string::npos) << "the error names the file";
    }
    // SQLite takes an empty name as a request for a temporary database, which would lose all data
    // on exit, so the service has to refuse it.
    EXPECT_FALSE(BackendService::Open(SettingsFor("")).Ok());
}

TEST_F(BackendStorage, ASecondServiceOnTheSameFileIsRefusedAsLocked) {
    // The fixture's service is still open on the same path, and this second open must fail instead
    // of sharing the file.
    auto r = BackendService::Open(Settings());
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Err().message.find("locked"), std::string::npos) << r.Err().message;
    // The first keeps working.
    EXPECT_TRUE(svc->LoginWithCustomID("VEXMORA", "still-here", true));
}

TEST_F(BackendStorage, ANewerSchemaIsRefusedAndAnOlderOneIsMigrated) {
    // Frees the file so that a plain SQLite connection can change it.
    svc.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        // user_version is the number SQLite keeps in the file header for the application's use,
        // and the service stores its schema version there. With 99 the file looks as if a later
        // program had written it.
        sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto r = BackendService::Open(Settings());
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Err().message.find("newer"), std::string::npos) << r.Err().message;

    // An empty (version 0) file is brought up to the current schema.
    std::string fresh = dir.File("old.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
        // SQLite writes nothing until something is created, so this table makes it a real file.
        // Its user_version stays at the default of 0, the oldest state the migration has to
        // handle.
        sqlite3_exec(db, "CREATE TABLE unrelated(x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto migrated = OpenOrDie(SettingsFor(fresh));
    ASSERT_TRUE(migrated);
    EXPECT_TRUE(migrated->LoginWithCustomID("VEXMORA", "x", true));
    // Closes the service before its file is examined from outside.
    migrated.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Comparing with the constant, not a fixed number, keeps the test valid when the schema
    // version is raised.
    EXPECT_EQ(sqlite3_column_int(st, 0), BackendService::kSchemaVersion);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(BackendStorage, TheDatabaseFolderIsCreated) {
    // None of the three folders exists yet. SQLite creates a missing file but not missing folders,
    // so the service has to do that itself.
    auto nested = OpenOrDie(SettingsFor(dir.File("a/b/c/backend.sqlite")));
    EXPECT_TRUE(nested);
    EXPECT_TRUE(fs::exists(dir.File("a/b/c/backend.sqlite")));
}

// Title data from content files: a changed file wins over what is stored; an unchanged file
// leaves an operator's later write alone.
TEST_F(BackendStorage, TitleDataPublishingFollowsTheFiles) {
    // Content files are read when the service opens, so each change below follows the same steps:
    // close, write, reopen.
    svc.reset();
    std::string content = dir.File("content");
    WriteFile(content + "/titledata/Version.json", R"({"CurrentVersion":"1.0.0"})");
    WriteFile(content + "/titledata/Notices.json", R"({"listNotice":[]})");
    auto settings = Settings();
    settings.contentDir = content;
    svc = OpenOrDie(settings);
    auto t = Player("p").sessionTicket;
    EXPECT_EQ(svc->GetTitleData(t, {"Version"}).Value().at("Version"), R"({"CurrentVersion":"1.0.0"})");

    // Stands for an operator's change made while the service runs; the file still says 1.0.0.
    ASSERT_TRUE(svc->PublishTitleData("Version", R"({"CurrentVersion":"1.0.1"})"));
    svc.reset();
    // The stored 1.0.1 now differs from the file's 1.0.0, so comparing those two would bring the
    // old value back. The service has to know what it last took from the file and see that this
    // has not changed.
    svc = OpenOrDie(settings);
    t = Player("p").sessionTicket;
    EXPECT_EQ(svc->GetTitleData(t, {"Version"}).Value().at("Version"), R"({"CurrentVersion":"1.0.1"})")
        << "an unchanged file does not undo the operator's write";

    // One good and one malformed change are picked up by the same start, to show that the broken
    // file does not hold back the other.
    WriteFile(content + "/titledata/Version.json", R"({"CurrentVersion":"2.0.0"})");
    WriteFile(content + "/titledata/Notices.json", "{ not json");
    svc.reset();
    svc = OpenOrDie(settings);
    t = Player("p").sessionTicket;
    auto all = svc->GetTitleData(t, {}).Value();
    EXPECT_EQ(all.at("Version"), R"({"CurrentVersion":"2.0.0"})") << "a changed file wins";
    EXPECT_EQ(all.at("Notices"), R"({"listNotice":[]})") << "a malformed file keeps the last good table";
    auto warnings = svc->StartupWarnings();
    // The single warning names the broken file. Neither the unchanged nor the valid files may add
    // to it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Notices.json"), std::string::npos);
}

TEST_F(BackendStorage, CataloguesArePublishedFromContentFiles) {
    svc.reset();
    std::string content = dir.File("content");
    WriteFile(content + "/catalogs/Currency.json",
              R"({"Items":[{"ItemId":"pack_small","DisplayName":"Small","VirtualCurrencyPrices":{"GE":0}}]})");
    // The JSON is well formed, but the price is in the unknown currency XX, so it is the catalogue
    // check that refuses it and not the parser.
    WriteFile(content + "/catalogs/Broken.json", R"({"Items":[{"ItemId":"x","VirtualCurrencyPrices":{"XX":1}}]})");
    auto settings = Settings();
    settings.contentDir = content;
    svc = OpenOrDie(settings);
    auto t = Player("p").sessionTicket;
    // The empty name resolves to "Currency", which shows that the file's name becomes the
    // catalogue's name.
    auto items = svc->GetCatalogItems(t, "").Value();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemId, "pack_small");
    // Nothing of the broken catalogue is stored, so asking for it is the same as asking for one
    // that was never published.
    EXPECT_EQ(svc->GetCatalogItems(t, "Broken").Err().code, ErrorCode::NotFound);
    EXPECT_EQ(svc->StartupWarnings().size(), 1u);
}

// The tables the game reads first, as shipped in content/titledata.
TEST(BackendContent, ShippedTitleDataHasTheFieldsTheGameReads) {
    vtest::TempDir dir;
    auto settings = SettingsFor(dir.File("backend.sqlite"));
    // Uses the real content folder, so an edit to the shipped files can fail this test without any
    // change to the code.
    settings.contentDir = engine::DefaultContentDir();
    auto svc = OpenOrDie(settings);
    ASSERT_TRUE(svc);
    // An empty list means that no shipped content file was rejected at start.
    EXPECT_TRUE(svc->StartupWarnings().empty());
    auto t = svc->LoginWithCustomID("VEXMORA", "content", true).Value().sessionTicket;
    // A read by name fails if one of the names is missing, so the Ok below already proves that all
    // four tables exist.
    auto data = svc->GetTitleData(t, {"GameInfoData", "Version", "AssetBundles_New", "Notices"});
    ASSERT_TRUE(data.Ok()) << data.Err().Report();
    using nlohmann::json;
    auto info = json::parse(data.Value().at("GameInfoData"));
    for (const char* k : {"linkWebsite", "linkGooglePlay", "shareAppflyerLink", "timesLevelCompleteToShowRatingDialog",
                          "minTimesToShowTopUpDialog"})
        EXPECT_TRUE(info.contains(k)) << k;
    EXPECT_TRUE(info["timesLevelCompleteToShowRatingDialog"].is_number_integer());
    auto version = json::parse(data.Value().at("Version"));
    EXPECT_TRUE(version["CurrentVersion"].is_string());
    // The array is copied out of the temporary document. If the field were missing, the result
    // would be null and the is_array check would fail.
    auto bundles = json::parse(data.Value().at("AssetBundles_New"))["listAssetBundle"];
    ASSERT_TRUE(bundles.is_array());
    std::set<std::string> names;
    for (const auto& b : bundles) {
        // get throws if the name is not a string, which fails the test as well.
        names.insert(b["name"].get<std::string>());
        EXPECT_TRUE(b["version"].is_number_integer());
        EXPECT_TRUE(b["fileSize"].is_number());
    }
    // The comparison is exact, so adding or removing a shipped bundle means updating this set.
    EXPECT_EQ(names, (std::set<std::string>{"JSON", "Zombie"}));
    auto notices = json::parse(data.Value().at("Notices"))["listNotice"];
    ASSERT_TRUE(notices.is_array());
    // The shipped list may be empty; the fields are checked only for the notices it holds.
    for (const auto& n : notices)
        for (const char* k : {"Content", "ImageLink", "AccessLink", "Region", "IsActive"}) EXPECT_TRUE(n.contains(k)) << k;
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// The environment belongs to the whole process, so the setting is cleared first, to shut out a
// value from outside, and again at the end, to keep it from later tests.
TEST(BackendPaths, TheFlagWinsOverTheSettingWhichWinsOverTheDataFolder) {
    ::unsetenv(kDatabasePathSetting);
    // With neither flag nor setting, the default file name is added to the data folder. The other
    // two sources give a complete path that is used as it stands.
    EXPECT_EQ(ResolveDatabasePath("", "/data/vexmora"), "/data/vexmora/backend.sqlite");
    ::setenv(kDatabasePathSetting, "/srv/backend.db", 1);
    EXPECT_EQ(ResolveDatabasePath("", "/data/vexmora"), "/srv/backend.db");
    // The setting is still in place here, so this result shows that the flag outranks it.
    EXPECT_EQ(ResolveDatabasePath("/tmp/flag.db", "/data/vexmora"), "/tmp/flag.db");
    ::unsetenv(kDatabasePathSetting);
}

}  // namespace
}  // namespace backendtest
