/*
 * Turns a sprite's name into a picture with no input but the name. DrawSprite asks KindOf for the
 * name's kind, sizes and clears a canvas, hands canvas and name to that kind's painter, and
 * returns the pixels. KindOf takes the first fitting row of a pattern table, so the order of rows
 * matters as much as their text. The painters read their variation out of the name, through its
 * number, its words or its hash, and place shapes as fractions of the canvas size. Shapes are laid
 * down back to front, so the order of calls within a painter is part of the picture.
 */
#include "tools/art/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "tools/art/Painter.h"

namespace art {

namespace {

// Searching backwards from position 0 can match only at the start, so a miss doesn't scan the rest
// of the string.
bool Starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool Ends(const std::string& s, const char* p) {
    std::string e(p);
    // The size test must come first: with a shorter name the subtraction would wrap to a huge
    // position and compare would throw.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}
// Case counts here, which is why Currency looks for both "gold" and "Gold".
bool Has(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

// LowerCode is the one way of matching that ignores a pattern's text and looks at the shape of the
// name instead.
enum class Match { Exact, Prefix, Contains, Suffix, LowerCode };
// One row of the table: how to compare, what to compare with, and the kind a fitting name gets.
// The text pointer refers to a string literal, so rows own nothing.
struct Pattern {
    Match match;
    const char* text;
    SpriteKind kind;
};
// First match wins: the more particular patterns come first.
constexpr Pattern kPatterns[] = {
    {Match::Prefix, "player_marker", SpriteKind::Marker},
    {Match::Prefix, "GemIcon/", SpriteKind::Currency},
    {Match::Exact, "gem_icon", SpriteKind::Currency},
    {Match::Exact, "gold_icon", SpriteKind::Currency},
    {Match::Exact, "energy_icon", SpriteKind::Currency},
    {Match::Exact, "Gem_Icon", SpriteKind::Currency},
    {Match::Exact, "Gold_Icon", SpriteKind::Currency},
    {Match::Prefix, "GemPack", SpriteKind::Currency},
    {Match::Prefix, "GoldPack", SpriteKind::Currency},
    {Match::Prefix, "bg_square_icon_", SpriteKind::Tier},
    {Match::Prefix, "achievement_rank_", SpriteKind::Rank},
    {Match::Prefix, "rank_", SpriteKind::Rank},
    {Match::Prefix, "BuffItem", SpriteKind::Buff},
    {Match::Prefix, "Item_", SpriteKind::Item},
    {Match::Contains, "FragsBox", SpriteKind::Icon},
    {Match::Contains, "GemstoneChest", SpriteKind::Icon},
    {Match::Contains, "Gemstone", SpriteKind::Gemstone},
    {Match::Prefix, "CharacterSkin", SpriteKind::Skin},
    {Match::Prefix, "Gun_", SpriteKind::Weapon},
    {Match::Prefix, "Sword_", SpriteKind::Weapon},
    {Match::Prefix, "Axe_", SpriteKind::Weapon},
    {Match::Prefix, "BG_", SpriteKind::MapBackground},
    {Match::Suffix, "_Feature", SpriteKind::MapBackground},
    {Match::Suffix, "_SelectionButton", SpriteKind::MapBackground},
    {Match::LowerCode, "", SpriteKind::Flag},
};

// Tests one row against the whole name, with any "_Icon" ending still on it. That matters for
// suffix rows: "X_Feature" fits "_Feature", but "X_Feature_Icon" does not.
bool Fits(const Pattern& p, const std::string& name) {
    switch (p.match) {
    case Match::Exact: return name == p.text;
    case Match::Prefix: return Starts(name, p.text);
    case Match::Contains: return Has(name, p.text);
    case Match::Suffix: return Ends(name, p.text);
    case Match::LowerCode:
        // A country or language code: two or three lower-case letters.
        return (name.size() == 2 || name.size() == 3) &&
               std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    }
    // Each enumerator returns inside the switch, so this line serves only a value outside the
    // enum.
    return false;
}

// The number in a name's parts ("Gun_07_Icon" -> 7), or `otherwise`.
int NumberIn(const std::string& name, int otherwise) {
    // Only the first run of digits counts: "A_2_B_9" gives 2.
    size_t i = name.find_first_of("0123456789");
    if (i == std::string::npos) return otherwise;
    int n = 0;
    // The bound on n is checked before each step, so n can't exceed 999999 and the int can't
    // overflow. A longer run is cut short: "1234567" stops at 123456.
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && n < 100000; ++i) n = n * 10 + (name[i] - '0');
    return n;
}

// Up to three letters that stand for the name: its words' initials ("Quest_UsingItem_Bomb" -> "UIB"),
// a short upper-case word whole ("VIP_01" -> "VIP"); numbers are left to NumberLabel.
std::string Initials(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    // Ends the current word. A run of digits is dropped here, since a word beginning with a digit
    // is not kept, and an empty word is ignored, so doubled separators do no harm.
    auto flush = [&] {
        if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0]))) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '_' || c == '/' || c == ' ') {
            flush();
            continue;
        }
        bool upper = std::isupper(static_cast<unsigned char>(c));
        // A capital starts a new word only after a lower-case letter: "UsingItem" splits before
        // the I, while "VIP" stays in one piece.
        bool prevLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
        if (upper && prevLower) flush();
        // Splits where letters turn to digits or back, so "Gun07" becomes "Gun" and "07" and the
        // second is dropped. With an empty word and a digit the flush does nothing.
        if (std::isdigit(static_cast<unsigned char>(c)) != (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))) flush();
        word += c;
    }
    // The last word has no separator after it, so it must be flushed by hand.
    flush();
    std::string out;
    // A lone word of up to three letters is kept whole in any case, so "Exp" becomes "EXP". A lone
    // longer word gives just its first letter: "Energy" becomes "E".
    if (words.size() == 1 && words[0].size() <= 3) out = words[0];
    else
        for (const auto& w : words) out += w[0];
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (out.size() > 3) out = out.substr(0, 3);
    // A name with no letters, such as "" or "_12", ends up here with nothing, and the question
    // mark gives the label something to show.
    return out.empty() ? "?" : out;
}

// The name's number without leading zeros ("VIP_01" -> "1"), or empty.
std::string NumberLabel(const std::string& name) {
    // Like NumberIn, this reads the first run of digits, but keeps it as text, so its length can't
    // overflow anything.
    size_t i = name.find_first_of("0123456789");
    if (i == std::string::npos) return "";
    size_t j = name.find_first_not_of("0123456789", i);
    std::string digits = name.substr(i, j == std::string::npos ? std::string::npos : j - i);
    // Capping the count at size minus one keeps the last digit of an all-zero run: "007" becomes
    // "7" and "000" becomes "0". The run has at least one digit at this point, so the subtraction
    // can't wrap.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Longer numbers keep their first three digits, "12345" becoming "123", so that the text fits
    // the badge in Icon.
    return digits.substr(0, 3);
}

// The part of a name between a known prefix and "_Icon".
std::string Core(std::string name) {
    // Only an ending is cut; the prefix stays, and callers such as Item and Buff skip it
    // themselves. The longest ending is tried first, because "_Icon" would also fit
    // "Chest_Opened_Icon" and leave "Chest_Opened". The break then limits the cut to one ending.
    for (const char* suffix : {"_Opened_Icon", "_Icon", "_icon"})
        if (Ends(name, suffix)) {
            name.resize(name.size() - std::string(suffix).size());
            break;
        }
    return name;
}

// Hashes the key to a whole hue from 0 to 359 and converts hue, saturation and value to RGB. With
// the default arguments and hue 90, c is 0.5525, x is half of it and m is 0.2975, so sector 1
// gives about (0.57, 0.85, 0.30). Equal keys get equal colours, and different keys may share one.
Rgba HashColour(const std::string& key, float sat = 0.65f, float val = 0.85f) {
    float hue = float(NameHash(key) % 360u);
    float c = val * sat, x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1)), m = val - c;
    float r = 0, g = 0, b = 0;
    int sector = int(hue / 60.0f);
    // Each sector spans 60 degrees and sets the strongest and middle channels; the third stays 0
    // until m lifts all three. The default case is sector 5, since hue is below 360.
    switch (sector) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, 1};
}

