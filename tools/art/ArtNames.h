#pragma once
// Every sprite and sound the game can ask the resources for, listed from the shipped content
// (title data, maps, countries, languages) and the names the code builds itself. The picture and
// sound generators draw exactly these; the tests check each one resolves to a file.
#include <string>
#include <vector>

namespace art {

// Sprite resource names ("Gun_01_Icon", "GemIcon/GE", "fr"), sorted, each once.
std::vector<std::string> SpriteNames(const std::string& contentDir);

// Clip resource paths ("Audio/Sounds/snd_click", "Audio/Musics/msc_menu"), sorted, each once.
std::vector<std::string> ClipNames(const std::string& contentDir);

// Where a clip's WAV file lives under the content folder: "sounds/" + path + ".wav".
std::string ClipFile(const std::string& clipPath);
// Where a sprite's PNG file lives under the content folder: "sprites/" + name + ".png".
std::string SpriteFile(const std::string& spriteName);

}  // namespace art
