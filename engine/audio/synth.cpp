/*
 * Renders sounds as float samples by summing tones into a buffer of fixed length. A tune goes from
 * text through ParseNotes to a list of notes, which Melody lays down one after another; presets
 * are short lists of tones, except the music, which has its own function. Limit has to follow the
 * last Add, because overlapping tones sum without a bound, and Take then moves the samples out.
 * The functions that only count frames use the same length calculations as the rendering, so the
 * two agree.
 */
#include "engine/audio/synth.h"

#include "engine/core/from_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

// A negative length counts as zero and a part of a sample is cut off; 0.5 s gives 22050.
size_t SynthFrames(float seconds) {
    return static_cast<size_t>(std::max(0.0f, seconds) * kSynthRate);
}

SynthBuffer::SynthBuffer(float seconds, bool wrap) : samples_(SynthFrames(seconds), 0.0f), wrap_(wrap) {}

// A xorshift generator, whose state must never be zero or it would stay there; the starting value
// is not zero, and no step turns another value into it. The division maps the 32 bits to -1..1. As
// the state belongs to the buffer, the same tones added in the same order give the same noise.
float SynthBuffer::NextNoise() {
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return static_cast<float>(noise_) / 2147483648.0f - 1.0f;
}

// Adds onto what the buffer already holds, so tones may overlap and come in any order of start
// time. An empty buffer has to return at once, because wrapping divides by its size.
void SynthBuffer::Add(const Tone& t) {
    if (samples_.empty() || t.duration <= 0) return;
    const size_t n = samples_.size();
    const long first = std::lround(t.start * kSynthRate);
    const long count = std::lround(t.duration * kSynthRate);
    double phase = 0;
    float lp = 0;
    // The share of the way the filtered value moves towards each new noise sample. A cut-off of
    // 1800 Hz gives about 0.23, which smooths strongly; no cut-off gives 1, which lets the noise
    // through unchanged.
    float lpAlpha = t.lowpass > 0 ? 1.0f - std::exp(-2.0f * kPi * t.lowpass / kSynthRate) : 1.0f;
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (at < 0) continue;
        if (static_cast<size_t>(at) >= n) {
            if (!wrap_) break;
            at %= static_cast<long>(n);
        }
        float time = static_cast<float>(i) / kSynthRate;
        float u = static_cast<float>(i) / static_cast<float>(count);
        // The slide moves by equal ratios, as pitch is heard: from 440 to 140 Hz it is at about
        // 248 Hz halfway, not 290. A sliding tone therefore needs a start frequency above zero.
        float freq =
            t.frequencyEnd > 0 ? t.frequency * std::pow(t.frequencyEnd / t.frequency, u) : t.frequency;
        // The phase is summed step by step rather than computed from the time, so that a changing
        // frequency bends the wave without jumps.
        phase += static_cast<double>(freq) / kSynthRate;
        float p = static_cast<float>(phase - std::floor(phase));
        float v = 0;
        switch (t.wave) {
        case Waveform::Sine:
            v = std::sin(2 * kPi * p);
            break;
        case Waveform::Square:
            v = p < 0.5f ? 0.6f : -0.6f;
            break;
        case Waveform::Triangle:
            v = 4 * std::fabs(p - 0.5f) - 1;
            break;
        case Waveform::Saw:
            v = (2 * p - 1) * 0.7f;
            break;
        case Waveform::Noise:
            lp += lpAlpha * (NextNoise() - lp);
            v = lp;
            break;
        }
        // Attack and release are straight ramps, and the lower one wins where they meet in a short
        // tone; decay then multiplies the result. With a release of 0.04 s, a tone that has 0.02 s
        // left is at half its level, and it ends near zero instead of with a click.
        float env = 1;
        if (t.attack > 0 && time < t.attack) env = time / t.attack;
        float left = t.duration - time;
        if (t.release > 0 && left < t.release) env = std::min(env, left / t.release);
        if (t.decay > 0) env *= std::exp(-t.decay * time);
        samples_[static_cast<size_t>(at)] += v * env * t.volume;
    }
}

// One factor for the whole sound keeps the balance of its tones: a peak of 1.8 against a limit of
// 0.9 halves every sample. Quieter sounds are left as they are, not raised.
void SynthBuffer::Limit(float limit) {
    float peak = 0;
    for (float s : samples_)
        peak = std::max(peak, std::fabs(s));
    if (peak > limit)
        for (float& s : samples_)
            s *= limit / peak;
}

