// Audio sources: playing, one-shots on top, stopping and "is playing", by the clock without a sound
// device and through SDL_mixer with SDL's dummy driver.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/vibration.h"
#include "engine/core/world.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

class SourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterAudioTypes(registry);
        world = std::make_unique<engine::World>(registry);
        source = world->CreateGameObject("Speaker")->AddComponent<engine::AudioSource>();
        // A tune of exactly 0.3 s, and a longer one.
        shortClip.notes = "C5:1";
        shortClip.tempo = 200;
        longClip.notes = "E5:2";
        longClip.tempo = 120;
        source->clip = &shortClip;
    }
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            world->Step(dt);
    }
    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::AudioSource* source = nullptr;
    engine::AudioClip shortClip, longClip;
};

TEST_F(SourceTest, WithoutADeviceItPlaysForTheClipsLengthByTheClock) {
    ASSERT_NEAR(shortClip.length(), 0.3f, 1e-3f);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Run(0.25f);
    EXPECT_TRUE(source->isPlaying());
    Run(0.1f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, OneShotsSoundOnTopAndKeepTheSourceBusy) {
    source->PlayOneShot(&longClip); // 1 s
    source->PlayOneShot(&shortClip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, &shortClip) << "its own clip is unchanged";
    Run(0.5f);
    EXPECT_TRUE(source->isPlaying()) << "the long one still sounds";
    Run(0.6f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, StopSilencesEverythingAndLoopsGoOnUntilThen) {
    source->loop = true;
    source->Play();
    source->PlayOneShot(&longClip);
    Run(2);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // A disabled source stops too.
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, PlayRestartsTheClipFromTheBeginning) {
    source->Play();
    Run(0.2f);
    source->Play();
    Run(0.2f);
    EXPECT_TRUE(source->isPlaying()) << "0.2 s into the restarted clip";
    Run(0.15f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, NothingToPlayIsAWarningNotACrash) {
    source->clip = nullptr;
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(world->log().count(engine::LogLevel::Warning), 2);
}

TEST_F(SourceTest, PlayOnAwakeStartsWhenTheObjectWakes) {
    ASSERT_TRUE(world->LoadSceneFromText("S", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": null, "playOnAwake": false, "loop": true, "volume": 0.5}]}]})",
                                         engine::LoadSceneMode::Single));
    auto* music = world->Find("Music")->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(music->loop);
    EXPECT_FALSE(music->isPlaying());
    engine::GameObject* o = world->CreateGameObject("Jingle");
    o->SetActive(false);
    auto* jingle = o->AddComponent<engine::AudioSource>();
    jingle->clip = &shortClip;
    jingle->playOnAwake = true;
    o->SetActive(true);
    EXPECT_TRUE(jingle->isPlaying());
}

// With SDL's dummy driver the mixer really runs, in real time.
class DeviceTest : public SourceTest {
protected:
    void SetUp() override {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        saved = d ? d : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SourceTest::SetUp();
        device = std::make_unique<engine::AudioDevice>(world->log());
        ASSERT_TRUE(device->Open()) << "the dummy driver always opens";
        device->Attach(*world);
        Mix_SetPostMix(&CountMixed, &mixedBytes);
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        device.reset();
        if (saved.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    // Steps the world in real time for this long.
    void RunReal(double seconds) {
        auto start = std::chrono::steady_clock::now(), last = start;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto now = std::chrono::steady_clock::now();
            world->Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }
    // The mixer's own clock: seconds of sound it has mixed so far. A loaded machine makes it run late,
    // never skip, so tests that wait on it do not depend on the load.
    static void CountMixed(void* counter, Uint8*, int bytes) {
        static_cast<std::atomic<long long>*>(counter)->fetch_add(bytes);
    }
    double MixedSeconds() const {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        return static_cast<double>(mixedBytes.load()) / (rate * channels * (SDL_AUDIO_BITSIZE(format) / 8));
    }
    // Waits until done() holds, at most a generous deadline of real time; false if it never did.
    template <class F>
    static bool WaitUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    bool WaitMixed(double seconds) {
        const double until = MixedSeconds() + seconds;
        return WaitUntil([&] { return MixedSeconds() >= until; });
    }
    // One of the mixer's buffers: how finely its clock counts.
    static constexpr double kBufferSeconds = 1024.0 / 44100;

    std::string saved;
    std::unique_ptr<engine::AudioDevice> device;
    std::atomic<long long> mixedBytes{0};
};

TEST_F(DeviceTest, IsPlayingTurnsFalseAfterTheClipsLength) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    RunReal(0.15);
    EXPECT_TRUE(source->isPlaying());
    RunReal(0.45);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(world->log().count(engine::LogLevel::Warning), 0);
}

TEST_F(DeviceTest, PausedSoundHoldsAndResumesWhereItWas) {
    // Half of the 0.3 s clip plays, then the game pauses while the mixer goes on for longer than the
    // whole clip; on resuming, the rest of the clip plays, not the whole of it again.
    const double start = MixedSeconds();
    source->Play();
    ASSERT_TRUE(WaitMixed(0.15));
    device->PauseAll();
    const double played = MixedSeconds() - start;
    ASSERT_TRUE(WaitMixed(0.45));
    EXPECT_TRUE(source->isPlaying()) << "held while the game is paused";
    device->ResumeAll();
    const double resumed = MixedSeconds();
    ASSERT_TRUE(WaitUntil([&] { return !source->isPlaying(); })) << "it never ended after the resume";
    EXPECT_NEAR(MixedSeconds() - resumed, shortClip.length() - played, 3 * kBufferSeconds)
        << "the rest of the clip after the resume";
}

TEST_F(DeviceTest, ManyOverlappingShotsDoNotBreakIt) {
    for (int i = 0; i < 50; ++i)
        source->PlayOneShot(&longClip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(world->log().count(engine::LogLevel::Warning), 1) << "one line when the channels run out";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

// A 16-bit mono WAV file of the samples, as the sounds once went to SDL_mixer.
std::vector<uint8_t> Wav(const std::vector<float>& samples) {
    std::vector<uint8_t> b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(engine::kSynthRate, 4);
    put(engine::kSynthRate * 2, 4);
    put(2, 2);
    put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float s : samples)
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))),
            2);
    return b;
}

// What the output plays for a clip is, byte for byte, what SDL_mixer makes of a WAV file of its samples,
// whatever the output's rate and speakers.
TEST_F(DeviceTest, ClipsPlayAsSdlMixerMakesThemOfAWavFile) {
    engine::AudioClip notes, broken, coin;
    notes.notes = "C5:0.5 E5:0.5 G5:1 R:0.5 C6:1";
    notes.wave = engine::Waveform::Square;
    broken.preset = "NoSuchPreset";
    coin.preset = "Coin";
    struct Output {
        int rate, speakers;
    };
    for (Output o : {Output{44100, 2}, Output{44100, 1}, Output{48000, 2}, Output{22050, 2}}) {
        device->Close();
        ASSERT_TRUE(device->Open(o.rate, o.speakers));
        for (const engine::AudioClip* clip : {&notes, &broken, &coin}) {
            SCOPED_TRACE(std::to_string(o.rate) + " Hz, " + std::to_string(o.speakers) + " speakers, " +
                         (clip->preset.empty() ? clip->notes : clip->preset));
            std::vector<uint8_t> wav = Wav(clip->samples());
            Mix_Chunk* reference =
                Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
            ASSERT_NE(reference, nullptr) << Mix_GetError();
            std::span<const uint8_t> pcm = device->Pcm(*clip);
            EXPECT_EQ(pcm.size(), reference->alen);
            EXPECT_TRUE(
                std::equal(pcm.begin(), pcm.end(), reference->abuf, reference->abuf + reference->alen));
            Mix_FreeChunk(reference);
        }
    }
    EXPECT_NEAR(notes.length(), 3.5f * 60 / 110, 1e-3f) << "its length is known without keeping the samples";
}

// Every copy of a sound (each scene load makes its own clips) plays from one buffer in the output.
TEST_F(DeviceTest, CopiesOfASoundShareWhatTheOutputPlays) {
    auto copyOf = [](const engine::AudioClip& c) {
        auto out = std::make_unique<engine::AudioClip>();
        out->notes = c.notes;
        out->tempo = c.tempo;
        out->assetName = "another name";
        return out;
    };
    const std::span<const uint8_t> first = device->Pcm(longClip);
    ASSERT_FALSE(first.empty());
    auto copy = copyOf(longClip);
    EXPECT_EQ(device->Pcm(*copy).data(), first.data());
    copy.reset();
    copy = copyOf(longClip);
    EXPECT_EQ(device->Pcm(*copy).data(), first.data()) << "a copy made after another went";
    copy->volume = 0.4f;
    EXPECT_NE(device->Pcm(*copy).data(), first.data()) << "another volume is another sound";
    EXPECT_NE(device->Pcm(shortClip).data(), first.data());
}

TEST(NoDevice, OpeningFailsWithOneWarningAndSourcesKeepTheirTiming) {
    const char* d = std::getenv("SDL_AUDIODRIVER");
    std::string saved = d ? d : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::TypeRegistry registry;
    engine::World world(registry);
    {
        engine::AudioDevice device(world.log());
        EXPECT_FALSE(device.Open());
        device.Attach(world);
        EXPECT_EQ(world.log().count(engine::LogLevel::Warning), 1);
        engine::AudioClip clip;
        clip.preset = "Pop";
        auto* s = world.CreateGameObject("S")->AddComponent<engine::AudioSource>();
        s->clip = &clip;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        for (int i = 0; i < 10; ++i)
            world.Step(1.0f / 60);
        EXPECT_FALSE(s->isPlaying());
    }
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

TEST(Vibration, WithoutAControllerNothingHappens) {
    engine::TypeRegistry registry;
    engine::World world(registry);
    EXPECT_FALSE(engine::Vibrate(world)) << "no vibration service";
    engine::Vibration v;
    v.Attach(world);
    v.ControllerAdded(5); // no such device
    EXPECT_EQ(v.controllerCount(), 0);
    EXPECT_FALSE(engine::Vibrate(world, 300));
    EXPECT_EQ(v.rumbles(), 0);
    EXPECT_EQ(world.log().count(engine::LogLevel::Warning), 0);
}

} // namespace
