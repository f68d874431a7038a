/*
 * Keeps background voice lines running on numbered channels. Update first steps the sounds that
 * are fading out, then counts a timer down to Check, which either yields to a foreground voice,
 * leaves the current sound alone, or draws and starts the next line. The bag holds raw pointers
 * into the pool, so whoever changes the pool must empty the bag first, as Stop and Reset do.
 */
#include "script/voice/back_voice_channel.h"

#include <algorithm>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "script/scenario_state.h"
#include "script/voice/speaker_table.h"
#include "script/voice/voice_player.h"

namespace {

constexpr double kCheckInterval = 0.5;
constexpr double kRetryInterval = 5.0;

bool IsPlaying(const DSSound* sound) {
  return sound && const_cast<DSSound*>(sound)->GetStatus() & platform::sound::DSBSTATUS_PLAYING;
}

bool BackMuted() { return ScenarioSettings().back_mute(); }

// The level of a background voice at `gain` (0..1) of the background volume setting.
int32_t BackVoiceLevel(double gain) {
  const int setting = BackMuted() ? 0 : ScenarioSettings().back_level();
  return ScaleDSVolume(AttenuateVolume(setting) - 10000, gain);
}

void StopBuffer(DSSound* sound) {
  if (sound && sound->buffer()) sound->buffer()->Stop();
}

}  // namespace

std::shared_ptr<DSSound> ShareSound(DSSound* sound) {
  if (!sound) return nullptr;
  // The deleter asks the engine under the lock whether the sound is still live, because the last
  // holder may let go after the engine has dropped it.
  return std::shared_ptr<DSSound>(sound, [](DSSound* held) {
    SoundLockGuard guard(g_SoundLock);
    if (g_DirectSound && g_DirectSound->IsLive(held)) held->Release();
  });
}

BackVoiceChannel::~BackVoiceChannel() { Reset(); }

std::map<int, std::unique_ptr<BackVoiceChannel>>& BackVoiceChannels() {
  static std::map<int, std::unique_ptr<BackVoiceChannel>> channels;
  return channels;
}

uint32_t BackVoiceChannel::NextRandom() {
  uint32_t& x = random_[0];
  uint32_t& y = random_[1];
  uint32_t& z = random_[2];
  uint32_t& w = random_[3];
  const uint32_t t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
  return w;
}

// The sound keeps playing under a factor that starts at 1.0, and current_speaker stays set, so
// Check can still hold the channel back for that speaker.
void BackVoiceChannel::FadeCurrent() {
  if (current) fading.emplace_back(std::move(current), 1.0);
  current.reset();
}

void BackVoiceChannel::Update(double dt) {
  for (auto it = fading.begin(); it != fading.end();) {
    DSSound* sound = it->first.get();
    if (!IsPlaying(sound)) {
      it = fading.erase(it);
      continue;
    }
    // The factor loses 2.0 per second, so a full fade takes half a second. At channelVolume 80, a
    // quarter second in, the gain is 80 * 0.5 / 100 = 0.4.
    it->second -= 2.0 * dt;
    const double gain = sound->channelVolume * it->second / 100.0;
    if (gain <= 0.0) {
      StopBuffer(sound);
      it = fading.erase(it);
      continue;
    }
    const int32_t level = BackVoiceLevel(gain);
    if (level != sound->volume()) sound->SetVolume(level);
    ++it;
  }

  if (timer >= 0.0) timer -= dt;
  if (timer <= 0.0 && (current || active)) {
    // Set before Check runs, because Check replaces it with the longer retry interval when no
    // voice opens.
    timer = kCheckInterval;
    Check();
  }
}

void BackVoiceChannel::Check() {
  for (DSSound* voice : PlayingVoices()) {
    if (!IsPlaying(voice)) continue;
    const int row = FindSpeakerRow(voice->name());
    // A voice without a known speaker lands on the end row, whose null prefix matches everything,
    // so it holds back every channel.
    if (!voice->name() || BeginsWithPrefix(current_speaker.c_str(), kSpeakerTable[row].prefix)) {
      FadeCurrent();
      return;
    }
  }
  if (current) {
    if (IsPlaying(current.get())) {
      if (BackMuted()) FadeCurrent();
      return;
    }
    current.reset();
    current_speaker.clear();
  }
  if (!active || BackMuted()) return;
  for (size_t attempt = 0; attempt < pool.size(); ++attempt) {
    const Candidate* candidate = Draw();
    DSSound* opened = nullptr;
    int speaker_volume = 0;
    // A silent or skipped voice returns success without a sound, so both results must be tested.
    if (FAILED(OpenVoice(candidate->name.c_str(), &opened, &speaker_volume)) || !opened) continue;
    const int volume = std::clamp(candidate->volume * speaker_volume / 100, 0, 100);
    // The sound is not put on the PlayingVoices list, so Check never takes it for a foreground
    // voice.
    current = ShareSound(opened);
    current_speaker = candidate->name;
    opened->group = kVoiceSoundGroup;
    opened->SetName(candidate->name.c_str());
    opened->channelVolume = volume;
    const int32_t level = BackVoiceLevel(volume / 100.0);
    if (level != opened->volume()) opened->SetVolume(level);
    if (opened->buffer()) opened->buffer()->Play(0, 0, 0);
    return;
  }
  timer = kRetryInterval;
}

// Needs a non-empty pool. With two or more candidates the bag takes each one twice, so three
// candidates give six draws before the next shuffle.
const BackVoiceChannel::Candidate* BackVoiceChannel::Draw() {
  if (pool.size() == 1) return &pool.front();
  if (bag.empty()) {
    for (const Candidate& candidate : pool) {
      bag.push_back(&candidate);
      bag.push_back(&candidate);
    }
    for (uint32_t k = 2; k <= bag.size(); ++k) {
      // For k = 3 only r = 0xFFFFFFFF is redrawn; for k = 2 the range divides evenly and nothing
      // is.
      uint32_t r = NextRandom();
      // Draws from the incomplete top range would favour the low remainders.
      while (r / k >= 0xFFFFFFFFu / k && 0xFFFFFFFFu % k != k - 1) r = NextRandom();
      const uint32_t j = r % k;
      if (j != k - 1) std::swap(bag[k - 1], bag[j]);
    }
  }
  const Candidate* drawn = bag.back();
  bag.pop_back();
  return drawn;
}

void BackVoiceChannel::Stop() {
  FadeCurrent();
  bag.clear();
  active = 0;
  pool.clear();
}

void BackVoiceChannel::Reset() {
  if (current) StopBuffer(current.get());
  current.reset();
  for (auto& [sound, factor] : fading) StopBuffer(sound.get());
  fading.clear();
  bag.clear();
  active = 0;
  pool.clear();
  current_speaker.clear();
}
