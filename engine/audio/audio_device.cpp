#include "engine/audio/audio_device.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {
// Samples of a clip converted to the output's format at a time, when the rate stays (bytes per step:
// 4096 × 2 × SDL's growth factor, at most 8 for 16-bit mono to 32-bit stereo).
constexpr size_t kBlockFrames = 4096;

int16_t Quantise(float s) {
    const float c = std::isfinite(s) ? Clamp(s, -1.0f, 1.0f) : 0.0f;
    return static_cast<int16_t>(std::lround(c * 32767.0f));
}

void Put16(const std::vector<float>& samples, size_t first, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const int16_t v = Quantise(samples[first + i]);
        std::memcpy(out + i * 2, &v, 2);
    }
}

// A clip's mono samples in the output's format, exactly as many bytes as it plays: made 16-bit, then
// converted by SDL, as a 16-bit WAV file of them would be when loaded. Without a change of rate every
// sample converts on its own, so that goes a block at a time straight into the result; a change of rate
// converts the whole clip at once and gives back what the conversion needed beyond the result.
bool ToOutput(const std::vector<float>& samples, std::vector<uint8_t>& out, std::string& err) {
    int rate = 0, speakers = 0;
    Uint16 format = 0;
    SDL_AudioCVT cvt;
    if (!Mix_QuerySpec(&rate, &format, &speakers) ||
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kSynthRate, format, static_cast<Uint8>(speakers), rate) <
            0) {
        err = SDL_GetError();
        return false;
    }
    const size_t frames = samples.size();
    if (frames == 0 || frames > static_cast<size_t>(INT32_MAX / 2 / std::max(1, cvt.len_mult))) {
        err = "no samples, or too many";
        return false;
    }
    if (!cvt.needed) {
        out.resize(frames * 2);
        Put16(samples, 0, frames, out.data());
        return true;
    }
    if (rate == kSynthRate) {
        const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8 * speakers);
        out.resize(frames * frameBytes);
        std::vector<uint8_t> block(kBlockFrames * 2 * static_cast<size_t>(cvt.len_mult));
        size_t written = 0;
        for (size_t first = 0; first < frames; first += kBlockFrames) {
            const size_t n = std::min(kBlockFrames, frames - first);
            Put16(samples, first, n, block.data());
            cvt.buf = block.data();
            cvt.len = static_cast<int>(n * 2);
            if (SDL_ConvertAudio(&cvt) != 0 || written + static_cast<size_t>(cvt.len_cvt) > out.size()) {
                err = SDL_GetError();
                return false;
            }
            std::memcpy(out.data() + written, block.data(), static_cast<size_t>(cvt.len_cvt));
            written += static_cast<size_t>(cvt.len_cvt);
        }
        out.resize(written);
        return true;
    }
    out.assign(frames * 2 * static_cast<size_t>(cvt.len_mult), 0);
    Put16(samples, 0, frames, out.data());
    cvt.buf = out.data();
    cvt.len = static_cast<int>(frames * 2);
    if (SDL_ConvertAudio(&cvt) != 0) {
        err = SDL_GetError();
        return false;
    }
    out.resize(static_cast<size_t>(cvt.len_cvt));
    out.shrink_to_fit();
    return true;
}
} // namespace

AudioDevice::AudioDevice(Log& log) : log_(log) {}

AudioDevice::~AudioDevice() {
    Detach();
    Close();
}

bool AudioDevice::Open(int rate, int speakers) {
    if (open_) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log_.Warning(Cat("audio: no sound output (", SDL_GetError(), "); the game plays silently"));
            return false;
        }
        subsystem_ = true;
    }
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, speakers, 1024) != 0) {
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
        for (auto& [key, c] : chunks_)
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
    const std::string key = clip.soundKey();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.chunk;
    Cached c;
    std::string err;
    if (ToOutput(clip.samples(&log_), c.pcm, err))
        c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    if (!c.chunk) {
        log_.Error(Cat("audio: sound \"", clip.assetName,
                       "\" cannot be played: ", err.empty() ? std::string(Mix_GetError()) : err));
        c.pcm = {};
    }
    return chunks_.emplace(key, std::move(c)).first->second.chunk;
}

std::span<const uint8_t> AudioDevice::Pcm(const AudioClip& clip) {
    if (!open_ || !ChunkFor(clip)) return {};
    return chunks_[clip.soundKey()].pcm;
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
