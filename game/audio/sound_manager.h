/*
 * Declares the component through which game code reaches sound and vibration. Awake publishes it
 * in a static reference that Instance() reads, so callers need no link to the object. The sources,
 * clips and toggles are public members filled from outside.
 */
#pragma once
// Music, jingles and effects through five audio sources, the device vibration, and the two settings
// (mute, no vibration).
#include "engine/core/field_traits.h"

namespace engine {
class AudioSource;
class AudioClip;
} // namespace engine

namespace game {

// A declaration is enough here, as the header only holds references to toggles.
class ToggleScript;

class SoundManager : public engine::Component {
public:
    // Change the settings through SetMute and SetVibrate; a direct write leaves the toggle's
    // picture behind.
    bool isMute = false;
    bool noVibrate = false;
    // Instance() gives null until an Awake has run, and a later Awake replaces the earlier
    // component.
    static inline engine::Ref<SoundManager> instance;
    engine::Ref<engine::AudioSource> bgmPlayer;
    engine::Ref<engine::AudioSource> takePlayer;
    engine::Ref<engine::AudioSource> playerPlayer;
    engine::Ref<engine::AudioSource> buttonPlayer;
    engine::Ref<engine::AudioSource> ragdollPlayer;
    // The clips are plain pointers that this class does not free.
    const engine::AudioClip* gameBgm = nullptr;
    const engine::AudioClip* crushWin = nullptr;
    const engine::AudioClip* crushLose = nullptr;
    const engine::AudioClip* buttonClick = nullptr;
    const engine::AudioClip* takeMoney = nullptr;
    const engine::AudioClip* takeItem = nullptr;
    const engine::AudioClip* loadTruck = nullptr;
    const engine::AudioClip* winSound = nullptr;
    const engine::AudioClip* loseSound = nullptr;
    const engine::AudioClip* rewardGetSound = nullptr;
    engine::Ref<ToggleScript> soundToggle;
    engine::Ref<ToggleScript> vibrateToggle;

    static SoundManager* Instance() { return instance.get(); }
    void Awake() override { instance = this; }

    void SetMute(bool mute);
    void SetVibrate(bool off);
    void Vibrate();
    void PlayGameBGM();
    void StopGameBGM();
    void PlayCrushWin();
    void PlayCrushLose();
    void PlayButtonClick();
    void PlayTakeMoney();
    void PlayTakeItem();
    void PlayLoadTruck();
    void PlayWinBgm();
    void PlayLoseBgm();
    void PlayAiCrush();
    void PlayRewardGet();

    int vibrations = 0; // how many times the device was asked to vibrate

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

private:
    // The shared path for one-off sounds: silent when muted or when the source is not set.
    void OneShot(engine::AudioSource* source, const engine::AudioClip* clip);
};

} // namespace game
