// Audio sources: playing, one-shots on top, stopping and "is playing", by the clock without a sound
// device and through the game's mixer on SDL's dummy driver.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/vibration.h"
#include "engine/core/world.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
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

// With SDL's dummy driver the mixer really runs, in real time, on SDL's sound thread.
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
    }
    void TearDown() override {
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
    double MixedSeconds() const {
        return static_cast<double>(device->mixedFrames()) / engine::AudioDevice::kOutputRate;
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

// A clip's samples as 16 bits, at a volume of so many steps, as the output should play them.
std::vector<int> Expected(const engine::AudioClip& clip, int steps) {
    std::vector<int> out;
    for (float s : clip.samples())
        out.push_back(static_cast<int>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)) * steps /
                      engine::AudioDevice::kFullVolume);
    return out;
}

// What the output plays, captured buffer by buffer on the sound thread while start()'s voices sound.
// Returns the left speaker's samples from the first one that is not silent; every right sample must
// equal its left one (a mono sound on both speakers).
std::vector<int> Record(engine::AudioDevice& device, const std::function<std::vector<engine::Voice>()>& start,
                        double atMostSeconds) {
    std::mutex mu;
    std::vector<int16_t> mixed;
    device.SetTap([&](std::span<const int16_t> buffer) {
        std::lock_guard<std::mutex> hold(mu);
        mixed.insert(mixed.end(), buffer.begin(), buffer.end());
    });
    const std::vector<engine::Voice> voices = start();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(atMostSeconds + 30);
    auto sounding = [&] {
        return std::any_of(voices.begin(), voices.end(),
                           [&](engine::Voice v) { return device.IsPlaying(v); });
    };
    while (sounding() && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> hold(mu);
            if (mixed.size() >= static_cast<size_t>(atMostSeconds * engine::kSynthRate * 2)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    device.SetTap(nullptr);
    std::vector<int> left;
    size_t i = 0;
    while (i < mixed.size() && mixed[i] == 0 && mixed[i + 1] == 0)
        i += 2;
    for (; i + 1 < mixed.size(); i += 2) {
        EXPECT_EQ(mixed[i], mixed[i + 1]) << "both speakers alike, at sample " << left.size();
        left.push_back(mixed[i]);
        if (mixed[i] != mixed[i + 1]) break;
    }
    return left;
}

// From its first sound on, what played is exactly the expected samples (leading silence is skipped in
// both, as a sound may start with a few silent samples).
void ExpectPlayed(const std::vector<int>& played, std::vector<int> expected) {
    expected.erase(expected.begin(),
                   std::find_if(expected.begin(), expected.end(), [](int v) { return v != 0; }));
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(expected.size()), played.end(), [](int v) {
        return v == 0;
    })) << "silence after the sound";
}

// What the output plays for a clip is its samples, as a 16-bit WAV file of them would hold them, on both
// speakers, scaled by the voice's volume; voices that sound together add up, clipped to 16 bits; a
// loop comes round without a gap.
TEST_F(DeviceTest, WhatPlaysIsEachClipsSamplesOnBothSpeakersAtItsVolume) {
    engine::AudioClip notes, broken, coin;
    notes.notes = "C5:0.5 E5:0.5 R:0.25 C6:0.5";
    notes.wave = engine::Waveform::Square;
    broken.preset = "NoSuchPreset";
    coin.preset = "Coin";
    struct Case {
        const engine::AudioClip* clip;
        float volume;
    } alone[] = {{&notes, 1}, {&notes, 0.37f}, {&broken, 1}, {&coin, 1}, {&coin, 0.5f}};
    for (const Case& c : alone) {
        SCOPED_TRACE((c.clip->preset.empty() ? c.clip->notes : c.clip->preset) + " at " +
                     std::to_string(c.volume));
        const std::vector<int> played = Record(
            *device, [&] { return std::vector<engine::Voice>{device->Play(*c.clip, c.volume, false)}; },
            c.clip->length() + 0.5);
        ExpectPlayed(played, Expected(*c.clip, static_cast<int>(std::lround(c.volume * 128))));
    }
    {
        SCOPED_TRACE("two voices of a loud square tune, started together while the output holds");
        engine::AudioClip loud;
        loud.notes = notes.notes;
        loud.wave = notes.wave;
        loud.volume = 3; // clipped in its own samples already; two of them clip again
        const std::vector<int> played = Record(
            *device,
            [&] {
                device->PauseAll();
                std::vector<engine::Voice> v = {device->Play(loud, 1, false), device->Play(loud, 1, false)};
                device->ResumeAll();
                return v;
            },
            loud.length() + 0.5);
        std::vector<int> sum = Expected(loud, 128);
        for (int& s : sum)
            s = std::clamp(2 * s, -32768, 32767);
        ExpectPlayed(played, sum);
    }
    {
        SCOPED_TRACE("a loop");
        engine::Voice loop;
        const std::vector<int> played = Record(
            *device, [&] { return std::vector<engine::Voice>{loop = device->Play(coin, 1, true)}; },
            2.5 * coin.length());
        EXPECT_TRUE(device->IsPlaying(loop));
        device->Stop(loop);
        EXPECT_FALSE(device->IsPlaying(loop));
        std::vector<int> twice = Expected(coin, 128);
        twice.insert(twice.end(), twice.begin(), twice.end());
        const size_t lead = static_cast<size_t>(
            std::find_if(twice.begin(), twice.end(), [](int v) { return v != 0; }) - twice.begin());
        ASSERT_GE(played.size(), twice.size() - lead);
        EXPECT_TRUE(std::equal(twice.begin() + static_cast<long>(lead), twice.end(), played.begin()));
    }
    EXPECT_NEAR(notes.length(), 1.75f * 60 / 110, 1e-3f) << "its length is known without keeping the samples";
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
    const std::span<const int16_t> first = device->Samples(longClip);
    ASSERT_FALSE(first.empty());
    auto copy = copyOf(longClip);
    EXPECT_EQ(device->Samples(*copy).data(), first.data());
    copy.reset();
    copy = copyOf(longClip);
    EXPECT_EQ(device->Samples(*copy).data(), first.data()) << "a copy made after another went";
    copy->volume = 0.4f;
    EXPECT_NE(device->Samples(*copy).data(), first.data()) << "another volume is another sound";
    EXPECT_NE(device->Samples(shortClip).data(), first.data());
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
