#pragma once
// A small synthesizer for the game's sounds: tones with pitch slides and soft envelopes, filtered
// noise, and tunes written as note names. Everything is mono floats at 44 100 samples per second.
#include "engine/core/reflect.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kSynthRate = 44100;

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
inline constexpr EnumEntry<Waveform> kWaveformNames[] = {{"Sine", Waveform::Sine},
                                                         {"Square", Waveform::Square},
                                                         {"Triangle", Waveform::Triangle},
                                                         {"Saw", Waveform::Saw},
                                                         {"Noise", Waveform::Noise}};
constexpr std::span<const EnumEntry<Waveform>> EnumEntries(Waveform) {
    return kWaveformNames;
}

struct Tone {
    float start = 0; // seconds
    float duration = 0.1f;
    float frequency = 440;
    float frequencyEnd = 0; // 0: no slide
    float volume = 0.5f;
    Waveform wave = Waveform::Sine;
    float attack = 0.005f;
    float release = 0.04f;
    float decay = 0;   // exponential fall per second while it sounds
    float lowpass = 0; // noise only: cut-off in Hz (0: none)
};

class SynthBuffer {
public:
    // length fixes the sound's duration; with wrap, tails past the end come round to the start (loops).
    SynthBuffer(float seconds, bool wrap);
    void Add(const Tone& t);
    // Scales the sound down when its peak is above limit.
    void Limit(float limit = 0.9f);
    std::vector<float> Take() { return std::move(samples_); }
    size_t size() const { return samples_.size(); }

private:
    std::vector<float> samples_;
    bool wrap_;
    uint32_t noise_ = 0x2545F491u; // the noise generator's state, per buffer
    float NextNoise();
};

// The frequency of a note name such as "A4", "C#5" or "Bb3"; 0 for a rest ("R") or a bad name.
float NoteFrequency(std::string_view name);

// A tune written as notes with lengths in beats, e.g. "C5:0.5 E5:0.5 G5:1 R:1"; false with err set on a
// malformed note.
bool SynthesizeNotes(std::string_view notes, Waveform wave, float bpm, float volume, std::vector<float>& out,
                     std::string& err);

// The game's sounds by name: "Coin", "Thup", "Pop", "WinChord", "LoseSlide", "Whoosh", "Bump",
// "CrushWin", "CrushLose", "Reward", "Music" (a looping tune in a major key at 110 beats per minute).
bool SynthesizePreset(std::string_view name, std::vector<float>& out);
const std::vector<std::string>& SynthPresetNames();
// How many samples a preset or a tune is, without making it (false as the synthesizing would be).
bool PresetFrames(std::string_view name, size_t& frames);
bool NotesFrames(std::string_view notes, float bpm, size_t& frames, std::string& err);
// Samples in a sound of this many seconds.
size_t SynthFrames(float seconds);
// Whether a preset loops without a seam.
bool PresetLoops(std::string_view name);

} // namespace engine
