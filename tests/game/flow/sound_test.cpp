/*
 * Runs the sound manager headless on clips from the content folder and checks how its mute and
 * vibrate settings act on the calls that follow. The set-up hangs three audio sources below one
 * manager; each test then calls the manager and reads back the sources, the vibration count or the
 * log, stepping the world where playing time matters.
 */
#include "engine/audio/audio_source.h"
#include "game/flow/game_fixture.h"
#include "game/ui/toggle_script.h"

using namespace gametest;

class Sound : public GameTest {
protected:
    SoundManager* sm = nullptr;
    AudioSource *bgm = nullptr, *take = nullptr, *ragdoll = nullptr;
    const AudioClip* coin = nullptr;
    void SetUp() override {
        world.SetContentDir(HT_CONTENT_DIR);
        GameObject* o = world.CreateGameObject("Sound");
        sm = o->AddComponent<SoundManager>();
        bgm = world.CreateGameObject("Bgm", &o->transform())->AddComponent<AudioSource>();
        // Gets no clip of its own here: the coin clip goes to the manager as takeMoney instead.
        take = world.CreateGameObject("Take", &o->transform())->AddComponent<AudioSource>();
        ragdoll = world.CreateGameObject("Ragdoll", &o->transform())->AddComponent<AudioSource>();
        bgm->clip = world.GetAsset<AudioClip>("sounds/music");
        bgm->loop = true;
        ragdoll->clip = world.GetAsset<AudioClip>("sounds/whoosh");
        coin = world.GetAsset<AudioClip>("sounds/coin");
        // A missing clip ends the set-up with the logged errors as the message, and the test body
        // is then not run.
        ASSERT_TRUE(bgm->clip && ragdoll->clip && coin) << Errors();
        sm->bgmPlayer = bgm;
        sm->takePlayer = take;
        sm->ragdollPlayer = ragdoll;
        sm->takeMoney = coin;
        sm->soundToggle = o->AddComponent<ToggleScript>();
    }
};

TEST_F(Sound, MuteSilencesTheNextPlaysButNotWhatAlreadyPlays) {
    sm->SetMute(true);
    EXPECT_TRUE(Logged("음소거"));
    EXPECT_TRUE(sm->soundToggle->showsChecked);
    sm->PlayGameBGM();
    sm->PlayTakeMoney();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_FALSE(take->isPlaying());

    sm->SetMute(false);
    sm->PlayGameBGM();
    EXPECT_TRUE(bgm->isPlaying());
    sm->SetMute(true); // already playing: goes on
    world.Step(0.1f);
    EXPECT_TRUE(bgm->isPlaying());
    sm->StopGameBGM(); // muted: stops nothing
    EXPECT_TRUE(bgm->isPlaying());
}

TEST_F(Sound, RagdollSoundDoesNotRestartAndEffectsOverlap) {
    sm->PlayAiCrush();
    EXPECT_TRUE(ragdoll->isPlaying());
    world.Step(0.05f);
    sm->PlayAiCrush(); // still playing: not restarted
    EXPECT_TRUE(ragdoll->isPlaying());
    sm->PlayTakeMoney();
    sm->PlayTakeMoney();
    EXPECT_TRUE(take->isPlaying());
    // Headless, a sound ends by the clock after its length.
    for (int i = 0; i < 600 && take->isPlaying(); ++i)
        world.Step(0.05f);
    // The loop gives up after 600 steps of 0.05 s, 30 s of game time, so a sound that never ends
    // fails here instead of hanging the test.
    EXPECT_FALSE(take->isPlaying());
}

TEST_F(Sound, VibrationFollowsItsOwnSettingOnly) {
    sm->SetMute(true);
    sm->Vibrate();
    EXPECT_EQ(sm->vibrations, 1);
    EXPECT_TRUE(Logged("진동울림"));
    // True turns vibration off, as true turns sound off in SetMute, so the next Vibrate leaves the
    // count at 1.
    sm->SetVibrate(true);
    EXPECT_TRUE(Logged("진동제거"));
    sm->Vibrate();
    EXPECT_EQ(sm->vibrations, 1);
}
