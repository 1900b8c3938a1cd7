#include "tools/art/ArtNames.h"

#include "engine/Resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace art {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Names the code builds without a table row behind them.
constexpr const char* kFixedSprites[] = {
    // currencies and energy (dialogs, shop rows, reward rows)
    "gem_icon", "gold_icon", "energy_icon", "GemIcon/GE", "GemIcon/GO", "Gem_Icon", "Gold_Icon", "EXP_Icon",
    "Ticket_Icon",
    // the two first characters of the first-time setup
    "CharacterSkin_01_Icon", "CharacterSkin_02_Icon", "CharacterSkin_01_BG_On", "CharacterSkin_01_BG_Off",
    "CharacterSkin_02_BG_On", "CharacterSkin_02_BG_Off",
    // minimap markers
    "player_marker", "player_marker_dead",
    // the treasure chest of the gift center
    "TreasureChest_Icon", "TreasureChest_Opened_Icon",
    // emojis over a fighter after a kill or a death
    "emoji_bigsmile", "emoji_cool", "emoji_kiss", "emoji_silly", "emoji_dead", "emoji_cry", "emoji_disappoint",
    "emoji_angry",
    // placements on the match-over screens
    "rank_1_icon", "rank_2_icon", "rank_3_icon",
    // weapon tier backgrounds
    "bg_square_icon_1", "bg_square_icon_2", "bg_square_icon_3", "bg_square_icon_4",
    // the starting weapons of every character record
    "Sword_01_Icon", "Axe_01_Icon",
    // gemstone tiles: each type's backgrounds, and the pictures of a level range
    "Gemstone_Main_BG", "Gemstone_Main_BG_Selected", "Gemstone_ExtraAttack_BG", "Gemstone_ExtraAttack_BG_Selected",
    "Gemstone_ExtraBase_BG", "Gemstone_ExtraBase_BG_Selected", "Gemstone_Main", "Gemstone_ExtraAttack",
    "Gemstone_ExtraBase",
    // the lock on a skin not owned
    "lock_icon",
    // the stand-in maps and the random pick
    "BG_Map_City", "BG_Map_Training", "BG_Random",
    // the zombie levels' pictures and level buttons
    "Zombie_Level_Forest_Feature", "Zombie_Level_City_Feature", "Zombie_Level_Desert_Feature",
    "Zombie_Level_Forest_SelectionButton", "Zombie_Level_City_SelectionButton", "Zombie_Level_Desert_SelectionButton",
};
constexpr int kFixedAchievementRanks = 10;

constexpr const char* kSounds[] = {
    // menus and dialogs
    "snd_click", "snd_showHide", "snd_showHide_2", "snd_showHideDialog", "snd_pop", "snd_tick", "snd_wheel",
    "snd_openGift", "snd_buy", "snd_equiped", "snd_upgrading", "snd_upgraded", "snd_breakthrough",
    "snd_congratulation", "snd_getReward", "snd_getReward_2", "snd_getReward_3", "snd_goldCollect", "snd_special",
    // the match
    "snd_readyCountdown", "snd_go", "snd_countdown", "snd_footStep_1", "snd_dead", "snd_killedEnemy",
    "snd_powerUpCharacter", "snd_throwItem", "snd_lockedTarget", "snd_countdownTarget", "snd_heal", "snd_shield",
    "snd_itemShowUp", "snd_pickItem", "snd_pickItem_1", "snd_rocket", "snd_bombExplosion", "snd_targetAppear",
    "snd_swordAttack_1", "snd_swordAttack_2", "snd_swordAttack_3", "snd_axeAttack_1", "snd_axeAttack_2",
    "snd_axeAttack_3",
    // zombies
    "snd_zombie_1", "snd_zombie_2", "snd_zombie_3",
};
constexpr const char* kMusics[] = {"msc_menu", "bg_battle_gameplay", "bg_gameplay_2"};
constexpr int kFixedGuns = 12;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, '_')) out.push_back(part);
    return out;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Visits every string value with its key, descending into texts that hold JSON themselves
