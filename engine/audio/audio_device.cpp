/*
 * Plays clips through SDL by mixing them in software. Play has SoundFor turn a clip into 16-bit
 * samples, kept by sound key, and points a free channel at them; SDL's sound thread then calls
 * Fill, which has Mix add the channels up. The channels, holding_ and tap_ are shared with that
 * thread, so they are changed under the device lock while it runs. A Voice pairs a channel with a
 * serial number, so a handle to an earlier sound does not reach the one that took its channel.
 * Until Open succeeds, Play starts nothing.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <SDL.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {
// The same 16-bit value a WAV file of the samples would hold.
int16_t Quantise(float s) {
    // NaN and infinity become silence. The scale is the same both ways: 1.5 is clamped and gives
    // 32767, -1 gives -32767, and 0.5 gives 16384 after rounding.
    const float c = std::isfinite(s) ? Clamp(s, -1.0f, 1.0f) : 0.0f;
    return static_cast<int16_t>(std::lround(c * 32767.0f));
}

// Volumes outside 0 to 1 are clamped, so a voice can be made quieter than its samples but not
// louder.
int VolumeSteps(float volume) {
    return static_cast<int>(std::lround(Clamp01(volume) * AudioDevice::kFullVolume));
}

// Holds SDL's lock of the device (the sound thread mixes under it) for a scope.
class Locked {
public:
    explicit Locked(uint32_t device) : device_(device) {
        // Device 0 means none is open; there is then no sound thread to keep out, so SetTap and
        // PauseAll also work before Open.
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~Locked() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    uint32_t device_;
};
} // namespace

AudioDevice::AudioDevice(Log& log) : log_(log) {}

// Detach uses the attached world, so that world must still exist here unless Detach has been
// called before.
AudioDevice::~AudioDevice() {
    Detach();
    Close();
}

bool AudioDevice::Open() {
    if (device_) return true;
    // Audio may already have been started elsewhere; subsystem_ records that it was started here,
    // so that only then is it shut down again.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log_.Warning(Cat("audio: no sound output (", SDL_GetError(), "); the game plays silently"));
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputSpeakers;
    want.samples = kBufferFrames;
    want.callback = &AudioDevice::Fill;
    // The sound thread keeps this pointer, so the object must stay where it is until Close.
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts the mix for the hardware, so the mix is always this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        log_.Warning(Cat("audio: no sound output (", SDL_GetError(), "); the game plays silently"));
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    // SDL opens a device paused, so Fill does not run before the unpausing below and this state
    // can be reset without the lock.
    for (Channel& c : channels_)
        c = {};
    paused_ = holding_ = false;
    mixed_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_); // waits for the sound thread
        device_ = 0;
        // The channels point into sounds_, so they are cleared along with it, and only after the
        // sound thread is gone.
        for (Channel& c : channels_)
            c = {};
        sounds_.clear();
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioDevice::Attach(World& world) {
    Detach();
    world_ = &world;
    world.SetService<AudioDevice>(this);
}

void AudioDevice::Detach() {
    if (!world_) return;
    // Another device may have taken the service since, and must not be removed.
    if (world_->service<AudioDevice>() == this) world_->SetService<AudioDevice>(nullptr);
    world_ = nullptr;
}

void AudioDevice::Fill(void* self, uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    // A frame is one sample for each speaker: with two speakers that is 4 bytes, so 4096 bytes
    // make 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(int16_t) * kOutputSpeakers);
    auto* out = reinterpret_cast<int16_t*>(stream);
    d->Mix(out, frames);
    // Runs on the sound thread with SDL's lock held, so a slow tap delays the sound and every call
    // that needs the lock.
    if (d->tap_) d->tap_({out, static_cast<size_t>(frames) * kOutputSpeakers});
    d->mixed_ += frames;
}

// Every voice's samples at its volume (as SDL scales a sample: value × steps / kFullVolume), added up
// and clipped to 16 bits once; a mono sound goes to both speakers alike.
void AudioDevice::Mix(int16_t* out, int frames) {
    // The sums are wider than 16 bits, so that 30000 + 10000 reaches the clamp as 40000 and comes
    // out as 32767 rather than wrapping round. While holding_ is set they stay zero and no channel
    // advances.
    sum_.assign(static_cast<size_t>(frames), 0);
    if (!holding_) {
        for (Channel& c : channels_) {
            if (!c.sound) continue;
            const std::vector<int16_t>& s = *c.sound;
            for (int f = 0; f < frames; ++f) {
                // Tested for each frame, so a loop shorter than the buffer can start over several
                // times within it. An empty sound is dropped even when looping, as it has no
                // sample to read.
                if (c.next >= s.size()) {
                    if (!c.loop || s.empty()) {
                        c.sound = nullptr;
                        break;
                    }
                    c.next = 0;
                }
                sum_[static_cast<size_t>(f)] += s[c.next++] * c.volume / kFullVolume;
            }
            // Without this the channel would count as busy, and IsPlaying as true, until the next
            // buffer.
            if (c.sound && !c.loop && c.next >= s.size()) c.sound = nullptr; // ended with the buffer
        }
    }
    for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<int16_t>(std::clamp(sum_[static_cast<size_t>(f)], -32768, 32767));
        for (int k = 0; k < kOutputSpeakers; ++k)
            out[f * kOutputSpeakers + k] = v;
    }
}

const std::vector<int16_t>* AudioDevice::SoundFor(const AudioClip& clip) {
    const std::string key = clip.soundKey();
    // A null entry is a sound that failed before: it is neither made nor logged again.
    if (auto it = sounds_.find(key); it != sounds_.end()) return it->second.get();
    std::unique_ptr<std::vector<int16_t>> sound;
    {
        const std::vector<float> samples = clip.samples(&log_);
        if (samples.empty() || samples.size() > static_cast<size_t>(INT32_MAX)) {
            log_.Error(
                Cat("audio: sound \"", clip.assetName, "\" cannot be played: no samples, or too many"));
        } else {
            sound = std::make_unique<std::vector<int16_t>>(samples.size());
            std::transform(samples.begin(), samples.end(), sound->begin(), Quantise);
        }
    }
    // Channels hold bare pointers to these vectors. Each vector has its own allocation, so adding
    // entries does not move it, and entries stay until Close.
    return sounds_.emplace(key, std::move(sound)).first->second.get();
}

std::span<const int16_t> AudioDevice::Samples(const AudioClip& clip) {
    const std::vector<int16_t>* s = device_ ? SoundFor(clip) : nullptr;
    return s ? std::span<const int16_t>(*s) : std::span<const int16_t>();
}

void AudioDevice::SetTap(std::function<void(std::span<const int16_t>)> tap) {
    Locked hold(device_);
    tap_ = std::move(tap);
}

Voice AudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
    if (!device_) return {};
    // Done before taking the lock, so that making a long sound does not hold up the sound thread.
    const std::vector<int16_t>* sound = SoundFor(clip);
    if (!sound) return {};
    Locked hold(device_);
    int ch = 0;
    while (ch < kChannels && channels_[ch].sound)
        ++ch;
    if (ch == kChannels) {
        if (!warnedFull_) log_.Warning("audio: every channel is busy; a sound is skipped");
        warnedFull_ = true;
        return {};
    }
    channels_[ch] = {sound, 0, VolumeSteps(volume), loop};
    // If voice {3, 7} has ended and channel 3 is reused with serial 8, Stop on the old voice does
    // nothing.
    serials_[ch] = nextSerial_++;
    return {ch, serials_[ch]};
}

// Needs no lock, because the sound thread does not touch serials_. A voice that has ended is still
// owned until its channel is reused, which is why IsPlaying looks at the sound as well.
bool AudioDevice::Owns(Voice v) const {
    return device_ && v.channel >= 0 && v.channel < kChannels && serials_[v.channel] == v.serial;
}

bool AudioDevice::IsPlaying(Voice v) const {
    if (!Owns(v)) return false;
    Locked hold(device_);
    return channels_[v.channel].sound != nullptr;
}

void AudioDevice::Stop(Voice v) {
    if (!Owns(v)) return;
    Locked hold(device_);
    channels_[v.channel].sound = nullptr;
}

void AudioDevice::SetVolume(Voice v, float volume) {
    if (!Owns(v)) return;
    Locked hold(device_);
    channels_[v.channel].volume = VolumeSteps(volume);
}

void AudioDevice::PauseAll() {
    paused_ = true;
    Locked hold(device_);
    // The device keeps running: Fill goes on delivering silence, feeding the tap and counting
    // frames. A sound played meanwhile takes its channel and waits.
    holding_ = true;
}

void AudioDevice::ResumeAll() {
    paused_ = false;
    Locked hold(device_);
    // Each voice goes on from the sample it had reached, since Mix left its position alone.
    holding_ = false;
}

} // namespace engine