float NoteFrequency(std::string_view name) {
    if (name.empty() || name == "R" || name == "r") return 0;
    // Octave numbers change at C, not at A, so A and B sit at the top of their octave.
    static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int semi = kSemis[letter - 'A'];
    size_t i = 1;
    // An accidental may step out of the octave: Cb4 gives semitone -1 and so the same pitch as B3.
    if (i < name.size() && name[i] == '#') {
        semi++;
        i++;
    } else if (i < name.size() && name[i] == 'b') {
        semi--;
        i++;
    }
    int octave = 0;
    auto r = engine::FromChars(name.data() + i, name.data() + name.size(), octave);
    if (r.ec != std::errc() || r.ptr != name.data() + name.size() || octave < 0 || octave > 9) return 0;
    // A4 becomes 5 * 12 + 9 = 69, the reference at 440 Hz; C#5 becomes 73, four semitones higher,
    // about 554 Hz.
    int midi = (octave + 1) * 12 + semi;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

namespace {
struct Note {
    float frequency;
    float beats;
};

// Only spaces separate notes, and a note without a colon lasts one beat. On failure, out still
// holds the notes read before the bad one.
bool ParseNotes(std::string_view s, std::vector<Note>& out, std::string& err) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size()) break;
        size_t end = s.find(' ', i);
        if (end == std::string_view::npos) end = s.size();
        std::string_view tok = s.substr(i, end - i);
        size_t colon = tok.find(':');
        std::string_view name = tok.substr(0, colon);
        float beats = 1;
        if (colon != std::string_view::npos) {
            std::string_view b = tok.substr(colon + 1);
            auto r = engine::FromChars(b.data(), b.data() + b.size(), beats);
            // Written as a negated comparison so that a NaN length is refused too.
            if (r.ec != std::errc() || r.ptr != b.data() + b.size() || !(beats > 0) || beats > 64) {
                err = "bad length in \"" + std::string(tok) + "\"";
                return false;
            }
        }
        float f = NoteFrequency(name);
        // Zero stands for both a rest and a bad name, so the name itself has to tell them apart.
        if (f == 0 && name != "R" && name != "r") {
            err = "\"" + std::string(name) + "\" is not a note (write C4, F#5, Bb3 or R)";
            return false;
        }
        out.push_back({f, beats});
        i = end;
    }
    return true;
}

// Lays a melody down from a start time; returns the time after it.
float Melody(SynthBuffer& b, const std::vector<Note>& notes, float start, float beat, Tone proto) {
    float t = start;
    for (const Note& n : notes) {
        if (n.frequency > 0) {
            Tone tone = proto;
            tone.start = t;
            // A note sounds for 92% of its time, which leaves a gap between repeated notes, while
            // t moves on by the full length to stay on the beat. One beat of 0.5 s sounds for 0.46
            // s.
            tone.duration = n.beats * beat * 0.92f;
            tone.frequency = n.frequency;
            b.Add(tone);
        }
        t += n.beats * beat;
    }
    return t;
}

// For the tunes written out below: the error is dropped, and a malformed tune would simply end
// before its bad note.
std::vector<Note> Notes(std::string_view s) {
    std::vector<Note> n;
    std::string err;
    ParseNotes(s, n, err);
    return n;
}

// Attack, release and lowpass keep Tone's defaults; callers that need others set them afterwards.
Tone Make(float start, float dur, float f, float fEnd, float vol, Waveform w, float decay = 0) {
    Tone t;
    t.start = start;
    t.duration = dur;
    t.frequency = f;
    t.frequencyEnd = fEnd;
    t.volume = vol;
    t.wave = w;
    t.decay = decay;
    return t;
}

constexpr float kMusicBeat = 60.0f / 110.0f; // seconds
constexpr float kMusicBar = 4 * kMusicBeat;
constexpr int kMusicBars = 8;