const Rgba kWhite = Hex(0xffffff), kInk = Hex(0x1c1f26), kShadow = Hex(0x000000, 0.28f);

// A tile behind an icon: a rounded square with a soft top light.
void Tile(Canvas& c, Rgba base) {
    // Width alone sets the scale, which relies on a square canvas. DrawSprite gives one to each
    // kind but flags and map backgrounds, and those painters measure height as well.
    float s = float(c.Width());
    // Four layers: a shadow that reaches lowest, a darker edge, the face inset within it, then the
    // light strip. Drawn in another order, the larger shapes would hide the smaller ones.
    c.RoundRect(s * 0.04f, s * 0.06f, s * 0.96f, s * 0.98f, s * 0.16f, kShadow);
    c.RoundRect(s * 0.04f, s * 0.03f, s * 0.96f, s * 0.94f, s * 0.16f, Shade(base, 0.75f));
    c.RoundRect(s * 0.08f, s * 0.07f, s * 0.92f, s * 0.88f, s * 0.13f, base);
    c.RoundRect(s * 0.12f, s * 0.10f, s * 0.88f, s * 0.40f, s * 0.10f, Hex(0xffffff, 0.14f));
}

// Draws text centred on the width at height cy, shrunk when it is long.
void Label(Canvas& c, const std::string& text, float cy, Rgba colour) {
    float s = float(c.Width());
    // The cell is 5.5% of the width, or less if the text would pass 80% of it. On 128 pixels that
    // is 7.04, while a text 20 cells wide drops to 102.4 / 20 = 5.12. The lower bound of 1 avoids
    // dividing by zero for empty text.
    float cell = std::min(s * 0.055f, s * 0.8f / std::max(1.0f, Canvas::TextWidth(text, 1.0f)));
    // The shadow is the same text moved by half a cell, and has to be drawn first to lie beneath.
    c.Text(text, s / 2 + cell * 0.5f, cy + cell * 0.5f, cell, kShadow);
    c.Text(text, s / 2, cy, cell, colour);
}

// Paints a dark silhouette, then the flat top, the centre facet and the left facet over it. The
// right side is left uncovered, so the silhouette's dark colour serves as its shading. Changing a
// corner means changing it in each polygon that shares it.
void Gem(Canvas& c, float cx, float cy, float r, Rgba colour) {
    c.Polygon({{cx - r, cy - r * 0.35f}, {cx - r * 0.55f, cy - r * 0.85f}, {cx + r * 0.55f, cy - r * 0.85f}, {cx + r, cy - r * 0.35f},
               {cx, cy + r}},
              Shade(colour, 0.7f));
    c.Polygon({{cx - r * 0.55f, cy - r * 0.85f}, {cx + r * 0.55f, cy - r * 0.85f}, {cx + r * 0.3f, cy - r * 0.35f},
               {cx - r * 0.3f, cy - r * 0.35f}},
              Shade(colour, 1.45f));
    c.Polygon({{cx - r * 0.3f, cy - r * 0.35f}, {cx + r * 0.3f, cy - r * 0.35f}, {cx, cy + r}}, colour);
    c.Polygon({{cx - r, cy - r * 0.35f}, {cx - r * 0.3f, cy - r * 0.35f}, {cx, cy + r}}, Shade(colour, 1.15f));
}

void Coin(Canvas& c, float cx, float cy, float r) {
    // The shadow is shifted beyond the radius, so the coin takes up slightly more than r to the
    // right and below.
    c.Circle(cx + r * 0.06f, cy + r * 0.1f, r, kShadow);
    c.Circle(cx, cy, r, Hex(0xc98a12));
    c.Circle(cx, cy, r * 0.84f, Hex(0xf6c445));
    c.Ring(cx, cy, r * 0.68f, r * 0.08f, Hex(0xd99a1c));
    c.Text("G", cx, cy, r * 0.14f, Hex(0xb87708));
}

void Bolt(Canvas& c, float cx, float cy, float r, Rgba colour) {
    // The corners run in order round the outline, and the two inner ones near the centre make the
    // zigzag. The shape is concave, so the points can't be reordered freely.
    c.Polygon({{cx + r * 0.15f, cy - r}, {cx - r * 0.6f, cy + r * 0.15f}, {cx - r * 0.05f, cy + r * 0.15f},
               {cx - r * 0.2f, cy + r}, {cx + r * 0.6f, cy - r * 0.2f}, {cx + r * 0.05f, cy - r * 0.2f}},
              colour);
}

void Cross(Canvas& c, float cx, float cy, float r, Rgba colour) {
    // The bars overlap in the middle, so the colour should be opaque; a translucent one would show
    // a denser square there.
    c.RoundRect(cx - r * 0.32f, cy - r, cx + r * 0.32f, cy + r, r * 0.12f, colour);
    c.RoundRect(cx - r, cy - r * 0.32f, cx + r, cy + r * 0.32f, r * 0.12f, colour);
}

// One flat shape without a rim. Callers draw it twice, larger then smaller, when they want a
// border.
void ShieldShape(Canvas& c, float cx, float cy, float r, Rgba colour) {
    c.Polygon({{cx - r * 0.85f, cy - r * 0.8f}, {cx, cy - r}, {cx + r * 0.85f, cy - r * 0.8f}, {cx + r * 0.75f, cy + r * 0.1f},
               {cx, cy + r}, {cx - r * 0.75f, cy + r * 0.1f}},
              colour);
}

void Currency(Canvas& c, const std::string& name) {
    float s = float(c.Width());
    // Names with none of these spellings, and without "energy", fall through to gems.
    const bool gold = Has(name, "GO") || Has(name, "gold") || Has(name, "Gold");
    const bool energy = Has(name, "energy");
    // Energy is settled first and returns, so it ignores pack sizes.
    if (energy) {
        c.Circle(s / 2, s / 2, s * 0.44f, Hex(0x1f7a4d));
        c.Circle(s / 2, s / 2, s * 0.38f, Hex(0x2fbf71));
        Bolt(c, s / 2, s / 2, s * 0.32f, Hex(0xfff176));
        return;
    }
    // A pack shows more of its currency the bigger it is.
    int count = Has(name, "Pack") ? std::clamp(NumberIn(name, 1), 1, 4) + 1 : 1;
    // Rows are picked by count - 1. A single icon has count 1 and uses row 0; pack numbers are
    // clamped to 1 to 4 and raised by one, so they use rows 1 to 4. Spots are fractions of the
    // canvas.
    static const Point kSpots[5][5] = {{{0.5f, 0.5f}},
                                       {{0.5f, 0.5f}},
                                       {{0.36f, 0.6f}, {0.64f, 0.6f}, {0.5f, 0.38f}},
                                       {{0.3f, 0.64f}, {0.7f, 0.64f}, {0.5f, 0.64f}, {0.5f, 0.38f}},
                                       {{0.28f, 0.66f}, {0.72f, 0.66f}, {0.5f, 0.7f}, {0.38f, 0.42f}, {0.62f, 0.42f}}};
    // How many spots of each row are filled: packs 1, 2, 3 and 4 show 1, 3, 4 and 5 pieces. It
    // must be kept in step with kSpots, whose leftover entries are only padding.
    static const int kUsed[5] = {1, 1, 3, 4, 5};
    int n = kUsed[count - 1];
    // Pack 1 also shows one piece, but at the small radius, so it still looks different from the
    // plain currency icon.
    float r = count == 1 ? s * 0.4f : s * 0.22f;
    // Later spots are painted over earlier ones, so the order within a row decides which piece
    // lies in front.
    for (int i = 0; i < n; ++i) {
        float cx = kSpots[count - 1][i].x * s, cy = kSpots[count - 1][i].y * s;
        if (gold) Coin(c, cx, cy, r);
        else Gem(c, cx, cy, r, Hex(0x3aa0ff));
    }
}

