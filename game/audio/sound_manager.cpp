/*
 * Starts the game's sounds and vibrations, subject to the two settings. The effects and jingles go
 * through OneShot, which tests mute and the source, while the music and the ragdoll sound test
 * them on their own. The settings are read when a sound is asked for; changing one updates its
 * toggle's picture and the log but touches no audio source.
 */
#include "game/audio/sound_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/vibration.h"
#include "game/ui/toggle_script.h"

namespace game {

// The strings are the names the type is known by outside C++, so they have to stay when a member
// is renamed. PlayButtonClick is the one method registered.
void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    t.Field("isMute", &SoundManager::isMute)
        .Field("noVibrate", &SoundManager::noVibrate)
        .Field("bgmPlayer", &SoundManager::bgmPlayer)
        .Field("takePlayer", &SoundManager::takePlayer)
        .Field("playerPlayer", &SoundManager::playerPlayer)
        .Field("buttonPlayer", &SoundManager::buttonPlayer)
        .Field("ragdollPlayer", &SoundManager::ragdollPlayer)
        .Field("gameBgm", &SoundManager::gameBgm)
        .Field("crushWin", &SoundManager::crushWin)
        .Field("crushLose", &SoundManager::crushLose)
        .Field("buttonClick", &SoundManager::buttonClick)
        .Field("takeMoney", &SoundManager::takeMoney)
        .Field("takeItem", &SoundManager::takeItem)
        .Field("loadTruck", &SoundManager::loadTruck)
        .Field("winSound", &SoundManager::winSound)
        .Field("loseSound", &SoundManager::loseSound)
        .Field("rewardGetSound", &SoundManager::rewardGetSound)
        .Field("soundToggle", &SoundManager::soundToggle)
        .Field("vibrateToggle", &SoundManager::vibrateToggle)
        .Method("PlayButtonClick", &SoundManager::PlayButtonClick);
}

void SoundManager::SetMute(bool mute) {
    isMute = mute;
    if (soundToggle) soundToggle->ChangeImage(mute);
    world().log().Info(mute ? "음소거" : "소리On");
}

// The argument is inverted: true turns vibration off, matching noVibrate.
void SoundManager::SetVibrate(bool off) {
    noVibrate = off;
    if (vibrateToggle) vibrateToggle->ChangeImage(off);
    world().log().Info(off ? "진동제거" : "진동On");
}

void SoundManager::Vibrate() {
    if (noVibrate) return;
    // Counted after the test, so requests dropped by the setting do not show in the count.
    vibrations++;
    engine::Vibrate(world());
    world().log().Info("진동울림");
}

void SoundManager::OneShot(engine::AudioSource* source, const engine::AudioClip* clip) {
    if (isMute || !source) return;
    source->PlayOneShot(clip);
}

void SoundManager::PlayGameBGM() {
    if (!isMute && bgmPlayer) bgmPlayer->Play();
}

// Does nothing while muted, so music that is to end has to be stopped before SetMute(true).
void SoundManager::StopGameBGM() {
    if (!isMute && bgmPlayer) bgmPlayer->Stop();
}

void SoundManager::PlayCrushWin() {
    OneShot(playerPlayer.get(), crushWin);
}
void SoundManager::PlayCrushLose() {
    OneShot(playerPlayer.get(), crushLose);
}
void SoundManager::PlayButtonClick() {
    OneShot(buttonPlayer.get(), buttonClick);
}
void SoundManager::PlayTakeMoney() {
    OneShot(takePlayer.get(), takeMoney);
}
void SoundManager::PlayTakeItem() {
    OneShot(takePlayer.get(), takeItem);
}
void SoundManager::PlayLoadTruck() {
    OneShot(takePlayer.get(), loadTruck);
}
// The win and lose jingles use the music's source, not the effects' ones.
void SoundManager::PlayWinBgm() {
    OneShot(bgmPlayer.get(), winSound);
}
void SoundManager::PlayLoseBgm() {
    OneShot(bgmPlayer.get(), loseSound);
}
void SoundManager::PlayRewardGet() {
    OneShot(buttonPlayer.get(), rewardGetSound);
}

// Plays the source's own clip and skips the call while it still sounds, so three crashes within
// one sound are heard as one.
void SoundManager::PlayAiCrush() {
    if (!isMute && ragdollPlayer && !ragdollPlayer->isPlaying()) ragdollPlayer->Play();
}

} // namespace game
