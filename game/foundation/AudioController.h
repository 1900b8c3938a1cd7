#pragma once
// The one app-wide sound component: a looping music source and a one-shot source for effects,
// clips by resource name, and the two switches kept in the preferences.
#include <set>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"

namespace engine {
class AudioSource;
struct Asset;
}

namespace game {

class AudioController : public Singleton<AudioController> {
    VEX_COMPONENT(AudioController, Singleton<AudioController>)

public:
    static constexpr const char* kSoundPath = "Audio/Sounds/";
    static constexpr const char* kMusicPath = "Audio/Musics/";
    static constexpr const char* kSoundKey = "isSoundOn";
    static constexpr const char* kMusicKey = "isBackgroundMusicOn";

    static void RegisterOps(engine::OpRegistrar<AudioController>& ops);

    engine::Ref<engine::AudioSource> audioSource_Background;
    engine::Ref<engine::AudioSource> audioSource_OneShot;
    float volumne = 1.0f;
    bool isSoundOn = true;
    bool isBackgroundMusicOn = true;

    void Awake() override;

    // -1 as a volume means `volumne`; a missing clip plays nothing.
    void PlaySound(const std::string& soundName, float thisVolumne = -1, bool defaultPath = true);
    void PlayBackgroundMusic(const std::string& musicName, float thisVolumne = -1, bool startAgainIfPlaying = false);
    void StopBackgroundMusic();
    void StopSound();

    void TurnOffSound(bool isSave);
    void TurnOnSound(bool isSave);
    void TurnOffBackgroundMusic(bool isSave);
    void TurnOnBackgroundMusic(bool isSave);
    void ToggleSound();
    void ToggleBackgroundMusic();

    void ReadSetting();
    void SetOnOff();

private:
    const engine::Asset* FindClip(const std::string& path);
    std::set<std::string> missingClips;  // names already reported missing
};

}  // namespace game