void Item(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    // The words are tried in order and the first hit wins, so a name with both "Bomb" and "Rocket"
    // is drawn as a bomb.
    if (Has(core, "Bomb")) {
        Tile(c, Hex(0x5b6270));
        c.Circle(m, m + s * 0.06f, s * 0.28f, kInk);
        c.Circle(m - s * 0.09f, m - s * 0.03f, s * 0.07f, Hex(0xffffff, 0.35f));
        c.Line({m + s * 0.12f, m - s * 0.18f}, {m + s * 0.24f, m - s * 0.3f}, s * 0.06f, Hex(0x8d6e4a));
        c.Star(m + s * 0.27f, m - s * 0.33f, s * 0.09f, s * 0.04f, 6, 0, Hex(0xffc23d));
    } else if (Has(core, "Health")) {
        Tile(c, Hex(0xf2f2f2));
        Cross(c, m, m, s * 0.3f, Hex(0xe53935));
    } else if (Has(core, "Shield")) {
        Tile(c, Hex(0x2a4f8f));
        ShieldShape(c, m, m, s * 0.34f, Hex(0x8fd3ff));
        ShieldShape(c, m, m, s * 0.24f, Hex(0x3c8ddb));
    } else if (Has(core, "Magnet")) {
        Tile(c, Hex(0x6b3fa0));
        c.Ring(m, m, s * 0.26f, s * 0.12f, Hex(0xe53935));
        // Covers the upper half of the ring in the tile's own colour, leaving a U. The two colours
        // have to be changed together.
        c.Rect(m - s * 0.3f, m - s * 0.3f, m + s * 0.3f, m, Hex(0x6b3fa0));
        // The pale tips come after the cover, since they reach slightly above the middle and would
        // be partly hidden by it.
        c.Rect(m - s * 0.26f, m - s * 0.02f, m - s * 0.14f, m + s * 0.06f, Hex(0xdddddd));
        c.Rect(m + s * 0.14f, m - s * 0.02f, m + s * 0.26f, m + s * 0.06f, Hex(0xdddddd));
        c.Rect(m - s * 0.26f, m + s * 0.06f, m + s * 0.26f, m + s * 0.06f, Hex(0xe53935));
    } else if (Has(core, "Rocket")) {
        Tile(c, Hex(0x24324a));
        c.Polygon({{m - s * 0.25f, m + s * 0.25f}, {m + s * 0.12f, m - s * 0.12f}, {m + s * 0.3f, m - s * 0.3f},
                   {m + s * 0.2f, m - s * 0.02f}, {m - s * 0.15f, m + s * 0.33f}},
                  Hex(0xdfe6ee));
        // The nose shares the body's front corner and the flame shares its two tail corners, so
        // moving the body means moving those points too.
        c.Polygon({{m + s * 0.3f, m - s * 0.3f}, {m + s * 0.13f, m - s * 0.24f}, {m + s * 0.24f, m - s * 0.13f}}, Hex(0xe53935));
        c.Polygon({{m - s * 0.25f, m + s * 0.25f}, {m - s * 0.34f, m + s * 0.34f}, {m - s * 0.15f, m + s * 0.33f}}, Hex(0xffa726));
    } else if (Has(core, "Energy")) {
        Tile(c, Hex(0x1f7a4d));
        Bolt(c, m, m, s * 0.32f, Hex(0xfff176));
    } else {
        // Something new in the item bar: a crate with the item's initials.
        Tile(c, HashColour(core, 0.5f, 0.7f));
        c.RoundRect(m - s * 0.26f, m - s * 0.22f, m + s * 0.26f, m + s * 0.26f, s * 0.05f, Hex(0xb07a45));
        c.Rect(m - s * 0.26f, m - s * 0.02f, m + s * 0.26f, m + s * 0.04f, Hex(0x7a5230));
        // Skips the five characters of "Item_". The cap keeps substr from throwing on a shorter
        // core: "Item_Icon" is cut to "Item", which leaves an empty rest and the label "?".
        Label(c, Initials(core.substr(std::min(core.size(), size_t(5)))), m + s * 0.12f, kWhite);
    }
}

void Buff(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    // Built once, on the first call. The keys are the exact stat names, so "armor" would miss and
    // get a hashed colour.
    static const std::map<std::string, uint32_t> kColours = {
        {"Armor", 0x8a9bb0}, {"Dodge", 0x43c463}, {"Exp", 0xa25de0}, {"Gold", 0xf2b631}, {"Health", 0xe84848}, {"MoveSpeed", 0x36c2e0}};
    // Nine is the length of "BuffItem_": "BuffItem_Armor_Icon" has the core "BuffItem_Armor" and
    // the stat "Armor". A core of nine characters or fewer is used whole.
    std::string stat = core.size() > 9 ? core.substr(9) : core;
    auto it = kColours.find(stat);
    Rgba liquid = it != kColours.end() ? Hex(it->second) : HashColour(stat);
    Tile(c, Hex(0x2b2f3a));
    // A flask: neck, round body, the liquid, a glint.
    c.RoundRect(m - s * 0.07f, s * 0.14f, m + s * 0.07f, s * 0.34f, s * 0.03f, Hex(0xd7e3ec));
    c.RoundRect(m - s * 0.09f, s * 0.1f, m + s * 0.09f, s * 0.16f, s * 0.02f, Hex(0x9c6b3c));
    c.Circle(m, s * 0.5f, s * 0.22f, Hex(0xd7e3ec));
    // The liquid's disc is smaller than the glass by 0.035 of the width, about 4.5 pixels of 128,
    // and that rim is the flask's wall.
    c.Circle(m, s * 0.5f, s * 0.185f, liquid);
    c.Circle(m - s * 0.07f, s * 0.43f, s * 0.045f, Hex(0xffffff, 0.55f));
    // Two stats have their own short forms; the others show their first three letters, so "Dodge"
    // becomes "Dod". A shorter stat is shown whole.
    std::string label = stat == "MoveSpeed" ? "SPD" : stat == "Health" ? "HP" : stat.substr(0, 3);
    // The dark band goes under the white label to keep it readable whatever lies behind.
    c.RoundRect(m - s * 0.3f, s * 0.74f, m + s * 0.3f, s * 0.88f, s * 0.04f, Hex(0x000000, 0.45f));
    Label(c, label, s * 0.81f, kWhite);
}

