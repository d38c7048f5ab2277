#pragma once
// A sound, synthesized when first needed, so that no sound file sits in the game's content:
//   content/assets/sounds/coin.json: {"type": "AudioClip", "preset": "Coin"}
//   {"type": "AudioClip", "notes": "C5:0.5 E5:0.5 G5:1", "wave": "Triangle", "tempo": 120}
#include "engine/audio/synth.h"
#include "engine/core/reflect.h"

#include <string>
#include <vector>

namespace engine {

class Log;

class AudioClip : public Asset {
public:
    std::string preset; // one of the synthesizer's presets
    std::string notes;  // or a tune of its own
    Waveform wave = Waveform::Triangle;
    float tempo = 110; // beats per minute of the notes
    float volume = 0.8f;

    // Mono samples at kSynthRate per second, made afresh on each call: the sound output keeps the clip in
    // its own format and the clip keeps nothing. A clip that cannot be made is silent and short, and says
    // why once in the log given (if any).
    std::vector<float> samples(Log* log = nullptr) const;
    // Seconds, worked out without making the samples.
    float length(Log* log = nullptr) const;
    // Clips with the same key sound the same.
    std::string soundKey() const;

    static void Reflect(TypeBuilder<AudioClip>& t);

private:
    // Makes the samples (into out, when given) or only counts them; false with err set when it cannot.
    bool Make(std::vector<float>* out, size_t& frames, std::string& err) const;
    void Report(Log* log, const std::string& err) const;
    mutable bool reported_ = false; // why it cannot be made is said once
};

} // namespace engine
