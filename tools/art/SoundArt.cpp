/*
 * Synthesises the game's sounds from nothing but their clip paths, and packs them as WAV data. A
 * path is matched against a pattern table to get a kind, the kind picks a recipe, and the recipe
 * mixes tones and noise into a Track, which is scaled to a set peak and returned as 16-bit mono
 * samples. Randomness is seeded from a hash of the name, so the same path gives the same sound on
 * each run, and renaming a clip can change it. The WAV reader accepts just the fixed header layout
 * that the writer produces.
 */
#include "tools/art/SoundArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/art/Painter.h"

namespace art {

namespace {

constexpr float kTau = 6.28318530717959f;
constexpr int kRate = 22050;

bool Has(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

// Float samples in -1..1, mixed into and clipped at the end.
class Track {
public:
    // The extra sample means that even a zero-length track has data. Ten seconds give 220501
    // samples.
    explicit Track(float seconds) : data(size_t(seconds * float(kRate)) + 1, 0.0f) {}
    size_t Size() const { return data.size(); }
    float& At(size_t i) { return data[i]; }

    enum class Wave { Sine, Square, Saw, Triangle };
    // A tone gliding from f0 to f1 over `len` seconds from `at`, with an attack and a decay.
    void Tone(float at, float len, float f0, float f1, float gain, Wave wave = Wave::Sine, float attack = 0.005f,
              float vibrato = 0) {
        // Tones add to what is already there, so they may overlap freely. Whatever runs past the
        // end of the track is cut off by the loop condition rather than making the track longer.
        size_t start = size_t(at * float(kRate)), n = size_t(len * float(kRate));
        float phase = 0;
        for (size_t i = 0; i < n && start + i < data.size(); ++i) {
            float t = float(i) / float(kRate), u = float(i) / float(n);
            float f = f0 + (f1 - f0) * u;
            // vibrato is a rate in Hz; the depth is fixed at 3 percent of the frequency.
            if (vibrato > 0) f *= 1 + 0.03f * std::sin(kTau * vibrato * t);
            // Phase is accumulated per sample, so it stays continuous while the frequency glides
            // or wobbles. Computing it as f * t would bend the pitch wrongly. Wrapping to 0..1
            // keeps float precision on long tones, and the square, saw and triangle shapes rely on
            // that range.
            phase += f / float(kRate);
            phase -= std::floor(phase);
            float v = 0;
            switch (wave) {
            case Wave::Sine: v = std::sin(kTau * phase); break;
            case Wave::Square: v = phase < 0.5f ? 0.6f : -0.6f; break;
            case Wave::Saw: v = (2 * phase - 1) * 0.7f; break;
            case Wave::Triangle: v = (phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase); break;
            }
            data[start + i] += v * gain * Envelope(t, len, attack);
        }
    }
    // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1 of the band).
    void Noise(float at, float len, float c0, float c1, float gain, uint32_t seed, float attack = 0.002f, bool swell = false) {
        size_t start = size_t(at * float(kRate)), n = size_t(len * float(kRate));
        float low = 0, high = 0;
        for (size_t i = 0; i < n && start + i < data.size(); ++i) {
            // A linear congruential step on wrapping 32-bit arithmetic. The caller's seed is
            // copied, so the same seed repeats the same noise.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits, shifted down by 2^23, give values from -1 up to just below 1.
            float white = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
            float u = float(i) / float(n), cut = c0 + (c1 - c0) * u;
            // With cut = 1 the noise passes unchanged, and smaller values follow it more slowly
            // and sound duller. A second smoothing with a fixed factor of a half comes next, and
            // its output is what gets mixed.
            low += cut * (white - low);
            high += 0.5f * (low - high);
            float t = float(i) / float(kRate);
            // A swell is half a sine wave: silent at both ends and loudest in the middle. It
            // ignores attack.
            float env = swell ? std::sin(kTau * 0.5f * u) : Envelope(t, len, attack);
            data[start + i] += high * gain * env * 2.5f;
        }
    }
    // Scales the whole track so that its loudest sample lands on peak. Gains in the recipes
    // therefore set only the balance between layers, not the final loudness. If the mix reaches
    // 1.7 and peak is 0.85, everything is halved and the loudest sample becomes 27852.
    std::vector<int16_t> Samples(float peak = 0.85f) const {
        float top = 0;
        for (float v : data) top = std::max(top, std::fabs(v));
        // A silent track has no peak to divide by and stays silent.
        float scale = top > 0 ? peak / top : 0;
        std::vector<int16_t> out(data.size());
        for (size_t i = 0; i < data.size(); ++i)
            out[i] = int16_t(std::lround(std::clamp(data[i] * scale, -1.0f, 1.0f) * 32767.0f));
        return out;
    }

private:
    // A quick attack, then an exponential decay to silence at the end.
    static float Envelope(float t, float len, float attack) {
        float a = attack > 0 ? std::min(1.0f, t / attack) : 1;
        // The fraction of time left is squared: halfway through, the level is 0.25, and at three
        // quarters it is 0.0625. It reaches 0 at len, so notes end without a click.
        float left = std::max(0.0f, 1 - t / len);
        return a * left * left;
    }
    std::vector<float> data;
};
using Wave = Track::Wave;

// Equal temperament, twelve steps to the octave: 0 gives 440 Hz, 12 gives 880 and -9 about 261.6.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f); }

// Reads the last run of digits in the name, so "a12_b3" gives 3. Without digits the fallback is
// returned.
int NumberIn(const std::string& name, int otherwise) {
    size_t i = name.find_last_of("0123456789");
    if (i == std::string::npos) return otherwise;
    size_t j = i;
    while (j > 0 && std::isdigit(static_cast<unsigned char>(name[j - 1]))) --j;
    // At most six digits are converted, which keeps stoi from throwing on a number too large for
    // int.
    return std::stoi(name.substr(j, std::min<size_t>(i - j + 1, 6)));
}

// Music: a looping four-chord progression with bass, chords and a melody drawn from the name.
Clip Music(const std::string& name) {
    // The whole path is searched and hashed here, folders included, unlike in the other recipes.
    const bool menu = Has(name, "menu");
    const bool zombie = Has(name, "gameplay_2");
    const float bpm = menu ? 96 : zombie ? 124 : 138;
    const float beat = 60.0f / bpm;
    const int bars = 4, beatsPerBar = 4;
    // Exactly sixteen beats, so the loop comes round in time. The menu's 96 bpm gives 0.625 s per
    // beat and 10 s in total.
    Track t(beat * float(bars * beatsPerBar));
    // Roots in semitones from A4, and minor or major.
    static const int kMenuRoots[] = {-9, -4, -7, -2};    // C, G, A, F-ish (major feel)
    static const int kBattleRoots[] = {-12, -4, -7, -5};  // A minor drive
    static const int kZombieRoots[] = {-12, -11, -7, -8};  // dark, chromatic
    const int* roots = menu ? kMenuRoots : zombie ? kZombieRoots : kBattleRoots;
    const bool minor = !menu;
    uint32_t seed = NameHash(name);
    for (int bar = 0; bar < bars; ++bar) {
        int root = roots[bar];
        float barAt = float(bar * beatsPerBar) * beat;
        int third = minor ? 3 : 4;
        // Root, third and fifth sound together for the whole bar. The third is what makes the
        // chord minor (3) or major (4).
        for (int k : {0, third, 7}) t.Tone(barAt, beat * float(beatsPerBar), Note(root + k), Note(root + k), 0.09f, Wave::Triangle, 0.05f);
        for (int b = 0; b < beatsPerBar * 2; ++b) {
            float at = barAt + float(b) * beat / 2;
            // The bass plays eighth notes an octave below the root and jumps to the fifth on b = 3
            // and b = 7. Each note stops at 90 percent of its slot, so repeated notes stay
            // separate.
            t.Tone(at, beat / 2 * 0.9f, Note(root - 12 + (b % 4 == 3 ? 7 : 0)), Note(root - 12 + (b % 4 == 3 ? 7 : 0)), 0.22f,
                   menu ? Wave::Sine : Wave::Saw, 0.004f);
            // Drums: a kick on the beat, a hat between, a snare on two and four (not in the menu).
            if (b % 2 == 0) t.Tone(at, 0.12f, 120, 45, menu ? 0.2f : 0.45f);
            if (!menu && b % 2 == 1) t.Noise(at, 0.04f, 0.9f, 0.9f, 0.12f, seed + uint32_t(b));
            // b = 2 and b = 6 are beats two and four. The seed mixes in b and bar so that each hit
            // has its own noise.
            if (!menu && b % 4 == 2) t.Noise(at, 0.15f, 0.5f, 0.3f, 0.3f, seed + 77u * uint32_t(b + bar));
        }
        // The melody: eighth notes on the chord's scale, chosen by the name's seed.
        static const int kMajor[] = {0, 2, 4, 7, 9, 12, 14};
        static const int kMinor[] = {0, 3, 5, 7, 10, 12, 15};
        for (int b = 0; b < beatsPerBar * 2; ++b) {
            // The seed advances on rests as well. It also carries over into the next bar, so
            // adding or removing a step changes the melody after it and the noise of later drums.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are below 4 in 4 of 16 cases, so about a quarter of the notes are
            // rests.
            if ((seed >> 28) < 4) continue;  // a rest now and then
            // Uses the upper bits, as the low bits of such a generator repeat quickly. The 7 must
            // match the length of both scale tables.
            int step = int((seed >> 16) % 7u);
            // The melody lies an octave above the root: root -12 with minor step 4 gives -12 + 12
            // + 10 = 10, about 784 Hz.
            int pitch = root + 12 + (minor ? kMinor[step] : kMajor[step]);
            t.Tone(barAt + float(b) * beat / 2, beat / 2 * 0.95f, Note(pitch), Note(pitch), 0.13f,
                   zombie ? Wave::Square : menu ? Wave::Sine : Wave::Triangle, 0.01f);
        }
    }
    return {kRate, t.Samples(0.7f)};
}

// Expects the file name without folders, since the number in it picks the gun. Numbers 11 and 12
// have recipes of their own, and the rest vary one bang.
Clip Shot(const std::string& name) {
    int n = NumberIn(name, 1);
    uint32_t seed = NameHash(name);
    if (n == 11) {
        // The beam gun hums rather than bangs.
        Track t(0.45f);
        t.Tone(0, 0.45f, 220, 180, 0.5f, Wave::Saw, 0.02f, 9);
        t.Tone(0, 0.45f, 660, 540, 0.2f, Wave::Square, 0.02f, 9);
        return {kRate, t.Samples()};
    }
    if (n == 12) {
        // The launcher: a hollow thump.
        Track t(0.4f);
        t.Tone(0, 0.35f, 160, 50, 0.8f);
        t.Noise(0, 0.2f, 0.3f, 0.05f, 0.4f, seed);
        return {kRate, t.Samples()};
    }
    // Length repeats every six numbers, the noise cut-off and thump pitch every eight, so nearby
    // guns differ. Number 3 lasts 0.18 s, opens at a cut-off of 0.83 and thumps from 160 Hz.
    float len = 0.12f + 0.03f * float((n - 1) % 6);
    Track t(len + 0.05f);
    t.Noise(0, len, 0.95f - 0.06f * float((n - 1) % 8), 0.08f, 1.0f, seed, 0.0005f);
    t.Tone(0, len * 0.6f, 190.0f - 10.0f * float(n % 8), 60, 0.5f);
    return {kRate, t.Samples()};
}

Clip Sfx(const std::string& path) {
    // Without a slash, find_last_of returns npos, and adding 1 wraps to 0, so the whole path is
    // kept. The kind is still looked up from the full path, because some patterns match folders.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const uint32_t seed = NameHash(name);
    const int n = NumberIn(name, 1);
    const std::string kind = SoundKindOf(path);
    if (kind == "click") {
        Track t(0.06f);
        float f = Has(name, "tick") || Has(name, "wheel") ? 1800 : 1100;
        t.Tone(0, 0.04f, f, f * 0.8f, 0.8f, Wave::Sine, 0.001f);
        t.Noise(0, 0.015f, 0.9f, 0.9f, 0.3f, seed);
        return {kRate, t.Samples(0.6f)};
    }
    if (kind == "pop") {
        Track t(0.09f);
        t.Tone(0, 0.08f, 420, 980, 0.8f, Wave::Sine, 0.002f);
        return {kRate, t.Samples(0.6f)};
    }
    if (kind == "whoosh") {
        float len = Has(name, "axe") ? 0.32f : Has(name, "sword") ? 0.24f : Has(name, "throw") ? 0.3f : 0.22f;
        float bright = Has(name, "axe") ? 0.25f : Has(name, "sword") ? 0.6f : 0.4f;
        Track t(len);
        // Uses the swell, so the noise rises and fades like something passing by. The cut-off
        // opens as it goes, and the number in the name makes it up to 0.1 brighter.
        t.Noise(0, len, bright * 0.4f, bright + 0.05f * float(n % 3), 1.0f, seed, 0, true);
        if (Has(name, "Attack")) t.Tone(len * 0.5f, len * 0.5f, 900.0f + 150.0f * float(n), 700, 0.15f, Wave::Triangle);
        return {kRate, t.Samples(0.7f)};
    }
    if (kind == "reward") {
        // A rising arpeggio; bigger rewards go higher and last longer.
        static const int kSteps[] = {0, 4, 7, 12, 16};
        // Must not exceed the five entries of kSteps. Ordinary rewards get 3 or 4 notes, depending
        // on the seed.
        int notes = Has(name, "congratulation") || Has(name, "breakthrough") || Has(name, "openGift") ? 5 : 3 + int(seed % 2u);
        float step = 0.085f;
        // The added 0.4 s leaves room for the last notes to ring. Five notes give 0.825 s, the
        // last starting at 0.34 s.
        Track t(step * float(notes) + 0.4f);
        int base = 3 + int(seed % 5u);
        for (int i = 0; i < notes; ++i)
            t.Tone(step * float(i), 0.35f, Note(base + kSteps[i]), Note(base + kSteps[i]), 0.5f, Wave::Triangle, 0.004f);
        t.Tone(step * float(notes - 1), 0.4f, Note(base + kSteps[notes - 1] + 12), Note(base + kSteps[notes - 1] + 12), 0.15f);
        return {kRate, t.Samples(0.7f)};
    }
    if (kind == "coin") {
        Track t(0.35f);
        // Each pickItem number raises the pitch by a semitone. The factor 1.335 is close to five
        // semitones, a fourth, so the second note answers higher.
        float a = Has(name, "pickItem") ? Note(10 + n) : Note(14), b = a * 1.335f;
        t.Tone(0, 0.09f, a, a, 0.6f, Wave::Square, 0.001f);
        t.Tone(0.07f, 0.28f, b, b, 0.6f, Wave::Square, 0.001f);
        return {kRate, t.Samples(0.5f)};
    }
    if (kind == "equip") {
        Track t(0.2f);
        t.Noise(0, 0.05f, 0.9f, 0.6f, 0.6f, seed);
        t.Tone(0.01f, 0.18f, 1250, 1250, 0.4f, Wave::Triangle);
        t.Tone(0.01f, 0.18f, 1870, 1870, 0.2f);
        return {kRate, t.Samples(0.6f)};
    }
    if (kind == "power") {
        float len = Has(name, "upgrading") ? 1.2f : 0.7f;
        Track t(len);
        float f0 = Has(name, "heal") ? 400 : Has(name, "shield") ? 250 : 200;
        t.Tone(0, len, f0, f0 * 3, 0.5f, Wave::Triangle, 0.08f, 6);
        // A second voice a fifth above the first. Both triple in pitch, so the interval holds
        // throughout, while their different vibrato rates keep them from wobbling in step.
        t.Tone(0, len, f0 * 1.5f, f0 * 4.5f, 0.2f, Wave::Sine, 0.1f, 7);
        if (Has(name, "shield")) t.Noise(0, len, 0.2f, 0.5f, 0.2f, seed, 0, true);
        return {kRate, t.Samples(0.7f)};
    }
    if (kind == "death") {
        Track t(0.7f);
        t.Tone(0, 0.65f, 520, 110, 0.6f, Wave::Square, 0.005f);
        t.Noise(0, 0.2f, 0.5f, 0.1f, 0.3f, seed);
        return {kRate, t.Samples(0.7f)};
    }
    if (kind == "kill") {
        Track t(0.45f);
        t.Tone(0, 0.1f, Note(7), Note(7), 0.5f, Wave::Square);
        t.Tone(0.09f, 0.3f, Note(14), Note(19), 0.5f, Wave::Square);
        return {kRate, t.Samples(0.6f)};
    }
    if (kind == "beep") {
        // Compared exactly, so a longer name that merely contains it falls through to the alarm or
        // the plain beep.
        const bool go = name == "snd_go";
        const bool alarm = Has(name, "lockedTarget");
        Track t(go ? 0.6f : alarm ? 0.4f : 0.25f);
        if (go) {
            for (int k : {0, 4, 7}) t.Tone(0, 0.55f, Note(12 + k), Note(12 + k), 0.35f, Wave::Square, 0.004f);
        } else if (alarm) {
            t.Tone(0, 0.14f, 1400, 1400, 0.6f, Wave::Square);
            t.Tone(0.18f, 0.14f, 1400, 1400, 0.6f, Wave::Square);
        } else {
            float f = Has(name, "Target") ? 1600 : 880;
            t.Tone(0, 0.2f, f, f, 0.6f, Wave::Square, 0.002f);
        }
        return {kRate, t.Samples(0.55f)};
    }
    if (kind == "step") {
        Track t(0.1f);
        t.Tone(0, 0.08f, 110, 60, 0.7f);
        t.Noise(0, 0.05f, 0.3f, 0.1f, 0.4f, seed);
        return {kRate, t.Samples(0.5f)};
    }
    if (kind == "rocket") {
        Track t(0.9f);
        // The cut-off opens from 0.1 to 0.5, so the roar brightens as it goes; the explosion below
        // does the reverse and sinks into a rumble.
        t.Noise(0, 0.9f, 0.1f, 0.5f, 1.0f, seed, 0.05f);
        t.Tone(0, 0.9f, 120, 300, 0.3f, Wave::Saw, 0.05f);
        return {kRate, t.Samples(0.7f)};
    }
    if (kind == "explosion") {
        Track t(1.4f);
        t.Noise(0, 1.4f, 0.35f, 0.02f, 1.0f, seed, 0.001f);
        t.Tone(0, 0.8f, 90, 30, 0.8f);
        return {kRate, t.Samples(0.9f)};
    }
    if (kind == "zombie") {
        // A growl: a low buzzing voice that wobbles, with breath.
        float f = 70.0f + 15.0f * float(n % 4);
        Track t(0.9f);
        t.Tone(0, 0.9f, f, f * 0.8f, 0.6f, Wave::Saw, 0.08f, 5.0f + float(n));
        // Starts slightly off the octave (2.02) and glides to exactly twice the first voice's end
        // pitch of 0.8 f, so the two beat against each other early on.
        t.Tone(0, 0.9f, f * 2.02f, f * 1.6f, 0.25f, Wave::Square, 0.1f, 4);
        t.Noise(0, 0.9f, 0.15f, 0.1f, 0.35f, seed, 0.1f);
        return {kRate, t.Samples(0.75f)};
    }
    // Something new: a short blip at a pitch of its own.
    Track t(0.15f);
    // The seed puts the start pitch between 500 and 1199 Hz. Kinds with no branch above end up
    // here too, including "blip".
    float f = 500.0f + float(seed % 700u);
    t.Tone(0, 0.14f, f, f * 1.2f, 0.6f, Wave::Triangle);
    return {kRate, t.Samples(0.6f)};
}

struct SoundPattern {
    const char* part;  // contained in the clip's path
    const char* kind;
};
// First match wins.
constexpr SoundPattern kSoundPatterns[] = {
    {"Audio/Musics/", "music"},
    {"GunShoot/", "shot"},
    {"snd_click", "click"},
    {"snd_tick", "click"},
    {"snd_wheel", "click"},
    {"snd_pop", "pop"},
    {"snd_showHide", "whoosh"},
    {"snd_throwItem", "whoosh"},
    {"Attack_", "whoosh"},
    {"snd_getReward", "reward"},
    {"snd_congratulation", "reward"},
    {"snd_openGift", "reward"},
    {"snd_special", "reward"},
    {"snd_upgraded", "reward"},
    {"snd_breakthrough", "reward"},
    {"snd_itemShowUp", "reward"},
    {"snd_targetAppear", "reward"},
    {"snd_buy", "coin"},
    {"snd_goldCollect", "coin"},
    {"snd_pickItem", "coin"},
    {"snd_equiped", "equip"},
    {"snd_upgrading", "power"},
    {"snd_powerUp", "power"},
    {"snd_heal", "power"},
    {"snd_shield", "power"},
    {"snd_dead", "death"},
    {"snd_killedEnemy", "kill"},
    {"ountdown", "beep"},
    {"snd_go", "beep"},
    {"snd_lockedTarget", "beep"},
    {"snd_footStep", "step"},
    {"snd_rocket", "rocket"},
    {"xplosion", "explosion"},
    {"snd_zombie", "zombie"},
};

}  // namespace

// Order in the table decides: "snd_goldCollect" also contains "snd_go" and is a coin only because
// that entry comes first. Likewise an "Attack_" clip is a whoosh even if its name contains
// "snd_zombie". Put narrower patterns before wider ones.
std::string SoundKindOf(const std::string& clipPath) {
    for (const SoundPattern& p : kSoundPatterns)
        if (Has(clipPath, p.part)) return p.kind;
    return "blip";
}

Clip SynthClip(const std::string& clipPath) {
    const std::string kind = SoundKindOf(clipPath);
    if (kind == "music") return Music(clipPath);
    if (kind == "shot") return Shot(clipPath.substr(clipPath.find_last_of('/') + 1));
    return Sfx(clipPath);
}

namespace {
// Writes the low byte first, as WAV requires, whatever the byte order of the machine. Get reverses
// it.
void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xff);
}
// Does no bounds check; the caller must make sure that at + bytes lies within the string.
uint32_t Get(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}
}  // namespace

