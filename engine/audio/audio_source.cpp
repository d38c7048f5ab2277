/*
 * Plays a source's own clip and overlapping one-shots through the output device, or keeps their
 * time by the world's clock when no device is open. Start makes the record of one sound, and
 * Sounding later judges from that record whether it still plays. Finished one-shots leave the list
 * when a new one starts or isPlaying is asked, not when they end.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/field_traits.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute);
}

AudioDevice* AudioSource::device() const {
    AudioDevice* d = world().service<AudioDevice>();
    return d && d->open() ? d : nullptr;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

AudioSource::Sound AudioSource::Start(const AudioClip& c, bool looping, float scale) {
    Sound s;
    s.clip = &c;
    s.start = world().time();
    AudioDevice* d = device();
    if (d) s.voice = d->Play(c, EffectiveVolume(scale), looping);
    // Without a device a looping sound never ends, so it needs neither its length nor its samples (the
    // device has made the samples already, and the clip knows its length from then).
    s.length = !d && looping ? 0.0f : c.length(&world().log());
    s.loop = looping;
    s.scale = scale;
    return s;
}

bool AudioSource::Sounding(const Sound& s) const {
    if (!s.clip) return false;
    // A sound that got no voice, as when every channel was taken, is timed by the clock too: 0.5 s
    // started at time 10 counts as sounding until 10.5.
    if (AudioDevice* d = device(); d && s.voice.valid()) return d->IsPlaying(s.voice);
    return s.loop || world().time() < s.start + s.length;
}

void AudioSource::Play() {
    // The old voice must stop before main_ is overwritten, since nothing else here remembers it.
    if (AudioDevice* d = device(); d && playing_) d->Stop(main_.voice);
    playing_ = false;
    main_ = {};
    if (!clip) {
        world().log().Warning(Cat("audio source on \"", gameObject().name, "\" has no clip to play"));
        return;
    }
    main_ = Start(*clip, loop, 1);
    playing_ = true;
}

void AudioSource::Stop() {
    if (AudioDevice* d = device()) {
        if (playing_) d->Stop(main_.voice);
        for (const Sound& s : shots_)
            d->Stop(s.voice);
    }
    playing_ = false;
    main_ = {};
    shots_.clear();
}

void AudioSource::PlayOneShot(const AudioClip* other, float volumeScale) {
    if (!other) {
        world().log().Warning(Cat("audio source on \"", gameObject().name, "\": a one-shot without a clip"));
        return;
    }
    std::erase_if(shots_, [this](const Sound& s) { return !Sounding(s); });
    shots_.push_back(Start(*other, false, volumeScale));
}

bool AudioSource::isPlaying() const {
    std::erase_if(shots_, [this](const Sound& s) { return !Sounding(s); });
    return (playing_ && Sounding(main_)) || !shots_.empty();
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (AudioDevice* d = device()) {
        if (playing_) d->SetVolume(main_.voice, EffectiveVolume(1));
        // Each one-shot keeps its own scale: volume 0.5 with scale 0.5 plays at 0.25.
        for (const Sound& s : shots_)
            d->SetVolume(s.voice, EffectiveVolume(s.scale));
    }
}

void AudioSource::SetMute(bool m) {
    mute = m;
    // Sends the volumes again, now zero if muted; the volume field keeps its value for unmuting.
    SetVolume(volume);
}

} // namespace engine
