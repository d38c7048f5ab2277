#pragma once
// Sound output through SDL2_mixer. Opening can fail (no sound card, CI, headless runs): the game
// then runs silently after one warning, and audio sources keep their timing by the clock.
#include "engine/core/object.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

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
    static constexpr int kChannels = 32;
    static constexpr int kOutputRate = 44100; // samples per second per speaker
    static constexpr int kOutputSpeakers = 2;

    explicit AudioDevice(Log& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the sound output (16-bit, at the rate and speakers given, or what the driver offers near
    // them); false (with one warning) when there is none.
    bool Open(int rate = kOutputRate, int speakers = kOutputSpeakers);
    void Close();
    bool open() const { return open_; }

    // Publishes this as the world's audio service; the world must outlive it.
    void Attach(World& world);
    void Detach();

    // Starts a clip on a free channel; an invalid voice when there is no output or no free channel.
    Voice Play(const AudioClip& clip, float volume, bool loop);
    bool IsPlaying(Voice v) const;
    void Stop(Voice v);
    void SetVolume(Voice v, float volume);
    // Focus lost / regained: everything holds and resumes where it was.
    void PauseAll();
    void ResumeAll();
    bool paused() const { return paused_; }
    // The clip as the output plays it, in the output's format (made on first use); empty without output.
    std::span<const uint8_t> Pcm(const AudioClip& clip);

private:
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    bool Owns(Voice v) const;

    Log& log_;
    bool open_ = false;
    bool subsystem_ = false;
    bool paused_ = false;
    bool warnedFull_ = false;
    World* world_ = nullptr;
    struct Cached {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> pcm; // what the chunk plays (the chunk does not own it)
    };
    // One per sound (AudioClip::soundKey): every scene's copy of a clip plays the same bytes.
    std::unordered_map<std::string, Cached> chunks_;
    uint32_t serials_[kChannels] = {};
    uint32_t nextSerial_ = 1;
};

} // namespace engine