void Weapon(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    int n = NumberIn(core, 1);
    // Half steel grey and half the name's hashed colour, so weapons differ in tint but still look
    // like metal.
    Rgba metal = Mix(Hex(0xb4bcc8), HashColour(core, 0.6f, 0.9f), 0.5f);
    Tile(c, Hex(0x262b36));
    if (Starts(core, "Gun")) {
        // Later guns are longer and heavier: a barrel, a body, a grip, a magazine from the fifth on.
        float len = s * (0.62f + 0.04f * float((n - 1) % 6)), y = m - s * 0.08f;
        // The length runs from 0.62 of the width for gun 1 to 0.82 for gun 6, and gun 7 starts
        // again at 0.62. Centring the gun on the middle keeps both ends inside the tile at each of
        // these lengths.
        float x0 = m - len / 2, x1 = m + len / 2;
        c.RoundRect(x0, y - s * 0.1f, x0 + len * 0.62f, y + s * 0.08f, s * 0.04f, metal);
        // The barrel starts at 55% of the length, before the body ends at 62%, so no gap opens
        // between them as the length changes.
        c.Rect(x0 + len * 0.55f, y - s * 0.06f, x1, y + s * 0.02f, Shade(metal, 0.8f));
        c.Rect(x1 - s * 0.04f, y - s * 0.08f, x1, y + s * 0.04f, Shade(metal, 0.6f));
        c.Polygon({{x0 + s * 0.05f, y + s * 0.06f}, {x0 + s * 0.2f, y + s * 0.06f}, {x0 + s * 0.15f, y + s * 0.34f},
                   {x0 + s * 0.0f, y + s * 0.34f}},
                  Shade(metal, 0.55f));
        if (n > 4) c.Polygon({{x0 + len * 0.36f, y + s * 0.08f}, {x0 + len * 0.5f, y + s * 0.08f}, {x0 + len * 0.44f, y + s * 0.3f},
                              {x0 + len * 0.32f, y + s * 0.3f}},
                             Shade(metal, 0.45f));
        c.Rect(x0 + s * 0.1f, y - s * 0.16f, x0 + len * 0.4f, y - s * 0.1f, Shade(metal, 1.35f));
        c.Rect(x0 + s * 0.06f, y - s * 0.07f, x0 + len * 0.55f, y - s * 0.04f, Hex(0xffffff, 0.3f));
    } else if (Starts(core, "Sword")) {
        c.Polygon({{m + s * 0.3f, m - s * 0.32f}, {m + s * 0.34f, m - s * 0.36f}, {m + s * 0.3f, m - s * 0.24f},
                   {m - s * 0.1f, m + s * 0.16f}, {m - s * 0.16f, m + s * 0.1f}},
                  Shade(metal, 1.3f));
        // The guard crosses the blade's lower end and the grip runs on from it, both drawn over
        // the blade to hide the join.
        c.Line({m - s * 0.22f, m + s * 0.04f}, {m - s * 0.04f, m + s * 0.22f}, s * 0.06f, Hex(0xc9a227));
        c.Line({m - s * 0.12f, m + s * 0.14f}, {m - s * 0.28f, m + s * 0.3f}, s * 0.06f, Hex(0x6d4c2f));
    } else {
        // The pattern table sends only gun, sword and axe names to this painter, so what is left
        // here is an axe: the handle first, then the head over its top.
        c.Line({m - s * 0.24f, m + s * 0.3f}, {m + s * 0.14f, m - s * 0.26f}, s * 0.07f, Hex(0x8b5e34));
        c.Polygon({{m + s * 0.02f, m - s * 0.2f}, {m + s * 0.3f, m - s * 0.34f}, {m + s * 0.34f, m - s * 0.02f},
                   {m + s * 0.12f, m - s * 0.06f}},
                  metal);
    }
    // The number sits on its own dark disc and is drawn last, so no part of the weapon covers it.
    c.Circle(s * 0.8f, s * 0.78f, s * 0.11f, Hex(0x000000, 0.5f));
    c.Text(std::to_string(n), s * 0.8f, s * 0.78f, s * 0.03f, kWhite);
}

void Skin(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    int n = NumberIn(core, 1);
    // Hashes only the number, not the whole name, so a skin's portrait and its two backgrounds get
    // the same suit colour. A name without a number counts as skin 1.
    Rgba suit = HashColour("skin" + std::to_string(n), 0.6f, 0.8f);
    // The endings are tested on the full name. Backgrounds fill the whole canvas and return before
    // the tile and the figure.
    if (Ends(name, "_BG_On") || Ends(name, "_BG_Off")) {
        bool on = Ends(name, "_BG_On");
        c.VerticalGradient(on ? Shade(suit, 1.3f) : Shade(suit, 0.45f), on ? suit : Shade(suit, 0.3f));
        c.Ring(m, m, s * 0.42f, s * 0.04f, Hex(0xffffff, on ? 0.5f : 0.15f));
        return;
    }
    Tile(c, Shade(suit, 0.55f));
    c.Ellipse(m, s * 0.8f, s * 0.3f, s * 0.13f, suit);
    c.Circle(m, s * 0.42f, s * 0.2f, Hex(0xf1c9a5));
    // The hair overlaps the top of the head, so it has to follow the head's circle.
    c.Ellipse(m, s * 0.29f, s * 0.21f, s * 0.09f, Shade(suit, 0.6f));
    c.Circle(m - s * 0.07f, s * 0.43f, s * 0.025f, kInk);
    c.Circle(m + s * 0.07f, s * 0.43f, s * 0.025f, kInk);
}

void Gemstone(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    // "Gemstone_<type>_<stat>_<level>": the type picks the colour, the level is written on it.
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is pushed too: "Gemstone_A_B_2" gives four
    // parts. The comma ties the move of start to the same condition as the push.
    for (size_t i = 0; i <= core.size(); ++i)
        if (i == core.size() || core[i] == '_') parts.push_back(core.substr(start, i - start)), start = i + 1;
    // With no underscore there is no type, so the whole core stands in and still gives a steady
    // colour.
    std::string type = parts.size() > 1 ? parts[1] : core;
    Rgba colour = HashColour("gem" + type, 0.7f, 0.9f);
    // "Gemstone_A_BG" is the plain background. A fourth part marks the selected one, whatever its
    // text.
    if (parts.size() > 2 && parts[2] == "BG") {
        // A tile's background in its type's colour; the selected one with a bright frame.
        const bool selected = parts.size() > 3;
        c.RoundRect(s * 0.02f, s * 0.02f, s * 0.98f, s * 0.98f, s * 0.12f,
                    selected ? Hex(0xfff1a0) : Shade(colour, 0.55f));
        // The inner square leaves 0.06 of the width uncovered on each side, and this strip of the
        // first square is the frame.
        c.RoundRect(s * 0.08f, s * 0.08f, s * 0.92f, s * 0.92f, s * 0.09f, Shade(colour, 0.3f));
        return;
    }
    Tile(c, Shade(colour, 0.35f));
    // The outer and inner radii are equal, so the star has no spikes and looks like a cut stone.
    // The three sizes give it a dark rim, a face and a glint.
    c.Star(m, m, s * 0.34f, s * 0.34f, 6, 0, Shade(colour, 0.7f));
    c.Star(m, m, s * 0.26f, s * 0.26f, 6, 0, colour);
    c.Star(m - s * 0.05f, m - s * 0.06f, s * 0.1f, s * 0.1f, 6, 0, Shade(colour, 1.5f));
    // A shorter name has no level part, and the gem then stays unlabelled.
    if (parts.size() > 3) Label(c, parts[3], s * 0.8f, kWhite);
}

// Shared by Tier and Rank, which treat numbers past the end differently: Tier starts over, Rank
// stays on the last colour.
const uint32_t kTierColours[] = {0x7d8590, 0x3f9e4d, 0x3b7dd8, 0x9b4fd1, 0xe08a1e, 0xd63a3a};

void Tier(Canvas& c, const std::string& name) {
    float s = float(c.Width());
    // Raising 0 to 1 matters, because tier - 1 would otherwise be -1 and turn into a huge index
    // when cast.
    int tier = std::max(1, NumberIn(name, 1));
    // With six colours, tier 6 takes the last and tier 7 the first again.
    Rgba colour = Hex(kTierColours[size_t(tier - 1) % std::size(kTierColours)]);
    c.RoundRect(s * 0.02f, s * 0.02f, s * 0.98f, s * 0.98f, s * 0.14f, Shade(colour, 0.6f));
    c.RoundRect(s * 0.06f, s * 0.06f, s * 0.94f, s * 0.94f, s * 0.11f, colour);
    c.RoundRect(s * 0.06f, s * 0.06f, s * 0.94f, s * 0.4f, s * 0.11f, Hex(0xffffff, 0.16f));
}

