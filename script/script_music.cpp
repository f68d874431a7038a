/*
 * Plays one numbered music track at a time and sounds that run once or loop. While a load re-runs
 * the scenario, music calls only update g_RecordedMusic and the MusicNo variable, and sounds that
 * would play once are skipped. Looping sounds are entered in ScriptSoundList, from which the stop
 * and pause functions reach them. Volumes from the script are percentages of the level in the
 * settings.
 */
#include "script/script_music.h"

#include <cmath>
#include <cstring>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/fade_time.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/sound_codes.h"
#include "script/data_name_check.h"
#include "lua/script_variables.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "vlib/files/resource_names.h"

uint8_t g_MusicRestartMark = 0;
std::string g_MusicPath;
RecordedMusic g_RecordedMusic;

namespace {

constexpr int kMusicResource = 1;
constexpr int kOggSoundResource = 8;
constexpr int kWaveSoundResource = 9;

// The product is formed in 64 bits so it cannot overflow before the division: level 8000 at 50
// percent gives 4000.
int32_t Percent(int level, int32_t percent) {
  return static_cast<int32_t>(static_cast<int64_t>(level) * percent / 100);
}

int AttenuatedSoundEffectLevel() {
  const auto& settings = velkor::sound::volume_settings();
  return AttenuateVolume(settings.sound_level ? settings.sound_level() : 10000);
}

// Searches the engine's sounds under the lock, not ScriptSoundList, so it also finds a named sound
// that plays once.
DSSound* FindEngineSound(const char* name) {
  if (!g_DirectSound) return nullptr;
  SoundLockGuard guard(g_SoundLock);
  for (DSSound* sound : g_DirectSound->sounds()) {
    if (sound->name() && std::strcmp(sound->name(), name) == 0) return sound;
  }
  return nullptr;
}

// Tries the file as an Ogg resource first and as a wave second. The caller must have checked
// g_DirectSound.
DSSound* CreateScriptSound(const char* file) {
  DSSound* sound = nullptr;
  if (SUCCEEDED(g_DirectSound->CreateWaveBuffer(GetResourcePathA(kOggSoundResource, file), &sound, 0x80, 0, 1.0f)) &&
      sound) {
    return sound;
  }
  sound = nullptr;
  if (SUCCEEDED(g_DirectSound->CreateWaveBuffer(GetResourcePathA(kWaveSoundResource, file), &sound, 0x80, 0, 1.0f)))
    return sound;
  return nullptr;
}

}  // namespace

bool FastForwarding() { return g_ScenarioModes.restoring; }

std::list<ScriptSound>& ScriptSoundList() {
  static std::list<ScriptSound> list;
  return list;
}

void PlayScriptMusic(int32_t number, int32_t mode, int32_t volume) {
  const bool restart = g_MusicRestartMark != 0;
  // The mark survives the re-run, so the first call after it still restarts a track whose number
  // has not changed.
  if (!FastForwarding()) g_MusicRestartMark = 0;
  if (number != 0 && number == GetScriptVar("MusicNo") && !restart) return;
  MusicPlayer& player = GetMusicPlayer();
  if (FastForwarding()) {
    g_RecordedMusic.number = number;
    g_RecordedMusic.mode = mode;
    g_RecordedMusic.volume = volume;
    SetScriptVar("MusicNo", number);
    return;
  }
  if (number == 0) {
    player.Stop();
    SetScriptVar("MusicNo", 0);
    return;
  }
  SetScriptVar("MusicNo", number);
  player.Stop();
  const char* path = GetResourcePathA(kMusicResource, number);
  g_MusicPath = path ? path : "";
  if (player.exists()) {
    if (player.fading()) player.Stop();
    // The player is paused before Play and resumed only after SetVolume below, so the level is set
    // before the track is let go.
    player.setPaused(1);
    player.StopFade();
    player.Play(g_MusicPath.c_str(), mode);
  }
  const int level = Percent(GetMusicVolume(), volume);
  if (player.exists()) {
    player.SetVolume(level);
    player.Pause(0);
  }
}

void StopScriptMusic() {
  if (FastForwarding()) {
    g_RecordedMusic.number = 0;
    SetScriptVar("MusicNo", 0);
    return;
  }
  GetMusicPlayer().Stop();
  SetScriptVar("MusicNo", 0);
}

void SetScriptMusicVolume(int32_t volume, double seconds) {
  if (FastForwarding()) {
    g_RecordedMusic.volume = volume;
    return;
  }
  const int target = Percent(GetMusicVolume(), volume);
  // In message skip the change is immediate instead of faded.
  const uint32_t duration = g_SystemFlags[kMsgSkipFlag] != 0 ? 0u : FadeMilliseconds(seconds);
  GetMusicPlayer().StartFade(duration, target);
}

void PlayScriptSound(const char* file, const char* name, int32_t volume, int32_t loop) {
  const int level = AttenuatedSoundEffectLevel();
  if (level == 0) return;
  const char* soundName = name ? name : "";
  // With loop -1 a sound named "wind" loops, while one without a name plays once.
  const bool looping = loop == 1 || (loop < 0 && *soundName != '\0');
  if (*soundName != '\0' && FindEngineSound(soundName)) StopScriptSound(soundName);
  if (FastForwarding() && !looping) return;
  if (!g_DirectSound || !file || !IsDataName("_playsound", file)) return;
  DSSound* sound = CreateScriptSound(file);
  if (!sound) return;
  sound->group = 1;
  sound->channelVolume = volume;
  if (*soundName != '\0') sound->SetName(soundName);
  // Full volume is 0 and quieter is negative: level 8000 at 50 percent gives 4000 - 10000 = -6000.
  sound->SetVolume(Percent(level, volume) - 10000);
  if (!looping) {
    sound->PlayAndDelete();
    return;
  }
  if (sound->buffer()) sound->buffer()->Play(0, 0, platform::sound::DSBPLAY_LOOPING);
  ScriptSoundList().push_back({volume, 1, soundName, file, sound});
}

void FadeScriptSound(const char* name, int32_t volume, double seconds) {
  DSSound* sound = name ? FindEngineSound(name) : nullptr;
  if (!sound) return;
  sound->channelVolume = volume;
  sound->FadeTo(Percent(AttenuatedSoundEffectLevel(), volume) - 10000, FadeMilliseconds(seconds));
}

void StopScriptSounds() {
  std::list<ScriptSound>& list = ScriptSoundList();
  while (!list.empty()) {
    DSSound* sound = list.front().sound;
    // The record leaves the list before its sound is released, so the list never holds a released
    // pointer here.
    list.pop_front();
    if (sound) sound->Release();
  }
}

void PauseScriptSounds(bool paused) {
  for (const ScriptSound& record : ScriptSoundList()) {
    if (!record.sound || !record.sound->buffer()) continue;
    if (paused) {
      record.sound->buffer()->Stop();
    } else {
      record.sound->buffer()->Play(0, 0, platform::sound::DSBPLAY_LOOPING);
    }
  }
}

void StopScriptSound(const char* name) {
  if (!name || *name == '\0') {
    StopScriptSounds();
    return;
  }
  DSSound* sound = FindEngineSound(name);
  if (!sound) return;
  // A named sound that plays once has no record, so this removes nothing and only the release
  // below applies.
  ScriptSoundList().remove_if([&](const ScriptSound& record) { return record.sound == sound; });
  sound->Release();
}