std::vector<float> Music() {
    // Eight bars at 110 beats per minute over C, A minor, F and G; the tails wrap round so it loops.
    const float beat = kMusicBeat;
    const float bar = kMusicBar;
    SynthBuffer b(kMusicBars * bar, true);
    const char* chords[4][3] = {
        {"C4", "E4", "G4"}, {"A3", "C4", "E4"}, {"F3", "A3", "C4"}, {"G3", "B3", "D4"}};
    const char* bass[4] = {"C3", "A2", "F2", "G2"};
    for (int barIndex = 0; barIndex < 8; ++barIndex) {
        // Each chord holds for two bars: bars 0 and 1 use the first, bars 6 and 7 the last.
        int c = barIndex / 2;
        float t0 = barIndex * bar;
        for (int beatIndex = 0; beatIndex < 4; ++beatIndex) {
            float t = t0 + beatIndex * beat;
            Tone bassTone = Make(t, beat * 0.8f, NoteFrequency(bass[c]), 0, 0.28f, Waveform::Triangle, 1.5f);
            b.Add(bassTone);
            // Off-beat chord stabs.
            for (const char* n : chords[c]) {
                Tone stab =
                    Make(t + beat * 0.5f, beat * 0.35f, NoteFrequency(n), 0, 0.07f, Waveform::Square, 4);
                b.Add(stab);
            }
            // Kick on one and three, hat on every half beat.
            if (beatIndex % 2 == 0) b.Add(Make(t, 0.14f, 120, 45, 0.45f, Waveform::Sine, 8));
            for (float h : {0.0f, 0.5f}) {
                // Noise takes no pitch from its frequency, so the 1 here is only a filler.
                Tone hat = Make(t + h * beat, 0.04f, 1, 0, 0.06f, Waveform::Noise, 30);
                hat.lowpass = 9000;
                b.Add(hat);
            }
        }
    }
    Tone lead = Make(0, 0, 0, 0, 0.16f, Waveform::Triangle, 1.2f);
    // Each of the four phrases adds up to 8 beats, two bars, so the lead stays with the chords and
    // the last phrase ends with the loop. A changed phrase must keep that sum.
    float t = Melody(b, Notes("E5:1 G5:1 C6:1 G5:1 E5:2 D5:1 C5:1"), 0, beat, lead);
    t = Melody(b, Notes("A4:1 C5:1 E5:1 C5:1 A4:2 R:2"), t, beat, lead);
    t = Melody(b, Notes("F5:1 E5:1 D5:1 C5:1 A4:2 C5:2"), t, beat, lead);
    Melody(b, Notes("D5:1 E5:1 F5:1 D5:1 G5:2 R:2"), t, beat, lead);
    b.Limit(0.8f);
    return b.Take();
}
} // namespace

namespace {
// The tune's notes and its length in seconds; false with err set on a malformed tune.
bool TuneLength(std::string_view notes, float bpm, std::vector<Note>& list, float& seconds,
                std::string& err) {
    if (!ParseNotes(notes, list, err)) return false;
    if (!(bpm > 0) || bpm > 1000) {
        err = "the tempo must be between 0 and 1000 beats per minute";
        return false;
    }
    float total = 0;
    for (const Note& n : list)
        total += n.beats * (60.0f / bpm);
    // A longer tune is cut at two minutes: the buffer gets this length, and without wrapping Add
    // drops whatever lies past it. Three beats at 120 per minute give 1.5 s.
    seconds = std::min(total, 120.0f);
    return true;
}
} // namespace

bool SynthesizeNotes(std::string_view notes, Waveform wave, float bpm, float volume, std::vector<float>& out,
                     std::string& err) {
    std::vector<Note> list;
    float seconds = 0;
    if (!TuneLength(notes, bpm, list, seconds, err)) return false;
    SynthBuffer b(seconds, false);
    // The zeros are start, duration and frequencies; Melody fills in the first three for each
    // note, and the zero end frequency means no slide.
    Melody(b, list, 0, 60.0f / bpm, Make(0, 0, 0, 0, Clamp01(volume), wave, 2));
    b.Limit();
    out = b.Take();
    return true;
}

bool NotesFrames(std::string_view notes, float bpm, size_t& frames, std::string& err) {
    std::vector<Note> list;
    float seconds = 0;
    if (!TuneLength(notes, bpm, list, seconds, err)) return false;
    frames = SynthFrames(seconds);
    return true;
}

// A new preset needs its name here as well as a branch in PresetTones.
const std::vector<std::string>& SynthPresetNames() {
    static const std::vector<std::string> kNames = {"Coin",      "Thup",   "Pop",  "WinChord",
                                                    "LoseSlide", "Whoosh", "Bump", "CrushWin",
                                                    "CrushLose", "Reward", "Music"};
    return kNames;
}

// The music is the only preset rendered into a wrapping buffer.
bool PresetLoops(std::string_view name) {
    return name == "Music";
}

