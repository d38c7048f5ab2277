#include "engine/audio/audio_clip.h"

#include "engine/core/field_traits.h"
#include "engine/core/log.h"

namespace engine {

void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
    t.Field("preset", &AudioClip::preset)
        .Field("notes", &AudioClip::notes)
        .Field("wave", &AudioClip::wave)
        .Field("tempo", &AudioClip::tempo)
        .Field("volume", &AudioClip::volume);
}

std::vector<float> AudioClip::samples(Log* log) const {
    std::vector<float> out;
    std::string err;
    bool ok = false;
    if (!preset.empty()) {
        ok = SynthesizePreset(preset, out);
        if (!ok) err = "no sound preset \"" + preset + "\"";
    } else if (!notes.empty()) {
        ok = SynthesizeNotes(notes, wave, tempo, 1.0f, out, err);
    } else {
        err = "neither a preset nor notes";
    }
    if (!ok) {
        out.assign(kSynthRate / 20, 0.0f); // a twentieth of a second of silence
        if (log && !reported_) log->Error(Cat("sound \"", assetName, "\": ", err, "; it plays silence"));
        reported_ = reported_ || log;
    } else if (volume != 1.0f) {
        for (float& s : out)
            s *= Clamp(volume, 0.0f, 4.0f);
    }
    frames_ = static_cast<long>(out.size());
    return out;
}

float AudioClip::length(Log* log) const {
    if (frames_ < 0) samples(log);
    return static_cast<float>(frames_) / kSynthRate;
}

} // namespace engine