void Rank(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    // The lower bound keeps n - 1 from going negative in the colour lookups below.
    int n = std::max(1, NumberIn(name, 1));
    // An "achievement_rank_" name does not start with "rank_", so this prefix is enough to tell
    // medals from badges.
    if (Starts(name, "rank_")) {
        // Placement: gold, silver, bronze medals, then plain ones.
        static const uint32_t kMedals[] = {0xf2c12e, 0xc0c7cf, 0xcd7f32};
        Rgba medal = n <= 3 ? Hex(kMedals[n - 1]) : Hex(0x6f7a88);
        // The ribbons cross and end behind the medal, whose disc starts at 0.3 of the height, so
        // they must be drawn before it.
        c.Polygon({{m - s * 0.2f, s * 0.05f}, {m - s * 0.05f, s * 0.05f}, {m + s * 0.05f, s * 0.4f}, {m - s * 0.1f, s * 0.4f}}, Hex(0xd84040));
        c.Polygon({{m + s * 0.2f, s * 0.05f}, {m + s * 0.05f, s * 0.05f}, {m - s * 0.05f, s * 0.4f}, {m + s * 0.1f, s * 0.4f}}, Hex(0x3c6fd8));
        c.Circle(m, s * 0.6f, s * 0.3f, Shade(medal, 0.7f));
        c.Circle(m, s * 0.6f, s * 0.25f, medal);
        Label(c, std::to_string(n), s * 0.6f, Shade(medal, 0.45f));
        return;
    }
    // Achievement ranks: a badge whose colour climbs with the rank, with its number.
    Rgba colour = Hex(kTierColours[size_t(std::min(n - 1, 5))]);
    // The badge's colour stops climbing at rank 6, since the index is held at 5. The larger,
    // darker shield behind the second one shows as its rim.
    ShieldShape(c, m, m + s * 0.02f, s * 0.44f, Shade(colour, 0.55f));
    ShieldShape(c, m, m, s * 0.38f, colour);
    // Counts 1, 2, 3 and starts over: rank 4 has one chevron again and rank 5 has two.
    int chevrons = std::min(3, (n - 1) % 3 + 1);
    for (int i = 0; i < chevrons; ++i) {
        float y = s * (0.56f + 0.1f * float(i));
        c.Line({m - s * 0.18f, y - s * 0.06f}, {m, y}, s * 0.05f, Hex(0xffffff, 0.8f));
        c.Line({m, y}, {m + s * 0.18f, y - s * 0.06f}, s * 0.05f, Hex(0xffffff, 0.8f));
    }
    Label(c, std::to_string(n), s * 0.34f, kWhite);
}

// Flags: stripes and a few emblems; codes not in the table get a banner with the code on it.
enum class Layout { Horizontal, Vertical };
// Stripes share the flag equally, and a wider band is written by repeating its colour: "es" lists
// yellow twice among four stripes, which makes it half the height. At least one stripe is needed,
// because the crescent reads the first one.
struct FlagDesign {
    // Codes listed together share one drawing, such as "gb en".
    const char* codes;  // space-separated
    Layout layout;
    std::vector<uint32_t> stripes;
    char emblem;  // 0 none, 'c' disc, 's' star, 'x' Nordic cross, '+' centred cross, 'u' canton stripes, 'k' union, 'd' diamond, 't' triangle, 'm' crescent
    // Has no effect when the emblem is 0.
    uint32_t emblemColour;
};

// The table is built on the first call and lives until the program ends, so the pointers FlagFor
// hands out stay valid.
const std::vector<FlagDesign>& Flags() {
    static const std::vector<FlagDesign> kFlags = {
        {"de", Layout::Horizontal, {0x000000, 0xdd0000, 0xffce00}, 0, 0},
        {"ru", Layout::Horizontal, {0xffffff, 0x0039a6, 0xd52b1e}, 0, 0},
        {"nl", Layout::Horizontal, {0xae1c28, 0xffffff, 0x21468b}, 0, 0},
        {"at", Layout::Horizontal, {0xed2939, 0xffffff, 0xed2939}, 0, 0},
        {"hu", Layout::Horizontal, {0xce2939, 0xffffff, 0x477050}, 0, 0},
        {"bg", Layout::Horizontal, {0xffffff, 0x00966e, 0xd62612}, 0, 0},
        {"ua", Layout::Horizontal, {0x0057b7, 0xffd700}, 0, 0},
        {"id", Layout::Horizontal, {0xce1126, 0xffffff}, 0, 0},
        {"pl", Layout::Horizontal, {0xffffff, 0xdc143c}, 0, 0},
        {"co", Layout::Horizontal, {0xfcd116, 0xfcd116, 0x003893, 0xce1126}, 0, 0},
        {"ar", Layout::Horizontal, {0x74acdf, 0xffffff, 0x74acdf}, 'c', 0xf6b40e},
        {"th", Layout::Horizontal, {0xa51931, 0xf4f5f8, 0x2d2a4a, 0x2d2a4a, 0xf4f5f8, 0xa51931}, 0, 0},
        {"eg", Layout::Horizontal, {0xce1126, 0xffffff, 0x000000}, 0, 0},
        {"hr", Layout::Horizontal, {0xff0000, 0xffffff, 0x171796}, 0, 0},
        {"kh", Layout::Horizontal, {0x032ea1, 0xe00025, 0xe00025, 0x032ea1}, 0, 0},
        {"mm", Layout::Horizontal, {0xfecb00, 0x34b233, 0xea2839}, 's', 0xffffff},
        {"la", Layout::Horizontal, {0xce1126, 0x002868, 0x002868, 0xce1126}, 'c', 0xffffff},
        {"ke", Layout::Horizontal, {0x000000, 0xbb0000, 0x006600}, 0, 0},
        {"es", Layout::Horizontal, {0xaa151b, 0xf1bf00, 0xf1bf00, 0xaa151b}, 0, 0},
        {"in", Layout::Horizontal, {0xff9933, 0xffffff, 0x138808}, 'c', 0x000080},
        {"ie", Layout::Vertical, {0x169b62, 0xffffff, 0xff883e}, 0, 0},
        {"it", Layout::Vertical, {0x009246, 0xffffff, 0xce2b37}, 0, 0},
        {"fr", Layout::Vertical, {0x0055a4, 0xffffff, 0xef4135}, 0, 0},
        {"be", Layout::Vertical, {0x000000, 0xfdda24, 0xef3340}, 0, 0},
        {"pe", Layout::Vertical, {0xd91023, 0xffffff, 0xd91023}, 0, 0},
        {"mx", Layout::Vertical, {0x006847, 0xffffff, 0xce1126}, 'c', 0x8c5a2b},
        {"ro", Layout::Vertical, {0x002b7f, 0xfcd116, 0xce1126}, 0, 0},
        {"ng", Layout::Vertical, {0x008751, 0xffffff, 0x008751}, 0, 0},
        {"pt", Layout::Vertical, {0x006600, 0xff0000, 0xff0000}, 'c', 0xffcc00},
        {"ca", Layout::Vertical, {0xd52b1e, 0xffffff, 0xffffff, 0xd52b1e}, 's', 0xd52b1e},
        {"jp", Layout::Horizontal, {0xffffff}, 'c', 0xbc002d},
        {"bd", Layout::Horizontal, {0x006a4e}, 'c', 0xf42a41},
        {"kr", Layout::Horizontal, {0xffffff}, 'c', 0xcd2e3a},
        {"cn vn vi", Layout::Horizontal, {0xda251d}, 's', 0xffde00},
        {"ma", Layout::Horizontal, {0xc1272d}, 's', 0x006233},
        {"tr", Layout::Horizontal, {0xe30a17}, 'm', 0xffffff},
        {"pk", Layout::Horizontal, {0x01411c}, 'm', 0xffffff},
        {"sa", Layout::Horizontal, {0x006c35}, 0, 0},
        {"ch", Layout::Horizontal, {0xda291c}, '+', 0xffffff},
        {"dk", Layout::Horizontal, {0xc8102e}, 'x', 0xffffff},
        {"se", Layout::Horizontal, {0x006aa7}, 'x', 0xfecc00},
        {"no", Layout::Horizontal, {0xba0c2f}, 'x', 0x00205b},
        {"fi", Layout::Horizontal, {0xffffff}, 'x', 0x002f6c},
        {"us my", Layout::Horizontal, {0xb22234, 0xffffff, 0xb22234, 0xffffff, 0xb22234, 0xffffff, 0xb22234}, 'u', 0x3c3b6e},
        {"gb en", Layout::Horizontal, {0x012169}, 'k', 0xc8102e},
        {"au nz", Layout::Horizontal, {0x012169}, 's', 0xffffff},
        {"br", Layout::Horizontal, {0x009c3b}, 'd', 0xffdf00},
        {"il", Layout::Horizontal, {0xffffff, 0x0038b8, 0xffffff, 0xffffff, 0x0038b8, 0xffffff}, 0, 0},
        {"gr", Layout::Horizontal, {0x0d5eaf, 0xffffff, 0x0d5eaf, 0xffffff, 0x0d5eaf, 0xffffff, 0x0d5eaf}, 0, 0},
        {"cz", Layout::Horizontal, {0xffffff, 0xd7141a}, 't', 0x11457e},
        {"ph", Layout::Horizontal, {0x0038a8, 0xce1126}, 't', 0xffffff},
        {"cl", Layout::Horizontal, {0xffffff, 0xd52b1e}, 'u', 0x0039a6},
        {"sg", Layout::Horizontal, {0xef3340, 0xffffff}, 0, 0},
        {"tw", Layout::Horizontal, {0xfe0000}, 'u', 0x000095},
        {"hk", Layout::Horizontal, {0xde2910}, 'c', 0xffffff},
        {"ae", Layout::Horizontal, {0x00732f, 0xffffff, 0x000000}, 't', 0xff0000},
        {"kz", Layout::Horizontal, {0x00afca}, 'c', 0xfec50c},
        {"za", Layout::Horizontal, {0xe03c31, 0x007749, 0x001489}, 't', 0x000000},
    };
    return kFlags;
}