std::string EncodeWav(const Clip& clip) {
    const uint32_t data = uint32_t(clip.samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight bytes: 44 header bytes minus 8, plus the samples. For
    // 100 samples data is 200, this field 236 and the whole string 244 bytes.
    Put(out, 36 + data, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, uint32_t(clip.rate), 4);
    // Bytes per second, then bytes per sample frame (2) and bits per sample (16). These follow
    // from mono 16-bit and must change together with the sample format.
    Put(out, uint32_t(clip.rate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, data, 4);
    for (int16_t s : clip.samples) Put(out, uint16_t(s), 2);
    return out;
}

// Returns false and leaves clip untouched if a check fails. The data chunk must start at byte 36,
// so a WAV with other chunks before it is rejected.
bool DecodeWav(const std::string& b, Clip& clip) {
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 || b.compare(36, 4, "data") != 0)
        return false;
    if (Get(b, 20, 2) != 1 || Get(b, 22, 2) != 1 || Get(b, 34, 2) != 16) return false;
    uint32_t data = Get(b, 40, 4);
    // An odd size cannot hold whole 16-bit samples, and a size beyond the remaining bytes would
    // read past the end. The subtraction cannot wrap, since at least 44 bytes were checked above.
    // Extra bytes after the data are ignored.
    if (data % 2 || data > b.size() - 44) return false;
    clip.rate = int(Get(b, 24, 4));
    clip.samples.resize(data / 2);
    for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = int16_t(uint16_t(Get(b, 44 + i * 2, 2)));
    return true;
}

}  // namespace art
