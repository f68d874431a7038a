#include "effect/effect_sound.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound_cache.h"
#include "effect/sound_effect.h"

namespace efEffect {
namespace {

constexpr double kRepeatGuardSeconds = 0.05;
constexpr uint32_t kEffectSoundBufferFlags = 192;
constexpr int kFullLevel = 10000;

// The names claimed in the last 0.05 s; the first `live` entries count, the rest keep their
// storage for the next claims.
struct sound_claims_t {
  struct claim_t {
    std::string name;
    double secondsLeft = 0.0;
  };
  std::vector<claim_t> entries;
  size_t live = 0;
};

sound_claims_t& Claims() {
  static sound_claims_t claims;
  return claims;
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
  sound_claims_t& claims = Claims();
  for (size_t i = 0; i < claims.live; ++i) {
    if (claims.entries[i].name == name) return false;
  }
  if (claims.live == claims.entries.size()) claims.entries.emplace_back();
  sound_claims_t::claim_t& claim = claims.entries[claims.live++];
  claim.name.assign(name);
  claim.secondsLeft = kRepeatGuardSeconds;
  return true;
}

void AgeEffectSounds(double dt) {
  sound_claims_t& claims = Claims();
  for (size_t i = 0; i < claims.live;) {
    sound_claims_t::claim_t& claim = claims.entries[i];
    claim.secondsLeft -= dt;
    if (claim.secondsLeft <= 0.0) {
      std::swap(claim, claims.entries[--claims.live]);
    } else {
      ++i;
    }
  }
}

void ClearEffectSounds() { Claims().live = 0; }

int EffectSoundSetting() { return AttenuateVolume(velkor::sound::volume_settings().sound_level()); }

int PlayEffectSoundFile(const char* name, int volumePercent) {
  const int32_t level = LevelOf(EffectSoundSetting(), volumePercent);
  // Without an engine nothing could play: the file is not looked for.
  if (g_DirectSound == nullptr) return E_FAIL;
  const cached_effect_sound_t* sound = FindOrLoadEffectSound(name);
  if (sound == nullptr) return E_FAIL;
  return PlaySoundSamples(sound->path.c_str(), sound->format, sound->samples.get(), sound->bytes, level - kFullLevel,
                          kEffectSoundBufferFlags);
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
