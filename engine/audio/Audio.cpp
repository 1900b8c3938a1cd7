/*
 * Turns the calls made on audio sources into a log of records and a list of sounding voices, both
 * held by one recorder service per world. A source starts or stops its voices first and then
 * records the event, so stops that changed nothing can go unrecorded. Voices end by real time
 * rather than game time: IsSounding compares against the clip length, and an end-of-frame hook
 * removes those that have run out.
 */
#include "engine/audio/Audio.h"

#include <cstring>
#include <fstream>

#include "engine/World.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

AudioRecorder::AudioRecorder(World& w) : world(w) {
    hook = world.AddPhaseHook(FramePhase::EndOfFrame, [this](World&) { Expire(); });
}

// The hook's lambda captures this recorder, so it must be gone before the recorder is.
AudioRecorder::~AudioRecorder() { world.RemovePhaseHook(hook); }

std::vector<std::string> AudioRecorder::Summary() const {
    std::vector<std::string> out;
    for (auto& r : records) out.push_back(r.clip.empty() ? r.kind : r.kind + " " + r.clip);
    return out;
}

namespace {
// Seconds of sound in a PCM WAV file; 0 when it is not one.
double WavLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[12];
    if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    // Walks the chunks after the 12-byte RIFF head until "data" turns up, giving up after 64
    // chunks or at a short read.
    for (int guard = 0; guard < 64; ++guard) {
        char id[4];
        unsigned char sz[4];
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(sz), 4)) return 0;
        // Sizes are little-endian in the file; building them byte by byte gives the same value on
        // every host.
        uint32_t size = uint32_t(sz[0]) | uint32_t(sz[1]) << 8 | uint32_t(sz[2]) << 16 | uint32_t(sz[3]) << 24;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            byteRate = uint32_t(fmt[8]) | uint32_t(fmt[9]) << 8 | uint32_t(fmt[10]) << 16 | uint32_t(fmt[11]) << 24;
            // Sixteen bytes of the chunk are already read, and odd-sized chunks carry a pad byte:
            // size 18 skips 2 more, size 16 none.
            in.seekg(long(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // 176400 bytes of data at 88200 bytes per second last 2 seconds. Data met before a
            // usable "fmt " chunk leaves byteRate at 0, and so the length.
            return byteRate ? double(size) / double(byteRate) : 0;
        } else {
            in.seekg(long(size + (size & 1)), std::ios::cur);
        }
    }
    return 0;
}
}  // namespace

double AudioRecorder::ClipLength(const AudioClip& clip) {
    if (auto it = lengths.find(clip.path); it != lengths.end()) return it->second;
    double len = clip.file.empty() ? 0 : WavLength(clip.file);
    // An unreadable or empty clip counts as 1 second, and that answer is remembered too, so the
    // file is read once per path. A length from SetClipLength is found above and wins.
    if (len <= 0) len = 1.0;
    lengths[clip.path] = len;
    return len;
}

void AudioRecorder::Record(AudioSource& s, const std::string& kind, const AudioClip* clip, float volume, bool loop) {
    // Drops half at once so the costly shift of the vector is rare: at the default limit, 20000
    // records become 10000 before the new one is added.
    if (limit && records.size() >= limit) records.erase(records.begin(), records.begin() + long(records.size() / 2));
    records.push_back({world.GetTime().frameCount, PathOf(s.GetGameObject()), kind, clip ? clip->path : std::string(), volume, loop, s.Mute()});
}

void AudioRecorder::Start(AudioSource& s, const AudioClip& clip, float volume, bool loop, bool oneShot) {
    voices.push_back({Ref<AudioSource>(&s), clip.path, volume, loop, oneShot, world.GetTime().realtimeSinceStartup, ClipLength(clip)});
}

bool AudioRecorder::StopVoices(const AudioSource& s, bool all) {
    size_t before = voices.size();
    // Voices whose source is gone are swept out along the way; the source's own one-shots stay
    // unless `all` is set.
    std::erase_if(voices, [&](const Voice& v) { return !v.source || (v.source.Get() == &s && (all || !v.oneShot)); });
    return voices.size() != before;
}

bool AudioRecorder::IsSounding(const AudioSource& s, bool mainOnly) const {
    double now = world.GetTime().realtimeSinceStartup;
    for (auto& v : voices)
        if (v.source.Get() == &s && (!mainOnly || !v.oneShot) && (v.loop || now - v.startedAt < v.length)) return true;
    return false;
}

void AudioRecorder::Expire() {
    double now = world.GetTime().realtimeSinceStartup;
    std::erase_if(voices, [now](const Voice& v) { return !v.source || (!v.loop && now - v.startedAt >= v.length); });
}

// ---- AudioSource ----

void AudioSource::SetClip(const std::string& path) { clip = GetWorld().GetResources().LoadClip(path); }

void AudioSource::SetMute(bool m) {
    if (mute == m) return;
    // Set before recording, since Record reads the source's mute state and the entry should show
    // the new one.
    mute = m;
    GetWorld().Service<AudioRecorder>().Record(*this, m ? "Mute" : "Unmute", nullptr, volume, loop);
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    auto& rec = GetWorld().Service<AudioRecorder>();
    // A source has one main voice: playing again replaces it, while its one-shots sound on.
    rec.StopVoices(*this, false);
    rec.Start(*this, *clip, volume, loop, false);
    rec.Record(*this, "Play", clip, volume, loop);
}

void AudioSource::Stop() {
    auto& rec = GetWorld().Service<AudioRecorder>();
    if (rec.StopVoices(*this, false)) rec.Record(*this, "Stop", clip, volume, loop);
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
    if (!c || !IsActiveAndEnabled()) return;
    auto& rec = GetWorld().Service<AudioRecorder>();
    // A one-shot is added beside whatever already sounds and never loops; volume 0.5 with scale
    // 0.8 plays at 0.4.
    rec.Start(*this, *c, volume * volumeScale, false, true);
    rec.Record(*this, "PlayOneShot", c, volume * volumeScale, false);
}

bool AudioSource::IsPlaying() const {
    const AudioRecorder* rec = GetWorld().FindService<AudioRecorder>();
    // Only the main voice counts, so a source with nothing but one-shots sounding reports false.
    return rec && rec->IsSounding(*this, true);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (AudioRecorder* rec = GetWorld().FindService<AudioRecorder>())
        if (rec->StopVoices(*this, true)) rec->Record(*this, "Cut", nullptr, volume, loop);
}

}  // namespace engine
