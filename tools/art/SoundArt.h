#pragma once
// The game's sounds and music, synthesized: a clip's path picks its kind by a table of name
// patterns (clicks, whooshes, rewards, coins, shots, hits, deaths, explosions, zombies, beeps,
// music), and the name varies pitch and length within the kind. Unknown names get a short blip.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Clip {
    int rate = 22050;              // samples a second, mono
    std::vector<int16_t> samples;  // 16-bit PCM
};

// The sound for a clip resource path ("Audio/Sounds/snd_click", "Audio/Musics/msc_menu").
Clip SynthClip(const std::string& clipPath);
// The kind the table gives a path ("click", "music", ...), for tests and the tool's listing.
std::string SoundKindOf(const std::string& clipPath);

// A canonical 44-byte-header PCM WAV file.
std::string EncodeWav(const Clip& clip);
// Reads back a 16-bit mono PCM WAV as written above; false for anything else.
bool DecodeWav(const std::string& bytes, Clip& clip);

}  // namespace art