// (title data is published as texts).
void Walk(const json& v, const std::string& key, const std::function<void(const std::string&, const std::string&)>& fn) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) Walk(it.value(), it.key(), fn);
    } else if (v.is_array()) {
        for (const auto& e : v) Walk(e, key, fn);
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (!s.empty() && (s.front() == '{' || s.front() == '[')) {
            json inner = json::parse(s, nullptr, false);
            if (!inner.is_discarded()) return Walk(inner, key, fn);
        }
        fn(key, s);
    }
}

// The longest array under a key naming ranks: the achievement ranks.
size_t RankRows(const json& v) {
    size_t n = 0;
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.value().is_array() && Has(it.key(), "Rank")) n = std::max(n, it.value().size());
            n = std::max(n, RankRows(it.value()));
        }
    } else if (v.is_array()) {
        for (const auto& e : v) n = std::max(n, RankRows(e));
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (!s.empty() && (s.front() == '{' || s.front() == '[')) {
            json inner = json::parse(s, nullptr, false);
            if (!inner.is_discarded()) n = std::max(n, RankRows(inner));
        }
    }
    return n;
}

// The picture a reward row shows for a reward identifier.
void RewardSprites(const std::string& id, std::set<std::string>& out) {
    const auto parts = Split(id);
    if (Has(id, "FragsBox") || Has(id, "GemstoneChest")) {
        out.insert(id + "_Icon");
    } else if (Has(id, "Frags")) {
        if (parts.size() >= 3) out.insert(parts[1] + "_" + parts[2] + "_Icon");
    } else if (Has(id, "Gemstone") && parts.size() >= 4) {
        // A level range of a bonus table ("Gemstone_Main_1_2") becomes a real gemstone before
        // anything shows it.
        const bool range = parts.size() == 4 && !parts[2].empty() &&
                           parts[2].find_first_not_of("0123456789") == std::string::npos;
        if (!range) out.insert(parts[0] + "_" + parts[1] + "_" + parts[2] + "_Icon");
    } else {
        out.insert(id + "_Icon");
    }
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "Gun_07", "Sword_01", "Axe_03".
bool IsWeaponId(const std::string& id) {
    const auto parts = Split(id);
    return parts.size() == 2 && (parts[0] == "Gun" || parts[0] == "Sword" || parts[0] == "Axe") && AllDigits(parts[1]);
}

// Weapon tier backgrounds: guns four numbers a tier, melee weapons two.
void TierSprite(const std::string& id, std::set<std::string>& out) {
    if (!IsWeaponId(id)) return;
    const auto parts = Split(id);
    int n = std::stoi(parts[1]);
    if (n < 1) return;
    if (parts[0] == "Gun") out.insert("bg_square_icon_" + std::to_string(n - 1 < 4 ? 1 : (n - 1) / 4 + 1));
    if (parts[0] == "Sword" || parts[0] == "Axe")
        out.insert("bg_square_icon_" + std::to_string(n - 1 < 2 ? 1 : (n - 1) / 2 + 1));
}


void TitleDataSprites(const fs::path& file, std::set<std::string>& out) {
    json doc = json::parse(ReadFile(file), nullptr, false);
    if (doc.is_discarded()) return;
    const std::string table = file.stem().string();
    const bool quests = Has(table, "DailyQuest") || Has(table, "Achievement");
    if (Has(table, "Achievement"))
        for (size_t r = 1; r <= RankRows(doc); ++r) out.insert("achievement_rank_" + std::to_string(r) + "_icon");
    Walk(doc, "", [&](const std::string& key, const std::string& value) {
        if (value.empty()) return;
        if (key == "RewardID") return RewardSprites(value, out);
        if (key == "GiftPackID") {
            out.insert(value + "_Icon");
            out.insert(value + "_Opened_Icon");
            return;
        }
        if (key == "BaseID") return void(out.insert(value));
        if (key != "ID") return;
        if (Has(table, "MatchBaseData")) {
            // The map rows (the modes have no picture).
            if (Has(value, "Map") || value == "Random") out.insert("BG_" + value);
            return;
        }
        if (Has(table, "CurrencyPacks")) return void(out.insert(value));
        if (quests) {
            // "DailyQuest_UsingItem_Bomb" -> "Quest_UsingItem_Bomb_Icon", shared with the achievement.
            size_t cut = value.find('_');
            if (cut != std::string::npos) out.insert("Quest" + value.substr(cut) + "_Icon");
            return;
        }
        out.insert(value + "_Icon");
        // A gemstone's tile shows the picture named by its catalogue identifier.
        if (Has(table, "GemstoneBaseData") && value.rfind("Gemstone_", 0) == 0) out.insert(value);
        if (Has(value, "CharacterSkin")) {
            out.insert(value + "_BG_On");
            out.insert(value + "_BG_Off");
        }
        if (IsWeaponId(value)) TierSprite(value, out);
    });
}

std::set<std::string> GunIds(const std::string& contentDir) {
    std::set<std::string> ids;
    for (int i = 1; i <= kFixedGuns; ++i) ids.insert((i < 10 ? "Gun_0" : "Gun_") + std::to_string(i));
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(contentDir) / "titledata", ec)) {
        if (!Has(e.path().stem().string(), "GunBaseData")) continue;
        json doc = json::parse(ReadFile(e.path()), nullptr, false);
        if (doc.is_discarded()) continue;
        Walk(doc, "", [&](const std::string& key, const std::string& value) {
            if (key == "ID" && IsWeaponId(value) && value.rfind("Gun_", 0) == 0) ids.insert(value);
        });
    }
    return ids;
}

