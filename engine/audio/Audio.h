#pragma once
// Audio sources and the recorder they play into. The headless game only records; a front end
// with sound output reads Voices() every frame and mixes what is sounding.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Resources.h"

namespace engine {

class AudioSource;

struct AudioRecord {
    int frame = 0;
    std::string source;  // object path of the source
    std::string kind;    // "Play", "PlayOneShot", "Stop", "Cut", "Mute", "Unmute"
    std::string clip;    // clip resource path ("" when none)
    float volume = 1;    // the source volume, or source volume x scale for a one-shot
    bool loop = false;
    bool muted = false;
};

// One clip sounding on a source.
struct Voice {
    Ref<AudioSource> source;
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool oneShot = false;
    double startedAt = 0;  // real seconds
    double length = 0;
};

class AudioRecorder {
public:
    explicit AudioRecorder(World& w);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::vector<AudioRecord>& Records() const { return records; }
    void Clear() { records.clear(); }
    // Caps the number of kept records (the oldest half goes past it); 0 keeps all.
    void SetLimit(size_t maxRecords) { limit = maxRecords; }
    // "kind clip" of each record, in order (for compact test expectations).
    std::vector<std::string> Summary() const;

    const std::vector<Voice>& Voices() const { return voices; }
    // Length of a clip: set by tests, read from a WAV file's header, else 1 second.
    double ClipLength(const AudioClip& clip);
    void SetClipLength(const std::string& path, double seconds) { lengths[path] = seconds; }

    // Used by sources.
    void Record(AudioSource& s, const std::string& kind, const AudioClip* clip, float volume, bool loop);
    void Start(AudioSource& s, const AudioClip& clip, float volume, bool loop, bool oneShot);
    // Stops the source's voices (one-shots too when `all`); true when something was sounding.
    bool StopVoices(const AudioSource& s, bool all);
    bool IsSounding(const AudioSource& s, bool mainOnly) const;

private:
    void Expire();
    World& world;
    int hook = 0;
    std::vector<AudioRecord> records;
    size_t limit = 20000;
    std::vector<Voice> voices;
    std::map<std::string, double> lengths;
};

class AudioSource : public Component {
    VEX_COMPONENT(AudioSource, Component)
public:
    const AudioClip* clip = nullptr;
    void SetClip(const std::string& resourcePath);  // a missing clip leaves none
    std::string ClipName() const { return clip ? clip->name : std::string(); }
    bool loop = false;
    // No upper limit: callers raise quiet sounds above 1.
    float volume = 1;
    float pitch = 1;
    bool playOnAwake = false;

    bool Mute() const { return mute; }
    void SetMute(bool m);

    // Plays `clip` from the start (nothing without a clip or while disabled).
    void Play();
    void Stop();
    void PlayOneShot(const AudioClip* c, float volumeScale = 1);
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool mute = false;
};

}  // namespace engine
