/*
 * Plays music and effects through two audio sources and keeps an on/off switch for each. Awake
 * finds or adds the sources and then reads the saved switches; the turn-on and turn-off methods
 * change a flag, pass both flags to the sources as mute, and save on request. Switching off mutes
 * a source and does not stop it, so sounds requested meanwhile are still sent to it, whereas the
 * stop methods act on playback itself.
 */
#include "game/foundation/AudioController.h"

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "game/foundation/Save.h"

namespace game {

void AudioController::RegisterOps(engine::OpRegistrar<AudioController>& ops) {
    ops.Add("ToggleSound", &AudioController::ToggleSound);
    ops.Add("ToggleBackgroundMusic", &AudioController::ToggleBackgroundMusic);
    ops.Add("StopBackgroundMusic", &AudioController::StopBackgroundMusic);
    ops.Add("StopSound", &AudioController::StopSound);
}

void AudioController::Awake() {
    engine::World& world = GetWorld();
    // Only an object without a parent is marked to outlive scene loads.
    if (!GetTransform().Parent()) world.DontDestroyOnLoad(&GetGameObject());
    auto sources = GetGameObject().GetComponents<engine::AudioSource>();
    // Music takes the first source and effects the second; a missing one is added, so an object
    // authored with a single source still gets its effects source.
    audioSource_Background = sources.size() > 0 ? sources[0] : GetGameObject().AddComponent<engine::AudioSource>();
    audioSource_OneShot = sources.size() > 1 ? sources[1] : GetGameObject().AddComponent<engine::AudioSource>();
    // Must follow the lines above: it mutes the sources, and does nothing to one that is not set
    // yet.
    ReadSetting();
}

void AudioController::PlaySound(const std::string& soundName, float thisVolumne, bool defaultPath) {
    engine::AudioSource* source = audioSource_OneShot.Get();
    if (!source) return;
    // By default "snd_click" becomes "Audio/Sounds/snd_click"; with defaultPath false the caller
    // gives the whole resource path.
    std::string path = defaultPath ? kSoundPath + soundName : soundName;
    const engine::AudioClip* clip = FindClip(path);
    if (!clip) return;
    source->PlayOneShot(clip, thisVolumne == -1 ? volumne : thisVolumne);
}

void AudioController::PlayBackgroundMusic(const std::string& musicName, float thisVolumne, bool startAgainIfPlaying) {
    engine::AudioSource* source = audioSource_Background.Get();
    if (!source) return;
    // Asking again for the track that is playing leaves it running, unless a restart is wanted.
    if (!startAgainIfPlaying && source->IsPlaying() && source->ClipName() == musicName) return;
    // The old track ends here even when the new one is missing.
    if (source->IsPlaying()) source->Stop();
    // A missing clip gives null here and still replaces the old clip, so the Play below cannot
    // bring the old track back.
    source->clip = FindClip(kMusicPath + musicName);
    source->loop = true;
    source->volume = thisVolumne == -1 ? volumne : thisVolumne;
    source->Play();
}

const engine::AudioClip* AudioController::FindClip(const std::string& path) {
    const engine::AudioClip* clip = GetWorld().GetResources().FindClip(path);
    // A game without its sound files is quiet; one line per name tells an operator why.
    if (!clip && missingClips.insert(path).second) GetWorld().GetLog().Info("AudioController: no clip \"" + path + "\", it stays silent");
    return clip;
}

void AudioController::StopBackgroundMusic() {
    if (auto* source = audioSource_Background.Get()) source->Stop();
}

void AudioController::StopSound() {
    // Switching the source off and on again cuts every effect still sounding on it.
    if (auto* source = audioSource_OneShot.Get()) {
        source->SetEnabled(false);
        source->SetEnabled(true);
    }
}

// Without isSave the stored value is untouched, and the next ReadSetting brings it back.
void AudioController::TurnOffSound(bool isSave) {
    isSoundOn = false;
    SetOnOff();
    if (isSave) Save::SetInt(kSoundKey, 0);
}

void AudioController::TurnOnSound(bool isSave) {
    isSoundOn = true;
    SetOnOff();
    if (isSave) Save::SetInt(kSoundKey, 1);
}

void AudioController::TurnOffBackgroundMusic(bool isSave) {
    isBackgroundMusicOn = false;
    SetOnOff();
    if (isSave) Save::SetInt(kMusicKey, 0);
}

void AudioController::TurnOnBackgroundMusic(bool isSave) {
    isBackgroundMusicOn = true;
    SetOnOff();
    if (isSave) Save::SetInt(kMusicKey, 1);
}

void AudioController::ToggleSound() {
    if (isSoundOn) TurnOffSound(true);
    else TurnOnSound(true);
}

void AudioController::ToggleBackgroundMusic() {
    if (isBackgroundMusicOn) TurnOffBackgroundMusic(true);
    else TurnOnBackgroundMusic(true);
}

void AudioController::ReadSetting() {
    // A key not yet saved reads as 1, so both switches start on; a stored value other than 1
    // counts as off.
    isSoundOn = Save::GetInt(kSoundKey, 1) == 1;
    isBackgroundMusicOn = Save::GetInt(kMusicKey, 1) == 1;
    SetOnOff();
}

// Code that writes a flag directly must call this afterwards, or the source keeps its old mute
// state.
void AudioController::SetOnOff() {
    if (auto* music = audioSource_Background.Get()) music->SetMute(!isBackgroundMusicOn);
    if (auto* effects = audioSource_OneShot.Get()) effects->SetMute(!isSoundOn);
}

}  // namespace game