// Finds the first design that lists the code, or null when none does. The design belongs to the
// table, so the caller must not free it.
const FlagDesign* FlagFor(const std::string& code) {
    for (const FlagDesign& f : Flags()) {
        // Spaces are put round both the list and the code so that only whole codes match: "vn" is
        // found in " cn vn vi ", while "n" is not.
        std::string codes = std::string(" ") + f.codes + " ";
        if (codes.find(" " + code + " ") != std::string::npos) return &f;
    }
    return nullptr;
}

void Flag(Canvas& c, const std::string& code) {
    float w = float(c.Width()), h = float(c.Height());
    const FlagDesign* f = FlagFor(code);
    if (!f) {
        // A banner in the code's own colours with the code written on it.
        Rgba a = HashColour(code, 0.6f, 0.75f), b = HashColour(code + "!", 0.5f, 0.95f);
        // The first colour fills the canvas and the second covers the lowest third. The second is
        // hashed from the code with "!" added, which usually gives it another hue.
        c.Rect(0, 0, w, h, a);
        c.Rect(0, h * 0.66f, w, h, b);
        c.Text(code, w / 2, h * 0.38f, h * 0.07f, kWhite);
        return;
    }
    size_t n = f->stripes.size();
    // Both edges are computed from the index, so a stripe ends exactly where the next begins.
    // Three stripes on 64 pixels meet at 21.33 and 42.67, and the last reaches the far edge.
    for (size_t i = 0; i < n; ++i) {
        Rgba col = Hex(f->stripes[i]);
        if (f->layout == Layout::Horizontal) c.Rect(0, h * float(i) / float(n), w, h * float(i + 1) / float(n), col);
        else c.Rect(w * float(i) / float(n), 0, w * float(i + 1) / float(n), h, col);
    }
    Rgba e = Hex(f->emblemColour);
    switch (f->emblem) {
    case 'c': c.Circle(w / 2, h / 2, h * 0.22f, e); break;
    case 's': c.Star(w / 2, h / 2, h * 0.26f, h * 0.11f, 5, 0, e); break;
    case 'm':
        c.Circle(w * 0.45f, h / 2, h * 0.26f, e);
        // A second disc in the field's colour, slightly to the right, bites the crescent out of
        // the first. It uses the first stripe, so it blends in only on a one-colour field, as in
        // both designs that use it.
        c.Circle(w * 0.5f, h / 2, h * 0.21f, Hex(f->stripes[0]));
        c.Star(w * 0.66f, h / 2, h * 0.1f, h * 0.04f, 5, 0, e);
        break;
    case '+': Cross(c, w / 2, h / 2, h * 0.3f, e); break;
    case 'x':
        // White bars go down first, wider than the coloured ones, so a white edge is left round
        // the cross. Where the emblem itself is white the two simply merge.
        c.Rect(w * 0.3f, 0, w * 0.42f, h, Hex(0xffffff));
        c.Rect(0, h * 0.4f, w, h * 0.6f, Hex(0xffffff));
        c.Rect(w * 0.32f, 0, w * 0.4f, h, e);
        c.Rect(0, h * 0.43f, w, h * 0.57f, e);
        break;
    // With more than two stripes the corner is 4/7 of the height, ending on the fourth edge of a
    // seven-stripe flag. Otherwise it is half, which matches the upper of two stripes.
    case 'u': c.Rect(0, 0, w * 0.42f, h * (n > 2 ? 4.0f / 7.0f : 0.5f), e); break;
    case 'k':
        // Order matters: the white diagonals, the thin coloured ones on them, then the upright
        // cross in the same two steps. The upright cross must come last to cover the middle of the
        // diagonals.
        c.Line({0, 0}, {w, h}, h * 0.2f, Hex(0xffffff));
        c.Line({0, h}, {w, 0}, h * 0.2f, Hex(0xffffff));
        c.Line({0, 0}, {w, h}, h * 0.07f, e);
        c.Line({0, h}, {w, 0}, h * 0.07f, e);
        c.Rect(w * 0.42f, 0, w * 0.58f, h, Hex(0xffffff));
        c.Rect(0, h * 0.36f, w, h * 0.64f, Hex(0xffffff));
        c.Rect(w * 0.45f, 0, w * 0.55f, h, e);
        c.Rect(0, h * 0.41f, w, h * 0.59f, e);
        break;
    case 'd':
        c.Polygon({{w * 0.08f, h / 2}, {w / 2, h * 0.1f}, {w * 0.92f, h / 2}, {w / 2, h * 0.9f}}, e);
        // The disc's colour is fixed here, as the design holds only one emblem colour and the
        // diamond takes it.
        c.Circle(w / 2, h / 2, h * 0.2f, Hex(0x002776));
        break;
    case 't': c.Polygon({{0, 0}, {w * 0.4f, h / 2}, {0, h}}, e); break;
    default: break;
    }
}

void MapBackground(Canvas& c, const std::string& name) {
    float w = float(c.Width()), h = float(c.Height());
    std::string core = name;
    // The longer prefix is tried first; otherwise "BG_Map_X" would lose only "BG_" and be titled
    // "Map X".
    for (const char* p : {"BG_Map_", "BG_"})
        if (Starts(core, p)) {
            core = core.substr(std::string(p).size());
            break;
        }
    // With prefix and ending gone, "BG_Map_X", "X_Feature" and "X_SelectionButton" all come down
    // to "X", so one map gets the same ground, blocks and title in its different pictures.
    for (const char* sfx : {"_Feature", "_SelectionButton"})
        if (Ends(core, sfx)) core.resize(core.size() - std::string(sfx).size());
    const bool zombie = Has(name, "Zombie");
    // Grass, sand, asphalt or earth, picked by the map's name; zombie levels are darker.
    static const uint32_t kGrounds[] = {0x4f7a3a, 0x9c8a5a, 0x55595f, 0x6b5a3e};
    // The zombie test comes first, so a zombie training map gets the dark ground. Other names pick
    // one of four grounds by hash.
    Rgba ground = zombie ? Hex(0x3b3a2e) : Has(core, "Training") ? Hex(kGrounds[0]) : Hex(kGrounds[NameHash(core) % 4u]);
    c.VerticalGradient(Shade(ground, 1.2f), Shade(ground, 0.7f));
    // Seen from above: a grid of streets and blocks of buildings.
    uint32_t seed = NameHash(core);
    // At a height of 288 a street is about 20 pixels wide, a row 92 high and a column 111 wide.
    float street = h * 0.07f, cell = h * 0.32f;
    // Starting half a cell above and a third of a cell left of the canvas makes the edges cut
    // through blocks, as if the town went on.
    for (float y = -cell / 2; y < h; y += cell)
        for (float x = -cell / 3; x < w; x += cell * 1.2f) {
            // Moves the seed on once for each block. Unsigned arithmetic wraps by definition, so
            // the sequence depends only on the map's name, and adding or skipping a step would
            // change the blocks that follow.
            seed = seed * 1664525u + 1013904223u;
            // The seed's top eight bits, divided by 255, give a blend from 0 to 1 for zombie
            // roofs. For the others its top twelve bits are hashed to a tint, mixed into grey at
            // 35%.
            Rgba roof = zombie ? Mix(Hex(0x4a4034), Hex(0x6b5a45), float(seed >> 24) / 255.0f)
                               : Mix(Hex(0x9aa3ad), HashColour(std::to_string(seed >> 20), 0.3f, 0.75f), 0.35f);
            // Shrinks the block by 0 to 7 eighths of a street, at most about 17.6 pixels, so
            // buildings differ in size.
            float inset = float((seed >> 8) % 8u) / 8.0f * street;
            // The shadow is drawn first and at full size. The roof stops 0.3 of a street short on
            // the right and at the bottom, and the shadow shows there.
            c.Rect(x + street + inset, y + street, x + cell * 1.2f - inset, y + cell - inset / 2, Hex(0x000000, 0.25f));
            c.Rect(x + street + inset, y + street, x + cell * 1.2f - inset - street * 0.3f, y + cell - inset / 2 - street * 0.3f, roof);
        }
    // These loops must use the same start and step as the block loops, or the streets would run
    // over the roofs.
    for (float x = -cell / 3; x < w; x += cell * 1.2f) c.Rect(x, 0, x + street, h, Hex(0x3a3d42, 0.85f));
    for (float y = -cell / 2; y < h; y += cell) c.Rect(0, y, w, y + street, Hex(0x3a3d42, 0.85f));
    c.Rect(0, h * 0.78f, w, h, Hex(0x000000, 0.35f));
    std::string title;
    for (char ch : core) title += ch == '_' ? ' ' : ch;
    // Same fitting as in Label, but by height and with 90% of the width allowed. An empty title is
    // covered by the lower bound of 1.
    float cellSize = std::min(h * 0.022f, w * 0.9f / std::max(1.0f, Canvas::TextWidth(title, 1.0f)));
    c.Text(title, w / 2, h * 0.89f, cellSize, kWhite);
}

