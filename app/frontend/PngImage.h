#pragma once
// Reads the sprite pictures under content/sprites: 8-bit PNG files, not interlaced (grey, grey
// with alpha, RGB, RGBA, palette).
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Fills width, height and RGBA rows top to bottom; false with a reason for anything else.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);

}  // namespace frontend
