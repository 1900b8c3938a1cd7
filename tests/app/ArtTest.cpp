// The game's pictures and sounds: every sprite and clip name the shipped content and code reach
// resolves to a file the front end can read, the committed files are what the generator makes
// (run scripts/art after adding content), and new names fall into a fitting category.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/frontend/PngImage.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "support/Harness.h"
#include "tools/art/ArtNames.h"
#include "tools/art/SoundArt.h"
#include "tools/art/SpriteArt.h"

namespace fs = std::filesystem;

namespace {

// Holds the shipped content against the art generator. The name lists from art::SpriteNames and
// art::ClipNames drive the first three tests: each name is loaded through engine::Resources and
// decoded, then the stored file is compared with what DrawSprite or SynthClip makes now, and stray
// files in the two folders are reported. The last two tests work without stored pictures or
// sounds: one checks how names are sorted into kinds, the other builds a temporary content folder
// and checks that its new rows reach the lists.
const std::string& Content() {
    static const std::string dir = engine::DefaultContentDir();
    return dir;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string and no
// error here, so the failure shows up in the caller's decode check.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kRegenerate = " (run scripts/art after changing content or the generator)";

// Follows the same path as the running game, from name to Resources to file to the front end's own
// PNG reader, so a file that exists but cannot be decoded fails as well. The hand-written names
// guard the list itself: if SpriteNames dropped a whole group, the loop would pass without
// noticing.
TEST(GameArt, EverySpriteNameResolvesToAPictureTheFrontEndReads) {
    const auto names = art::SpriteNames(Content());
    // The names the code builds and the shipped tables' rows are all there.
    for (const char* must : {"gem_icon", "gold_icon", "energy_icon", "GemIcon/GE", "Item_Bomb_Icon", "BuffItem_Exp_Icon",
                             "GiftPack_01_Icon", "GiftPack_01_Opened_Icon", "GoldPack_01", "BG_Map_City", "CharacterSkin_01_Icon",
                             "Gun_01_Icon", "achievement_rank_1_icon", "rank_1_icon", "player_marker_dead", "emoji_cool", "us", "en"})
        EXPECT_TRUE(std::count(names.begin(), names.end(), must)) << must << " is not listed";

    vtest::TestWorld tw;
    auto use = tw.Use();
    engine::Resources resources(tw.W(), Content());
    for (const auto& name : names) {
        const engine::Sprite* sprite = resources.LoadSprite(name);
        ASSERT_NE(sprite, nullptr) << "no picture for \"" << name << "\"" << kRegenerate;
        ASSERT_FALSE(sprite->file.empty()) << name;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(frontend::ReadPng(sprite->file, w, h, rgba, error)) << name << ": " << error;
    }
    // Loading may succeed and still log a complaint, so the world's log has to be free of errors
    // after the whole list.
    EXPECT_EQ(tw->GetLog().Count(engine::LogLevel::Error), 0);
}

// Reads each file twice: with SDL, to prove that the library accepts it, and with art::DecodeWav,
// to get at the samples for the loudness check.
TEST(GameArt, EveryClipResolvesToAWavTheMixerReads) {
    const auto clips = art::ClipNames(Content());
    for (const char* must : {"Audio/Sounds/snd_click", "Audio/Sounds/snd_showHideDialog", "Audio/Sounds/snd_getReward",
                             "Audio/Sounds/snd_buy", "Audio/Sounds/snd_dead", "Audio/Sounds/snd_bombExplosion",
                             "Audio/Sounds/snd_zombie_1", "Audio/Sounds/snd_wheel", "Audio/Sounds/GunShoot/snd_Gun_01",
                             "Audio/Musics/msc_menu", "Audio/Musics/bg_battle_gameplay", "Audio/Musics/bg_gameplay_2"})
        EXPECT_TRUE(std::count(clips.begin(), clips.end(), must)) << must << " is not listed";

    vtest::TestWorld tw;
    auto use = tw.Use();
    engine::Resources resources(tw.W(), Content());
    for (const auto& path : clips) {
        const engine::AudioClip* clip = resources.LoadClip(path);
        ASSERT_NE(clip, nullptr) << "no sound for \"" << path << "\"" << kRegenerate;
        ASSERT_EQ(fs::path(clip->file).extension(), ".wav") << path;
        SDL_AudioSpec format{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        // SDL allocates buf only on success, so leaving the test here leaks nothing. After this
        // line the buffer must go back through SDL_FreeWAV.
        ASSERT_NE(SDL_LoadWAV(clip->file.c_str(), &format, &buf, &len), nullptr) << path << ": " << SDL_GetError();
        EXPECT_GT(len, 1000u) << path << " is too short to hear";
        SDL_FreeWAV(buf);
        // Audible and not clipped: the loudest sample sits well inside the 16-bit range.
        art::Clip clip16;
        ASSERT_TRUE(art::DecodeWav(ReadAll(clip->file), clip16)) << path;
        int peak = 0;
        // The sample is widened to int before abs because -32768 has no positive counterpart in 16
        // bits.
        for (int16_t v : clip16.samples) peak = std::max(peak, std::abs(int(v)));
        // 32767 / 4 is 8191, so together with the next check the peak has to lie between 8192 and
        // 32766.
        EXPECT_GT(peak, 32767 / 4) << path << " is next to silent";
        EXPECT_LT(peak, 32767) << path << " clips";
    }
    EXPECT_EQ(tw->GetLog().Count(engine::LogLevel::Error), 0);
}

// The committed pictures and sounds are the generator's, and nothing else sits beside them.
TEST(GameArt, CommittedFilesAreWhatTheGeneratorMakes) {
    // Both loops below add the relative path of each file they check. The folder walk at the end
    // then reports whatever is not in this set, so it must run last.
    std::set<std::string> expected;
    for (const auto& name : art::SpriteNames(Content())) {
        const std::string rel = art::SpriteFile(name);
        expected.insert(rel);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(frontend::ReadPng((fs::path(Content()) / rel).string(), w, h, rgba, error)) << error << kRegenerate;
        art::Picture p = art::DrawSprite(name);
        // Width and height are asserted before the comparison, which uses one index for both pixel
        // arrays.
        ASSERT_EQ(w, p.width) << name << kRegenerate;
        ASSERT_EQ(h, p.height) << name << kRegenerate;
        // Within rounding: another maths library may shift an edge sample.
        size_t off = 0;
        for (size_t i = 0; i < rgba.size(); ++i) off += std::abs(int(rgba[i]) - int(p.rgba[i])) > 2;
        // Counts channel values, not pixels, that differ by more than 2, and allows one in 200. A
        // 64x64 picture has 16384 values, so 81 may be off and 82 fail.
        EXPECT_LE(off, rgba.size() / 200) << name << " differs from its generated picture" << kRegenerate;
    }
    for (const auto& path : art::ClipNames(Content())) {
        const std::string rel = art::ClipFile(path);
        expected.insert(rel);
        art::Clip stored;
        ASSERT_TRUE(art::DecodeWav(ReadAll(fs::path(Content()) / rel), stored)) << rel << kRegenerate;
        art::Clip made = art::SynthClip(path);
        ASSERT_EQ(stored.rate, made.rate) << rel;
        // Equal lengths are asserted first because the loop below indexes both clips by the length
        // of the generated one.
        ASSERT_EQ(stored.samples.size(), made.samples.size()) << rel << kRegenerate;
        size_t off = 0;
        for (size_t i = 0; i < made.samples.size(); ++i) off += std::abs(int(stored.samples[i]) - int(made.samples[i])) > 2;
        // Stricter than for pictures: a sample may differ by up to 2, but not a single one by
        // more.
        EXPECT_EQ(off, 0u) << rel << " differs from its generated sound" << kRegenerate;
    }
    for (const char* folder : {"sprites", "sounds"})
        for (auto& e : fs::recursive_directory_iterator(fs::path(Content()) / folder))
            if (e.is_regular_file()) {
                // The path is made relative to the content folder and written with forward
                // slashes, so that it compares equal to the entries in expected on each platform.
                EXPECT_TRUE(expected.count(fs::relative(e.path(), Content()).generic_string()))
                    << e.path() << " is not made by the generator" << kRegenerate;
            }
}

// Pins the borders between similar names: "GemPack_04" is currency,
// "Gemstone_Attack_Damage_3_Icon" a gemstone, yet "GemstoneChest_02_Icon" a plain icon. A name
// that fits no group falls back to Icon and must still be drawn.
TEST(GameArt, NamesFallIntoTheirCategoryNewOnesIncluded) {
    using art::SpriteKind;
    struct Case {
        const char* name;
        SpriteKind kind;
    };
    for (const Case& c : {Case{"gem_icon", SpriteKind::Currency}, Case{"GemIcon/GO", SpriteKind::Currency},
                          Case{"GemPack_04", SpriteKind::Currency}, Case{"Item_Bomb_Icon", SpriteKind::Item},
                          Case{"Item_Teleport_Icon", SpriteKind::Item}, Case{"BuffItem_Luck_Icon", SpriteKind::Buff},
                          Case{"Gun_27_Icon", SpriteKind::Weapon}, Case{"Axe_04_Icon", SpriteKind::Weapon},
                          Case{"CharacterSkin_09_BG_Off", SpriteKind::Skin}, Case{"Gemstone_Attack_Damage_3_Icon", SpriteKind::Gemstone},
                          Case{"GemstoneChest_02_Icon", SpriteKind::Icon}, Case{"GunFragsBox_01_Icon", SpriteKind::Icon},
                          Case{"bg_square_icon_6", SpriteKind::Tier}, Case{"achievement_rank_14_icon", SpriteKind::Rank},
                          Case{"rank_2_icon", SpriteKind::Rank}, Case{"fr", SpriteKind::Flag}, Case{"zz", SpriteKind::Flag},
                          Case{"BG_Map_Harbour", SpriteKind::MapBackground}, Case{"Level_03_Feature", SpriteKind::MapBackground},
                          Case{"player_marker_dead", SpriteKind::Marker}, Case{"Quest_KillZombie_Icon", SpriteKind::Icon},
                          Case{"SomethingNobodyDrewYet", SpriteKind::Icon}}) {
        EXPECT_EQ(art::KindOf(c.name), c.kind) << c.name << " is a " << art::KindName(art::KindOf(c.name));
        // Every name gets a picture that is not empty.
        art::Picture p = art::DrawSprite(c.name);
        ASSERT_EQ(p.rgba.size(), size_t(p.width) * size_t(p.height) * 4) << c.name;
        size_t seen = 0;
        // Starts at 3 and steps by 4 to visit just the alpha byte of each RGBA pixel.
        for (size_t i = 3; i < p.rgba.size(); i += 4) seen += p.rgba[i] > 0;
        // Size / 4 is the number of pixels and / 5 a fifth of them. For a 64x64 picture that is
        // 4096 and 819, so at least 820 pixels must not be fully transparent.
        EXPECT_GT(seen, p.rgba.size() / 4 / 5) << c.name << " is mostly blank";
    }
    // Two weapons of one kind are told apart.
    EXPECT_NE(art::DrawSprite("Gun_02_Icon").rgba, art::DrawSprite("Gun_03_Icon").rgba);
    // Sounds likewise: each name gets its kind, and an unknown one a short blip.
    for (auto [path, kind] : {std::pair{"Audio/Sounds/snd_goldCollect", "coin"}, {"Audio/Sounds/snd_go", "beep"},
                              {"Audio/Sounds/snd_swordAttack_2", "whoosh"}, {"Audio/Sounds/GunShoot/snd_Gun_40", "shot"},
                              {"Audio/Musics/bg_new_track", "music"}, {"Audio/Sounds/snd_somethingNew", "blip"}}) {
        EXPECT_EQ(art::SoundKindOf(path), kind) << path;
        EXPECT_GT(art::SynthClip(path).samples.size(), 1000u) << path;
    }
}

// Content added by others reaches the lists without code: a gun catalogue, a quest table, a map.
TEST(GameArt, NewContentRowsJoinTheLists) {
    vtest::TempDir dir;
    const fs::path root(dir.Path());
    // Starts from a copy of the shipped folders, so the lists have their usual inputs and the
    // writes below replace or add single files.
    for (const char* folder : {"titledata", "scenes", "texts", "i18n"})
        fs::copy(fs::path(Content()) / folder, root / folder, fs::copy_options::recursive);
    // Each ofstream here is a temporary that closes at the end of its statement, so the data is on
    // disk before SpriteNames reads it.
    std::ofstream(root / "titledata" / "GunBaseData_2.0.json")
        << R"({"ListGun":[{"ID":"Gun_01"},{"ID":"Gun_13"}],"ListGunFragsBox":[{"ID":"GunFragsBox_01"}]})";
    // ListQuest is a string that itself holds JSON, hence the escaped quotes: the reader has to
    // parse it a second time to find the quest.
    std::ofstream(root / "titledata" / "DailyQuestBaseData.json")
        << R"({"ListQuest":"[{\"ID\":\"DailyQuest_KillEnemy\",\"Rewards\":[{\"RewardID\":\"GunFrags_Gun_13\"}]}]"})";
    std::ofstream(root / "titledata" / "AchievementBaseData.json")
        << R"({"ListAchievement":[{"ID":"Achievement_UsingItem_Bomb"}],"RankBaseData":[)" << [] {
               // Writes 12 equal rows, with a comma before all but the first. The row count is
               // what matters, as achievement_rank_12_icon is expected below.
               std::string rows;
               for (int i = 0; i < 12; ++i) rows += std::string(i ? "," : "") + R"({"RankName":"r"})";
               return rows;
           }() << "]}";
    std::ofstream(root / "scenes" / "Map_Harbour.json") << "{}";
    // A row whose identifier would lead out of the content folder names no resource.
    std::ofstream(root / "titledata" / "ItemBaseData.json") << R"({"listItem":[{"ID":"../../outside"},{"ID":"/etc/x"},{"ID":"Item_New"}]})";

    const auto names = art::SpriteNames(root.string());
    for (const char* must : {"Gun_13_Icon", "GunFragsBox_01_Icon", "bg_square_icon_4", "Quest_KillEnemy_Icon",
                             "Quest_UsingItem_Bomb_Icon", "achievement_rank_12_icon", "BG_Map_Harbour"})
        EXPECT_TRUE(std::count(names.begin(), names.end(), must)) << must;
    // The good row stands in the same table as the two bad ones, so this shows that a bad
    // identifier costs its own row and not the rest.
    EXPECT_TRUE(std::count(names.begin(), names.end(), "Item_New_Icon"));
    for (const auto& n : names) EXPECT_TRUE(engine::Resources::IsSafeRelativePath(n)) << n;
    const auto clips = art::ClipNames(root.string());
    EXPECT_TRUE(std::count(clips.begin(), clips.end(), "Audio/Sounds/GunShoot/snd_Gun_13"));
}

}  // namespace
