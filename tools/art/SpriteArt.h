#pragma once
// The game's pictures, drawn by code. A sprite name falls into a category by a small table of
// name patterns; each category has its own look, with details chosen from the name (the item,
// the weapon's number, the tier, the rank, the country) and a fallback look for names it does
// not know, so new content gets a fitting picture without new code.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

enum class SpriteKind { Currency, Item, Buff, Weapon, Skin, Gemstone, Tier, Rank, Flag, MapBackground, Marker, Icon };
const char* KindName(SpriteKind kind);

// The first pattern of the table the name fits; Icon for anything else.
SpriteKind KindOf(const std::string& name);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};
Picture DrawSprite(const std::string& name);

}  // namespace art