void Marker(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const bool dead = Has(name, "dead");
    Rgba colour = dead ? Hex(0x8a8f98) : Hex(0xffffff);
    c.Circle(m, m, s * 0.42f, Hex(0x000000, 0.35f));
    // An arrowhead pointing up. Its third point is pulled in to 0.66 to make the notch at the
    // back, so the outline is concave.
    c.Polygon({{m, s * 0.1f}, {m + s * 0.32f, s * 0.84f}, {m, s * 0.66f}, {m - s * 0.32f, s * 0.84f}}, colour);
    if (dead) {
        c.Line({m - s * 0.3f, m - s * 0.3f}, {m + s * 0.3f, m + s * 0.3f}, s * 0.09f, Hex(0xd63a3a));
        c.Line({m - s * 0.3f, m + s * 0.3f}, {m + s * 0.3f, m - s * 0.3f}, s * 0.09f, Hex(0xd63a3a));
    }
}

// The mood is the text after "emoji_". Unknown moods are not an error: they get round eyes and a
// straight mouth.
void Emoji(Canvas& c, const std::string& mood) {
    float s = float(c.Width()), m = s / 2;
    c.Circle(m, m + s * 0.02f, s * 0.44f, kShadow);
    c.Circle(m, m, s * 0.44f, Hex(0xffcc33));
    c.Circle(m, m, s * 0.38f, Hex(0xffd95a));
    float ey = m - s * 0.08f;
    // Eyes and mouth are chosen by two separate chains, so a mood may appear in one and fall
    // through the other. "dead" has crossed eyes but the default mouth, and "cry" has the default
    // eyes but its own mouth.
    if (mood == "dead") {
        for (float ex : {m - s * 0.15f, m + s * 0.15f}) {
            c.Line({ex - s * 0.06f, ey - s * 0.06f}, {ex + s * 0.06f, ey + s * 0.06f}, s * 0.04f, kInk);
            c.Line({ex - s * 0.06f, ey + s * 0.06f}, {ex + s * 0.06f, ey - s * 0.06f}, s * 0.04f, kInk);
        }
    } else if (mood == "cool") {
        c.RoundRect(m - s * 0.3f, ey - s * 0.07f, m - s * 0.02f, ey + s * 0.07f, s * 0.04f, kInk);
        c.RoundRect(m + s * 0.02f, ey - s * 0.07f, m + s * 0.3f, ey + s * 0.07f, s * 0.04f, kInk);
    } else if (mood == "angry") {
        c.Line({m - s * 0.24f, ey - s * 0.12f}, {m - s * 0.06f, ey - s * 0.04f}, s * 0.04f, kInk);
        c.Line({m + s * 0.24f, ey - s * 0.12f}, {m + s * 0.06f, ey - s * 0.04f}, s * 0.04f, kInk);
        c.Circle(m - s * 0.14f, ey + s * 0.03f, s * 0.04f, kInk);
        c.Circle(m + s * 0.14f, ey + s * 0.03f, s * 0.04f, kInk);
    } else {
        c.Circle(m - s * 0.14f, ey, s * 0.045f, kInk);
        // "silly" enlarges the right eye only.
        c.Circle(m + s * 0.14f, ey, mood == "silly" ? s * 0.07f : s * 0.045f, kInk);
    }
    float my = m + s * 0.15f;
    if (mood == "bigsmile" || mood == "silly" || mood == "cool") {
        c.Ellipse(m, my, s * 0.2f, s * 0.12f, kInk);
        // Hides the upper half of the ellipse in the face's colour, leaving a grin. It must match
        // the inner face disc, or a box would show.
        c.Rect(m - s * 0.22f, my - s * 0.13f, m + s * 0.22f, my - s * 0.01f, Hex(0xffd95a));
        if (mood == "silly") c.Ellipse(m + s * 0.05f, my + s * 0.1f, s * 0.07f, s * 0.06f, Hex(0xe84a5f));
    } else if (mood == "kiss") {
        c.Ring(m, my, s * 0.06f, s * 0.03f, kInk);
        c.Star(m + s * 0.26f, m - s * 0.26f, s * 0.08f, s * 0.04f, 5, 0, Hex(0xe84a5f));
    } else if (mood == "cry" || mood == "disappoint" || mood == "angry") {
        // The face-coloured rectangle that follows hides all but the top of this ring, leaving a
        // shallow arch, and the straight stroke then closes it from below.
        c.Ring(m, my + s * 0.12f, s * 0.14f, s * 0.035f, kInk);
        c.Rect(m - s * 0.16f, my + s * 0.02f, m + s * 0.16f, my + s * 0.28f, Hex(0xffd95a));
        c.Ring(m, my + s * 0.12f, s * 0.14f, s * 0.035f, Hex(0xffd95a, 0));
        c.Line({m - s * 0.12f, my + s * 0.04f}, {m + s * 0.12f, my + s * 0.04f}, s * 0.035f, kInk);
        if (mood == "cry") c.Ellipse(m - s * 0.16f, ey + s * 0.14f, s * 0.035f, s * 0.07f, Hex(0x5ab4ff));
    } else {
        c.Line({m - s * 0.1f, my}, {m + s * 0.1f, my}, s * 0.04f, kInk);
    }
}

// Draws only the chest, so the caller has to paint the tile first.
void Chest(Canvas& c, bool open, Rgba wood) {
    float s = float(c.Width()), m = s / 2;
    if (open) {
        // When open, the glow lies furthest back and the lid stands in front of it. The body comes
        // later and covers the lid's lower edge.
        c.Circle(m, m - s * 0.04f, s * 0.3f, Hex(0xfff3b0, 0.45f));
        c.Polygon({{m - s * 0.3f, m - s * 0.08f}, {m + s * 0.3f, m - s * 0.08f}, {m + s * 0.24f, m - s * 0.36f}, {m - s * 0.24f, m - s * 0.36f}},
                  Shade(wood, 0.8f));
    } else {
        c.RoundRect(m - s * 0.32f, m - s * 0.26f, m + s * 0.32f, m, s * 0.08f, Shade(wood, 1.1f));
    }
    c.RoundRect(m - s * 0.32f, m - s * 0.02f, m + s * 0.32f, m + s * 0.3f, s * 0.04f, wood);
    c.Rect(m - s * 0.32f, m - s * 0.02f, m + s * 0.32f, m + s * 0.04f, Hex(0xc9a227));
    c.RoundRect(m - s * 0.06f, m - s * 0.06f, m + s * 0.06f, m + s * 0.1f, s * 0.02f, Hex(0xe6c14a));
    // The coin must be last: its lower part reaches over the clasp and the body, which would
    // otherwise hide it.
    if (open) Coin(c, m, m - s * 0.06f, s * 0.1f);
}

