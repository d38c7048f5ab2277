#pragma once
// A sound source on a scene object: plays its own clip from the start, stops, and plays other clips
// once on top. Whether it plays is known from the sound output when there is one, and from the clock
// (the world's time and the clips' lengths) when there is none, so headless runs behave the same.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

#include <vector>

namespace engine {

class AudioSource final : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    // Its own clip from the start (restarting it if it plays); the one-shots go on.
    void Play();
    // Stops its own clip and every one-shot.
    void Stop();
    // Another clip once, on top of whatever plays; its own clip is unchanged.
    void PlayOneShot(const AudioClip* other, float volumeScale = 1);
    // Its own clip or a one-shot is still sounding.
    bool isPlaying() const;

    void SetVolume(float v);
    void SetMute(bool m);

    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    struct Sound {
        const AudioClip* clip = nullptr;
        double start = 0;
        float length = 0;
        bool loop = false;
        float scale = 1;
        Voice voice;
    };
    bool Sounding(const Sound& s) const;
    Sound Start(const AudioClip& c, bool looping, float scale);
    AudioDevice* device() const;
    float EffectiveVolume(float scale) const {
        return mute ? 0.0f : Clamp01(volume) * Clamp(scale, 0.0f, 1.0f);
    }

    bool playing_ = false;
    Sound main_;
    mutable std::vector<Sound> shots_;
};

} // namespace engine
