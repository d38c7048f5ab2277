#include "engine/audio/audio_device.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// A 16-bit mono WAV file in memory; SDL_mixer converts it to the device's format.
std::vector<uint8_t> Wav(const std::vector<float>& samples) {
    auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'})
        b.push_back(static_cast<uint8_t>(c));
    put32(b, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        b.push_back(static_cast<uint8_t>(c));
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, kSynthRate);
    put32(b, kSynthRate * 2);
    put16(b, 2);
    put16(b, 16);
    for (char c : {'d', 'a', 't', 'a'})
        b.push_back(static_cast<uint8_t>(c));
    put32(b, dataBytes);
    for (float s : samples) {
        float c = std::isfinite(s) ? Clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return b;
}
} // namespace

AudioDevice::AudioDevice(Log& log) : log_(log) {}

AudioDevice::~AudioDevice() {
    Detach();
    Close();
}

bool AudioDevice::Open() {
    if (open_) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log_.Warning(Cat("audio: no sound output (", SDL_GetError(), "); the game plays silently"));
            return false;
        }
        subsystem_ = true;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.Warning(Cat("audio: no sound output (", Mix_GetError(), "); the game plays silently"));
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    // SDL_mixer marks a paused channel with the tick count of the pause, and a count of 0 reads as
    // "not paused": a pause in the first millisecond after SDL starts counting would be lost.
    while (SDL_GetTicks() == 0)
        SDL_Delay(1);
    open_ = true;
    paused_ = false;
    return true;
}

void AudioDevice::Close() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : chunks_)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        open_ = false;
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
    if (world_->service<AudioDevice>() == this) world_->SetService<AudioDevice>(nullptr);
    world_ = nullptr;
}

Mix_Chunk* AudioDevice::ChunkFor(const AudioClip& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end() && it->second.clip.get() == &clip) return it->second.chunk;
    if (it != chunks_.end() && it->second.chunk)
        Mix_FreeChunk(it->second.chunk); // an old clip at this address
    std::vector<uint8_t> wav = Wav(clip.samples(&log_));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) log_.Error(Cat("audio: sound \"", clip.assetName, "\" cannot be played: ", Mix_GetError()));
    chunks_[&clip] = {&clip, chunk};
    return chunk;
}

Voice AudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
    if (!open_) return {};
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return {};
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        if (!warnedFull_) log_.Warning("audio: every channel is busy; a sound is skipped");
        warnedFull_ = true;
        return {};
    }
    Mix_Volume(ch, static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
    if (paused_) Mix_Pause(ch);
    serials_[ch] = nextSerial_++;
    return {ch, serials_[ch]};
}

bool AudioDevice::Owns(Voice v) const {
    return open_ && v.channel >= 0 && v.channel < kChannels && serials_[v.channel] == v.serial;
}

bool AudioDevice::IsPlaying(Voice v) const {
    return Owns(v) && Mix_Playing(v.channel);
}

void AudioDevice::Stop(Voice v) {
    if (Owns(v)) Mix_HaltChannel(v.channel);
}

void AudioDevice::SetVolume(Voice v, float volume) {
    if (Owns(v)) Mix_Volume(v.channel, static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)));
}

void AudioDevice::PauseAll() {
    paused_ = true;
    if (open_) Mix_Pause(-1);
}

void AudioDevice::ResumeAll() {
    paused_ = false;
    if (open_) Mix_Resume(-1);
}

} // namespace engine