void Present(Canvas& c, bool open, Rgba paper) {
    float s = float(c.Width()), m = s / 2;
    c.Rect(m - s * 0.28f, m - s * 0.04f, m + s * 0.28f, m + s * 0.32f, paper);
    c.Rect(m - s * 0.05f, m - s * 0.04f, m + s * 0.05f, m + s * 0.32f, Hex(0xffd54a));
    // One offset is added to both x and y of the lid and the bow, so when open they move together
    // up and to the left, by about 18 pixels of 128.
    float lid = open ? -s * 0.14f : 0;
    c.Rect(m - s * 0.32f + lid, m - s * 0.16f + lid, m + s * 0.32f + lid, m - s * 0.04f + lid, Shade(paper, 1.2f));
    c.Ellipse(m - s * 0.1f + lid, m - s * 0.22f + lid, s * 0.1f, s * 0.06f, Hex(0xffd54a));
    c.Ellipse(m + s * 0.1f + lid, m - s * 0.22f + lid, s * 0.1f, s * 0.06f, Hex(0xffd54a));
    if (open) c.Star(m, m - s * 0.1f, s * 0.14f, s * 0.06f, 5, 0, Hex(0xfff3b0));
}

void Icon(Canvas& c, const std::string& name) {
    float s = float(c.Width()), m = s / 2;
    const std::string core = Core(name);
    // Six is the length of "emoji_". A face needs no tile, so this returns before one is drawn.
    if (Starts(name, "emoji_")) return Emoji(c, name.substr(6));
    // Looks at the full name, because Core has already cut "_Opened_Icon" away.
    const bool opened = Has(name, "Opened");
    // This test comes before the others, so a name with both "Box" and "GiftPack" is drawn as a
    // chest.
    if (Has(core, "Chest") || Has(core, "Box")) {
        Tile(c, Has(core, "Gemstone") ? Hex(0x3a2f5c) : Has(core, "SecondWeapon") ? Hex(0x4a2f2f) : Hex(0x2f3f5c));
        return Chest(c, opened, Has(core, "Gemstone") ? Hex(0x6a4fb0) : Hex(0x9c6331));
    }
    if (Has(core, "GiftPack")) {
        Tile(c, Hex(0x2d4a6b));
        // The paper's colour comes from the core, which no longer says "Opened", so the open and
        // closed pictures of a pack match.
        return Present(c, opened, HashColour(core, 0.6f, 0.8f));
    }
    if (core == "EXP") {
        Tile(c, Hex(0x3b2a66));
        c.Star(m, m, s * 0.34f, s * 0.15f, 5, 0, Hex(0xb388ff));
        return Label(c, "XP", m + s * 0.05f, kWhite);
    }
    if (Has(core, "Ticket")) {
        Tile(c, Hex(0x5c2f4a));
        c.RoundRect(m - s * 0.32f, m - s * 0.16f, m + s * 0.32f, m + s * 0.16f, s * 0.04f, Hex(0xf7a8c4));
        // Two discs in the tile's colour look like notches cut from the ticket's ends, so they
        // have to change whenever the tile does.
        c.Circle(m - s * 0.32f, m, s * 0.06f, Hex(0x5c2f4a));
        c.Circle(m + s * 0.32f, m, s * 0.06f, Hex(0x5c2f4a));
        return c.Star(m, m, s * 0.1f, s * 0.045f, 5, 0, Hex(0xb0306a));
    }
    if (Starts(core, "Quest")) {
        // Quests and achievements: a target with the goal's initials.
        Rgba colour = HashColour(core, 0.55f, 0.75f);
        Tile(c, Shade(colour, 0.5f));
        c.Circle(m, m - s * 0.06f, s * 0.26f, Hex(0xf2f2f2));
        c.Circle(m, m - s * 0.06f, s * 0.19f, colour);
        c.Circle(m, m - s * 0.06f, s * 0.11f, Hex(0xf2f2f2));
        c.Circle(m, m - s * 0.06f, s * 0.05f, colour);
        // Cuts "Quest" so that its Q is not one of the three letters: "Quest_UsingItem_Bomb" gives
        // "UIB" rather than "QUI". The prefix has been checked, so position 5 can't be past the
        // end; a bare "Quest" leaves nothing and shows "?".
        return Label(c, Initials(core.substr(5)), s * 0.78f, kWhite);
    }
    // Anything else: a tile in the name's colour with its initials and number.
    Tile(c, HashColour(core, 0.55f, 0.7f));
    c.Star(m, m - s * 0.12f, s * 0.22f, s * 0.1f, 5, 0, Hex(0xffffff, 0.35f));
    Label(c, Initials(core), m + s * 0.16f, kWhite);
    // The badge appears only when the name has a number: "VIP_01_Icon" shows "VIP" with a 1 in the
    // corner, and a name without digits has no disc.
    if (std::string n = NumberLabel(core); !n.empty()) {
        c.Circle(s * 0.76f, s * 0.24f, s * 0.13f, Hex(0xd63a3a));
        c.Text(n, s * 0.76f, s * 0.24f, s * 0.032f, kWhite);
    }
}

}  // namespace

const char* KindName(SpriteKind kind) {
    // Indexed by the enum's value, so the order must follow SpriteKind, and a new kind needs its
    // name at the same place. The strings are literals, so the caller may keep the pointer.
    static const char* kNames[] = {"currency", "item", "buff", "weapon", "skin", "gemstone", "tier", "rank", "flag", "map background", "marker", "icon"};
    return kNames[int(kind)];
}

SpriteKind KindOf(const std::string& name) {
    // Order settles names that fit several rows: "GemstoneChest" stands before "Gemstone", so a
    // chest is drawn as an icon and not as a gem. A name that fits no row is an icon too.
    for (const Pattern& p : kPatterns)
        if (Fits(p, name)) return p.kind;
    return SpriteKind::Icon;
}

Picture DrawSprite(const std::string& name) {
    SpriteKind kind = KindOf(name);
    // The default square suits the painters that scale by width. Flags are 3:2 and map backgrounds
    // 16:9.
    int w = 128, h = 128;
    if (kind == SpriteKind::Flag) w = 96, h = 64;
    if (kind == SpriteKind::MapBackground) w = 512, h = 288;
    Canvas c(w, h);
    // Starts fully transparent, so whatever a painter leaves uncovered, such as the area outside a
    // tile's rounded corners, stays see-through.
    c.Clear({0, 0, 0, 0});
    // There is no default case: a kind added without a painter here would come out as an empty,
    // transparent picture.
    switch (kind) {
    case SpriteKind::Currency: Currency(c, name); break;
    case SpriteKind::Item: Item(c, name); break;
    case SpriteKind::Buff: Buff(c, name); break;
    case SpriteKind::Weapon: Weapon(c, name); break;
    case SpriteKind::Skin: Skin(c, name); break;
    case SpriteKind::Gemstone: Gemstone(c, name); break;
    case SpriteKind::Tier: Tier(c, name); break;
    case SpriteKind::Rank: Rank(c, name); break;
    case SpriteKind::Flag: Flag(c, name); break;
    case SpriteKind::MapBackground: MapBackground(c, name); break;
    case SpriteKind::Marker: Marker(c, name); break;
    case SpriteKind::Icon: Icon(c, name); break;
    }
    return {w, h, c.Pixels()};
}

}  // namespace art
