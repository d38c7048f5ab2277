#pragma once
// Sound output on SDL's audio device, mixed by the game itself: every sound is kept once, as the 16-bit
// mono samples it is made of, and the mixer puts each playing voice on both speakers at its volume. (A
// general mixer library would keep each sound in the output's stereo format, twice the size, and bring
// decoders for music files the game never reads.) Opening can fail (no sound card, CI, headless runs):
// the game then runs silently after one warning, and audio sources keep their timing by the clock.
#include "engine/core/object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;
class Log;
class World;

struct Voice {
    int channel = -1;
    uint32_t serial = 0;
    bool valid() const { return channel >= 0; }
};

class AudioDevice {
public:
    static constexpr int kChannels = 32;      // voices that can sound at once
    static constexpr int kOutputRate = 44100; // samples per second per speaker (the sounds' own rate)
    static constexpr int kOutputSpeakers = 2;
    static constexpr int kBufferFrames = 1024; // mixed at a time (23 ms at 44100 Hz)
    static constexpr int kFullVolume = 128;    // a voice's volume steps

    explicit AudioDevice(Log& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the sound output: 16-bit stereo at kOutputRate, which SDL converts to whatever the hardware
    // takes; false (with one warning) when there is none.
    bool Open();
    void Close();
    bool open() const { return device_ != 0; }

    // Publishes this as the world's audio service; the world must outlive it.
    void Attach(World& world);
    void Detach();

    // Starts a clip on a free channel; an invalid voice when there is no output or no free channel.
    Voice Play(const AudioClip& clip, float volume, bool loop);
    bool IsPlaying(Voice v) const;
    void Stop(Voice v);
    void SetVolume(Voice v, float volume);
    // Focus lost / regained: everything holds and resumes where it was (the output plays silence).
    void PauseAll();
    void ResumeAll();
    bool paused() const { return paused_; }

    // The clip as the output keeps it: 16-bit mono samples at kOutputRate (made on first use); empty
    // without output.
    std::span<const int16_t> Samples(const AudioClip& clip);
    // Frames the output has mixed since it opened: the sound's own clock.
    long long mixedFrames() const { return mixed_.load(); }
    // Sees every mixed buffer (interleaved left/right) on the sound thread, e.g. to record what plays.
    void SetTap(std::function<void(std::span<const int16_t>)> tap);

private:
    struct Channel {
        const std::vector<int16_t>* sound = nullptr; // none: free
        size_t next = 0;                             // the next sample to play
        int volume = kFullVolume;
        bool loop = false;
    };
    static void Fill(void* self, uint8_t* stream, int bytes);
    void Mix(int16_t* out, int frames);
    const std::vector<int16_t>* SoundFor(const AudioClip& clip);
    bool Owns(Voice v) const;

    Log& log_;
    uint32_t device_ = 0; // SDL's audio device id; 0: closed
    bool subsystem_ = false;
    bool paused_ = false;
    bool warnedFull_ = false;
    World* world_ = nullptr;
    // One per sound (AudioClip::soundKey): every scene's copy of a clip plays the same samples. A sound
    // that cannot be made is kept as null, so that it is reported once.
    std::unordered_map<std::string, std::unique_ptr<const std::vector<int16_t>>> sounds_;
    // Below: shared with the sound thread, changed only under SDL's lock of the device.
    Channel channels_[kChannels];
    bool holding_ = false; // paused: nothing advances
    std::function<void(std::span<const int16_t>)> tap_;
    std::vector<int32_t> sum_; // one buffer's sum of the voices, per speaker sample
    std::atomic<long long> mixed_{0};
    uint32_t serials_[kChannels] = {};
    uint32_t nextSerial_ = 1;
};

} // namespace engine
