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

const std::vector<float>& AudioClip::samples(Log* log) const {
    if (made_) return samples_;
    made_ = true;
    std::string err;
    bool ok = false;
    if (!preset.empty()) {
        ok = SynthesizePreset(preset, samples_);
        if (!ok) err = "no sound preset \"" + preset + "\"";
    } else if (!notes.empty()) {
        ok = SynthesizeNotes(notes, wave, tempo, 1.0f, samples_, err);
    } else {
        err = "neither a preset nor notes";
    }
    if (!ok) {
        samples_.assign(kSynthRate / 20, 0.0f); // a twentieth of a second of silence
        if (log) log->Error(Cat("sound \"", assetName, "\": ", err, "; it plays silence"));
    } else if (volume != 1.0f) {
        for (float& s : samples_)
            s *= Clamp(volume, 0.0f, 4.0f);
    }
    return samples_;
}

float AudioClip::length() const {
    return static_cast<float>(samples().size()) / kSynthRate;
}

} // namespace engine