namespace {
// A preset other than the music: its length in seconds and its tones.
bool PresetTones(std::string_view name, float& length, std::vector<Tone>& tones) {
    if (name == "Coin") { // a bright two-note bling
        length = 0.35f;
        tones = {Make(0, 0.07f, 987.8f, 0, 0.35f, Waveform::Square, 10),
                 Make(0.07f, 0.28f, 1318.5f, 0, 0.35f, Waveform::Square, 9)};
    } else if (name == "Thup") { // cardboard: a low thump with a little rustle
        length = 0.16f;
        Tone rustle = Make(0, 0.07f, 1, 0, 0.35f, Waveform::Noise, 30);
        rustle.lowpass = 1800;
        tones = {Make(0, 0.14f, 150, 65, 0.8f, Waveform::Sine, 14), rustle};
    } else if (name == "Pop") {
        length = 0.08f;
        tones = {Make(0, 0.07f, 520, 980, 0.5f, Waveform::Sine, 25)};
    } else if (name == "WinChord") { // an arpeggio up into a held major chord
        length = 1.5f;
        const float notes[4] = {523.3f, 659.3f, 784.0f, 1046.5f};
        // Each note starts 0.09 s after the one before and is shorter by as much, so all four end
        // together at 1.5 s.
        for (int i = 0; i < 4; ++i)
            tones.push_back(Make(i * 0.09f, 1.5f - i * 0.09f, notes[i], 0, 0.22f, Waveform::Triangle, 1.6f));
    } else if (name == "LoseSlide") { // a falling slide
        length = 1.0f;
        // The two tones lie 3 Hz apart at the start and 1 Hz at the end, which makes a slow
        // beating between them.
        tones = {Make(0, 0.95f, 440, 140, 0.4f, Waveform::Triangle, 0.8f),
                 Make(0, 0.95f, 443, 141, 0.15f, Waveform::Saw, 1.2f)};
    } else if (name == "Whoosh") {
        length = 0.45f;
        Tone w = Make(0, 0.45f, 1, 0, 0.5f, Waveform::Noise);
        // The rise and the fall together fill the whole 0.45 s, so the sound swells and fades with
        // no level part.
        w.attack = 0.2f;
        w.release = 0.25f;
        w.lowpass = 2500;
        tones = {w};
    } else if (name == "Bump") {
        length = 0.2f;
        tones = {Make(0, 0.2f, 95, 45, 0.8f, Waveform::Sine, 12)};
    } else if (name == "CrushWin") {
        length = 0.3f;
        Tone hit = Make(0, 0.08f, 1, 0, 0.4f, Waveform::Noise, 25);
        hit.lowpass = 3000;
        tones = {hit, Make(0.02f, 0.25f, 392, 784, 0.3f, Waveform::Square, 6)};
    } else if (name == "CrushLose") {
        length = 0.45f;
        Tone hit = Make(0, 0.1f, 1, 0, 0.45f, Waveform::Noise, 20);
        hit.lowpass = 1500;
        tones = {hit, Make(0.02f, 0.4f, 330, 110, 0.35f, Waveform::Triangle, 3)};
    } else if (name == "Reward") { // sparkles going up
        length = 0.8f;
        const float notes[4] = {784.0f, 987.8f, 1174.7f, 1568.0f};
        // The last note starts at 0.3 s and ends at 0.7 s, inside the length; anything later would
        // be cut off.
        for (int i = 0; i < 4; ++i)
            tones.push_back(Make(i * 0.1f, 0.4f, notes[i], 0, 0.25f, Waveform::Sine, 5));
    } else {
        return false;
    }
    return true;
}
} // namespace

bool SynthesizePreset(std::string_view name, std::vector<float>& out) {
    if (name == "Music") {
        out = Music();
        return true;
    }
    float length = 0;
    std::vector<Tone> tones;
    if (!PresetTones(name, length, tones)) return false;
    SynthBuffer b(length, false);
    for (const Tone& t : tones)
        b.Add(t);
    b.Limit();
    out = b.Take();
    return true;
}

bool PresetFrames(std::string_view name, size_t& frames) {
    // Starts as the music's length, which PresetTones replaces for the other names.
    float length = kMusicBars * kMusicBar;
    std::vector<Tone> tones;
    if (name != "Music" && !PresetTones(name, length, tones)) return false;
    frames = SynthFrames(length);
    return true;
}

} // namespace engine
