#pragma once
// Reads the sprite pictures under content/sprites through libpng: any PNG it reads (grey, RGB,
// palette, with or without alpha, 16-bit, interlaced) comes out as 8-bit RGBA.
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Pictures wider or taller than this are refused as broken.
inline constexpr unsigned kMaxPngSide = 8192;

// Fills width, height and RGBA rows top to bottom; false with a reason for anything else.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);

}  // namespace frontend
