/*
 * Turns a voice name into a playing sound: GetVoiceVolume finds the percentage from the speaker's
 * state, OpenVoice creates the buffer, and PlayVoice sets the level, starts it and puts it on the
 * playing list. That list owns one reference per sound, which the stop functions give back through
 * ReleaseVoice. Background channels use OpenVoice too but keep their sounds themselves.
 */
#include "script/voice/voice_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/fade_time.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/voice/speaker_voice_state.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace ps = platform::sound;

bool g_VoicePlaying = false;
bool g_StopVoicesBeforeNext = false;
bool g_VoiceReplayTagging = false;
int32_t g_CurrentVoiceLevel = 0;

namespace {

constexpr int kVoiceResourceKind = 10;
constexpr const char* kReplayTag = "@@";

bool IsTagged(const char* name) { return name && std::strncmp(name, kReplayTag, 2) == 0; }

void ReleaseVoice(DSSound* sound) {
  SoundLockGuard guard(g_SoundLock);
  if (g_DirectSound && g_DirectSound->IsLive(sound)) sound->Release();
}

bool IsPlaying(DSSound* sound) { return sound && (sound->GetStatus() & ps::DSBSTATUS_PLAYING) != 0; }

}  // namespace

std::vector<DSSound*>& PlayingVoices() {
  static std::vector<DSSound*> voices;
  return voices;
}

// Names starting with an underscore get 100 before any speaker lookup and are not remembered.
// Other names are remembered before the mute tests, so a silenced voice still counts as its
// speaker's last.
int GetVoiceVolume(const char* name, bool remember) {
  if (!name || !*name) return 0;
  if (name[0] == '_') return 100;
  const int row = FindSpeakerRow(name);
  if (remember) GetLastVoiceNames()[row] = name;
  SpeakerVoiceState& state = g_SpeakerVoiceStates[row];
  // First use of a row without a stored value. The end row always starts here, because
  // ReadSpeakerVoiceStates does not read it, and it follows the male switch.
  if (state.not_read) {
    state.not_read = 0;
    state.word = 100;
    if (!ReadVoiceGroupSwitch(kSpeakerTable[row].female != 0)) state.word |= kSpeakerGroupOff;
    WriteSpeakerVoiceState(row);
  }
  if (AttenuateVolume(velkor::sound::volume_settings().voice_level()) == 0) return 0;
  if (name[0] == '*') return 0;
  if (state.word & (kSpeakerVoiceOff | kSpeakerGroupOff)) return 0;
  // A stored volume of 0x8000 or more turns negative here, which OpenVoice treats as silent.
  return static_cast<int16_t>(state.word & kSpeakerVolumeMask);
}

HRESULT OpenVoice(const char* name, DSSound** sound, int* volume) {
  *sound = nullptr;
  // Remembering is always on, so a length query or a background voice also replaces the speaker's
  // last voice.
  const int percent = GetVoiceVolume(name, true);
  if (volume) *volume = percent;
  if (percent <= 0) return S_OK;
  if (g_SystemFlags[kMsgSkipFlag] != 0) {
    const char* path = GetResourcePathA(kVoiceResourceKind, name);
    FileFindDataA found{};
    // A missing voice goes on, so that its failure is still reported while skipping.
    if (path && FindFileInfo(path, &found, nullptr)) return S_OK;
  }
  const auto& settings = velkor::sound::volume_settings();
  const float gain = settings.voice_power() ? settings.voice_power_gain() : 1.0f;
  if (!g_DirectSound) return E_FAIL;
  const char* path = GetResourcePathA(kVoiceResourceKind, name);
  return g_DirectSound->CreateWaveBuffer(path, sound, ps::DSBCAPS_CTRLVOLUME, 0, gain);
}

// Returns false only when opening fails; a silent or skipped voice returns true.
bool PlayVoice(const char* name) {
  g_VoicePlaying = true;
  DSSound* sound = nullptr;
  int percent = 0;
  if (FAILED(OpenVoice(name, &sound, &percent))) return false;
  if (!sound) return true;
  // Runs only once the new voice is open, so a silent or failed one leaves the others playing and
  // the request pending.
  if (g_StopVoicesBeforeNext) StopAllVoices();
  sound->group = kVoiceSoundGroup;
  sound->SetName(g_VoiceReplayTagging ? (std::string(kReplayTag) + name).c_str() : name);
  sound->channelVolume = percent;
  int level = AttenuateVolume(velkor::sound::volume_settings().voice_level()) - 10000;
  if (percent < 100) level = ScaleDSVolume(level, percent / 100.0);
  // Adding 10000 brings the device level back to the 0..10000 scale.
  g_CurrentVoiceLevel = level + 10000;
  sound->SetVolume(level);
  if (sound->buffer()) sound->buffer()->Play(0, 0, 0);
  RestartAutoModeWait();
  // The list takes over the reference that OpenVoice handed out.
  PlayingVoices().push_back(sound);
  return true;
}

void FadeVoices(int32_t percent, double seconds) {
  const int level = AttenuateVolume(velkor::sound::volume_settings().voice_level());
  // With a level of 8000 and 50 percent, the target is 4000 - 10000 = -6000. The 64-bit product
  // cannot overflow.
  const int32_t target = static_cast<int32_t>(static_cast<int64_t>(level) * percent / 100) - 10000;
  for (DSSound* sound : PlayingVoices()) {
    if (sound) sound->FadeTo(target, FadeMilliseconds(seconds));
  }
}

void StopAllVoices() {
  std::vector<DSSound*> voices;
  // The shared list is already empty while the sounds are being released.
  voices.swap(PlayingVoices());
  for (DSSound* sound : voices) ReleaseVoice(sound);
  g_VoicePlaying = false;
  g_StopVoicesBeforeNext = false;
}

void StopSpeakerVoices(const char* name) {
  const int row = FindSpeakerRow(name);
  // Going on would match every untagged voice, since the end row's prefix is null.
  if (row == kEndSpeakerRow) return;
  auto& voices = PlayingVoices();
  std::vector<DSSound*> kept;
  for (DSSound* sound : voices) {
    const char* own = sound->name();
    // Voices tagged for replay are kept, as are those without a name.
    if (own && !IsTagged(own) && BeginsWithPrefix(own, kSpeakerTable[row].prefix)) {
      ReleaseVoice(sound);
    } else {
      kept.push_back(sound);
    }
  }
  voices.swap(kept);
}

double GetVoiceTime(const char* name) {
  if (name) {
    DSSound* sound = nullptr;
    // Opens the voice only to measure it, so a silent or skipped voice gives 0, and the reference
    // is given back below.
    if (FAILED(OpenVoice(name, &sound, nullptr)) || !sound) return 0.0;
    double seconds = 0.0;
    if (FAILED(sound->GetLength(&seconds))) seconds = 0.0;
    ReleaseVoice(sound);
    return seconds;
  }
  double longest = 0.0;
  for (DSSound* sound : PlayingVoices()) {
    if (!IsPlaying(sound)) continue;
    double left = 0.0;
    if (FAILED(sound->GetRemaining(&left)) || !std::isfinite(left)) continue;
    longest = std::max(longest, left);
  }
  return longest;
}

// The pointer comes back without an added reference, and the lock is released on return. A
// replayed voice is found only with its tag included in the name.
DSSound* FindSoundByName(const char* name) {
  if (!name) return nullptr;
  SoundLockGuard guard(g_SoundLock);
  if (!g_DirectSound) return nullptr;
  for (DSSound* sound : g_DirectSound->sounds()) {
    if (sound->name() && std::strcmp(sound->name(), name) == 0) return sound;
  }
  return nullptr;
}