// Names from the tables are operator data: one that could leave the content folder is no
// resource the game loads, and no file is written for it.
std::vector<std::string> Safe(const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names)
        if (engine::Resources::IsSafeRelativePath(n)) out.push_back(n);
    return out;
}

}  // namespace

std::vector<std::string> SpriteNames(const std::string& contentDir) {
    std::set<std::string> out(std::begin(kFixedSprites), std::end(kFixedSprites));
    for (int r = 1; r <= kFixedAchievementRanks; ++r) out.insert("achievement_rank_" + std::to_string(r) + "_icon");
    for (const auto& gun : GunIds(contentDir)) out.insert(gun + "_Icon");
    const fs::path root(contentDir);
    std::error_code ec;
    std::vector<fs::path> tables;
    for (auto& e : fs::directory_iterator(root / "titledata", ec))
        if (e.path().extension() == ".json") tables.push_back(e.path());
    std::sort(tables.begin(), tables.end());
    for (const auto& t : tables) TitleDataSprites(t, out);
    // A loading background per map scene.
    for (auto& e : fs::directory_iterator(root / "scenes", ec))
        if (e.path().extension() == ".json") out.insert("BG_" + e.path().stem().string());
    // Flags: a player's country (lower case) and every language of the language list.
    json countries = json::parse(ReadFile(root / "texts" / "Countries.json"), nullptr, false);
    if (!countries.is_discarded() && countries.contains("ListCountry"))
        for (const auto& c : countries["ListCountry"])
            if (c.contains("Code") && c["Code"].is_string()) out.insert(Lower(c["Code"].get<std::string>()));
    std::string header = ReadFile(root / "i18n" / "terms.csv");
    header = header.substr(0, header.find('\n'));
    for (size_t open = header.find('['); open != std::string::npos; open = header.find('[', open + 1)) {
        size_t close = header.find(']', open);
        if (close == std::string::npos) break;
        out.insert(header.substr(open + 1, close - open - 1));  // the language row names its flag as written
    }
    return Safe(out);
}

std::vector<std::string> ClipNames(const std::string& contentDir) {
    std::set<std::string> out;
    for (const char* s : kSounds) out.insert(std::string("Audio/Sounds/") + s);
    for (const char* m : kMusics) out.insert(std::string("Audio/Musics/") + m);
    for (const auto& gun : GunIds(contentDir)) out.insert("Audio/Sounds/GunShoot/snd_" + gun);
    // the melee swings, one of three drawn when a weapon is bound
    for (const char* kind : {"snd_swordAttack_", "snd_axeAttack_"})
        for (int n = 1; n <= 3; ++n) out.insert("Audio/Sounds/SecondWeaponAttack/" + std::string(kind) + std::to_string(n));
    return Safe(out);
}

std::string ClipFile(const std::string& clipPath) { return "sounds/" + clipPath + ".wav"; }
std::string SpriteFile(const std::string& spriteName) { return "sprites/" + spriteName + ".png"; }

}  // namespace art
