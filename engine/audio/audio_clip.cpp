#include "engine/audio/audio_clip.h"

#include "engine/core/field_traits.h"
#include "engine/core/log.h"

#include <cstdint>
#include <cstring>

namespace engine {

void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
    t.Field("preset", &AudioClip::preset)
        .Field("notes", &AudioClip::notes)
        .Field("wave", &AudioClip::wave)
        .Field("tempo", &AudioClip::tempo)
        .Field("volume", &AudioClip::volume);
}

bool AudioClip::Make(std::vector<float>* out, size_t& frames, std::string& err) const {
    bool ok = false;
    if (!preset.empty()) {
        ok = out ? SynthesizePreset(preset, *out) : PresetFrames(preset, frames);
        if (!ok) err = "no sound preset \"" + preset + "\"";
    } else if (!notes.empty()) {
        ok = out ? SynthesizeNotes(notes, wave, tempo, 1.0f, *out, err)
                 : NotesFrames(notes, tempo, frames, err);
    } else {
        err = "neither a preset nor notes";
    }
    if (ok && out) frames = out->size();
    return ok;
}

void AudioClip::Report(Log* log, const std::string& err) const {
    if (!log || reported_) return;
    log->Error(Cat("sound \"", assetName, "\": ", err, "; it plays silence"));
    reported_ = true;
}

std::vector<float> AudioClip::samples(Log* log) const {
    std::vector<float> out;
    size_t frames = 0;
    std::string err;
    if (!Make(&out, frames, err)) {
        out.assign(kSynthRate / 20, 0.0f); // a twentieth of a second of silence
        Report(log, err);
    } else if (volume != 1.0f) {
        for (float& s : out)
            s *= Clamp(volume, 0.0f, 4.0f);
    }
    return out;
}

float AudioClip::length(Log* log) const {
    size_t frames = 0;
    std::string err;
    if (!Make(nullptr, frames, err)) {
        frames = kSynthRate / 20;
        Report(log, err);
    }
    return static_cast<float>(frames) / kSynthRate;
}

namespace {

// A float's bits, so that two numbers that print alike still make two keys (the web's C++ library has
// no std::bit_cast).
uint32_t Bits(float f) {
    static_assert(sizeof(float) == sizeof(uint32_t));
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

std::string AudioClip::soundKey() const {
    // What the samples are made of, the numbers bit for bit; the name is not part of it.
    return Cat(preset, '\n', notes, '\n', static_cast<int>(wave), '\n', Bits(tempo), '\n', Bits(volume));
}

} // namespace engine
