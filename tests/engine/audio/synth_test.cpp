// The synthesizer: presets, tunes written as notes, and the clips made from them.
#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// More than 1000 samples must exist before the sum is divided by their number and the last one is
// read. The peak has to lie above 0.05 and at or below 0.95.
TEST(Synth, EveryPresetIsAnAudibleSoundWithinRange) {
    for (const std::string& name : engine::SynthPresetNames()) {
        std::vector<float> s;
        ASSERT_TRUE(engine::SynthesizePreset(name, s)) << name;
        ASSERT_GT(s.size(), 1000u) << name;
        float peak = 0, energy = 0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 0.95f) << name << " clips";
        EXPECT_GT(peak, 0.05f) << name << " is (nearly) silent";
        // This is the mean of the squares, so 1e-4 corresponds to an RMS level of 0.01. It catches
        // a sound with one loud spike and near silence elsewhere, which the peak test alone would
        // pass.
        EXPECT_GT(energy / static_cast<float>(s.size()), 1e-4f) << name;
        if (!engine::PresetLoops(name)) {
            // One-shots fade out instead of ending in a click.
            EXPECT_LT(std::fabs(s.back()), 0.05f) << name;
        }
    }
    std::vector<float> s;
    EXPECT_FALSE(engine::SynthesizePreset("Kazoo", s));
}

TEST(Synth, TheStageTuneLoopsWithoutASeam) {
    std::vector<float> s;
    ASSERT_TRUE(engine::SynthesizePreset("Music", s));
    // Eight bars of four beats at 110 beats per minute.
    EXPECT_NEAR(static_cast<float>(s.size()) / engine::kSynthRate, 8 * 4 * 60.0f / 110.0f, 0.01f);
    // The jump from the last sample back to the first is no bigger than the tune's usual steps.
    float biggest = 0;
    // Starts at 1 because each step looks back one sample. Judging the wrap against the largest
    // step inside the tune avoids a fixed limit that would depend on its loudness.
    for (size_t i = 1; i < s.size(); ++i)
        biggest = std::max(biggest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), biggest);
}

TEST(Synth, NoteNames) {
    // Zero is expected both for a rest and for a name that cannot be read: a letter past G, a
    // missing or two-digit octave, trailing text. Lower case is accepted, and A#4 and Bb4 are one
    // pitch.
    struct Case {
        const char* name;
        float hz;
    } cases[] = {{"A4", 440},     {"C4", 261.626f}, {"A#4", 466.164f}, {"Bb4", 466.164f},
                 {"C0", 16.352f}, {"R", 0},         {"H4", 0},         {"C", 0},
                 {"C10", 0},      {"A4x", 0},       {"", 0},           {"e5", 659.255f}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine::NoteFrequency(c.name), c.hz, 0.01f) << c.name;
}

// Rests count as time: 0.5 + 0.5 + 1 + 2 = 4 beats, which at 120 beats per minute (0.5 s each)
// make 2 s.
TEST(Synth, TunesLastTheirBeats) {
    std::vector<float> s;
    std::string err;
    ASSERT_TRUE(
        engine::SynthesizeNotes("C5:0.5 E5:0.5 R:1 G5:2", engine::Waveform::Square, 120, 0.5f, s, err))
        << err;
    EXPECT_NEAR(static_cast<float>(s.size()) / engine::kSynthRate, 2.0f, 1e-3f);
    // The rest is silent.
    size_t restStart = engine::kSynthRate / 2 + 100, restEnd = engine::kSynthRate - 100;
    // The rest starts after one beat and lasts one, so it covers 0.5 s to 1 s; 100 samples are
    // left off at either end to stay clear of the notes beside it.
    for (size_t i = restStart; i < restEnd; ++i)
        ASSERT_EQ(s[i], 0.0f) << i;
    for (const char* bad : {"C5:0", "C5:-1", "X9", "C5:abc", "C5:100"}) {
        EXPECT_FALSE(engine::SynthesizeNotes(bad, engine::Waveform::Sine, 120, 0.5f, s, err)) << bad;
        EXPECT_FALSE(err.empty());
    }
    EXPECT_FALSE(engine::SynthesizeNotes("C5", engine::Waveform::Sine, 0, 0.5f, s, err)) << "no tempo";
}

TEST(Clip, ABrokenClipPlaysShortSilenceAndSaysWhyOnce) {
    engine::Log log;
    engine::AudioClip clip;
    clip.assetName = "sounds/odd";
    clip.preset = "Kazoo";
    const auto& s = clip.samples(&log);
    EXPECT_GT(s.size(), 0u);
    for (float v : s)
        ASSERT_EQ(v, 0.0f);
    // Asking again must not log the error a second time; the count below covers both calls.
    clip.samples(&log);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_GT(clip.length(), 0);
    EXPECT_LT(clip.length(), 0.1f);
}

TEST(Clip, VolumeScalesTheSound) {
    engine::AudioClip loud, soft;
    loud.preset = soft.preset = "Pop";
    loud.volume = 1;
    soft.volume = 0.5f;
    ASSERT_EQ(loud.samples().size(), soft.samples().size());
    size_t i = loud.samples().size() / 3;
    EXPECT_NEAR(soft.samples()[i], loud.samples()[i] * 0.5f, 1e-6f);
}

// A clip's length is worked out without making its samples, and agrees with them to the sample.
TEST(Clip, ItsLengthIsTheLengthOfItsSamples) {
    struct Case {
        std::string preset;
        const char* notes;
        float tempo;
        float volume;
    };
    std::vector<Case> cases;
    for (const std::string& name : engine::SynthPresetNames())
        cases.push_back({name, "", 110, 0.8f});
    cases.push_back({"", "C5:0.5 E5:0.5 G5:1", 120, 1});
    cases.push_back({"", "A4:3 R:0.25 B4:0.33", 97, 0.5f});
    // At 60 beats per minute each note asks for 64 s, so the three together ask for 192 s.
    cases.push_back({"", "C4:64 C4:64 C4:64", 60, 1});
    cases.push_back({"", "C5", 0, 1});     // no tempo: silence
    cases.push_back({"", "Q5:1", 120, 1}); // no such note
    cases.push_back({"", "", 110, 0.3f});  // neither a preset nor notes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset + c.notes);
        engine::AudioClip clip;
        clip.preset = c.preset;
        clip.notes = c.notes;
        clip.tempo = c.tempo;
        clip.volume = c.volume;
        engine::Log log;
        // Asked before samples() is first called on this clip, so the length cannot come from
        // samples already made.
        const float seconds = clip.length(&log);
        EXPECT_EQ(seconds, static_cast<float>(clip.samples().size()) / engine::kSynthRate);
        EXPECT_LE(log.count(engine::LogLevel::Error), 1);
    }
}
} // namespace
