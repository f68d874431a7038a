#include "effect/effect_sound.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "effect/effect_globals.h"
#include "effect/sound_effect.h"
#include "vlib/files/resource_names.h"

namespace efEffect {
namespace {

constexpr double kRepeatGuardSeconds = 0.05;
constexpr int kSoundEffectResourceKind = 8;  // "sound\%s" .ogg, falling back to .wav
constexpr uint32_t kEffectSoundBufferFlags = 192;
constexpr int kFullLevel = 10000;

std::map<std::string, double>& RepeatMap() {
  static std::map<std::string, double> seconds_left;
  return seconds_left;
}

// The level is worked out in 32-bit integers as the game does, overflow wrapping round.
int32_t Multiply32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t LevelOf(int32_t setting, int32_t volumePercent) {
  const int32_t scaled = Multiply32(setting, Multiply32(EffectVolume, volumePercent) / 100) / 100;
  return std::clamp(scaled, 0, kFullLevel);
}

effect_sound_observer_t& SoundObserver() {
  static effect_sound_observer_t observer;
  return observer;
}

}  // namespace

void set_effect_sound_observer(effect_sound_observer_t observer) { SoundObserver() = std::move(observer); }

bool ClaimEffectSound(const char* name) {
  return RepeatMap().try_emplace(name, kRepeatGuardSeconds).second;
}

void AgeEffectSounds(double dt) {
  std::map<std::string, double>& map = RepeatMap();
  for (auto entry = map.begin(); entry != map.end();) {
    entry->second -= dt;
    entry = entry->second <= 0.0 ? map.erase(entry) : std::next(entry);
  }
}

void ClearEffectSounds() { RepeatMap().clear(); }

int EffectSoundSetting() { return AttenuateVolume(velkor::sound::volume_settings().sound_level()); }

int PlayEffectSoundFile(const char* name, int volumePercent) {
  const int32_t level = LevelOf(EffectSoundSetting(), volumePercent);
  return PlaySoundFile(GetResourcePathA(kSoundEffectResourceKind, name), level - kFullLevel,
                       kEffectSoundBufferFlags, 1.0f);
}

int PlayEffectSound(const char* name, int volumePercent, double delay) {
  if (SoundObserver()) SoundObserver()(name, volumePercent, delay);
  if (delay > 0.0) {
    // The effect list owns it from its construction.
    new CSoundEffect(name, volumePercent, delay);
    return 1;
  }
  if (!ClaimEffectSound(name) || EffectSoundSetting() == 0 || EffectVolume == 0) return 1;
  return PlayEffectSoundFile(name, volumePercent);
}

}  // namespace efEffect
