/*
 * Plays one named sound from the effect list, passing its delay negated to the base effect, so 0.5
 * becomes -0.5.
 */
#include "effect/sound_effect.h"

#include "effect/effect_globals.h"
#include "effect/effect_sound.h"

namespace efEffect {

CSoundEffect::CSoundEffect(const char* name, int volumePercent, double delay)
    : CEffect(16, kEffectBaseGroup, kEffectBaseGroup, -delay, kRegisterInsert),
      name(name),
      volumePercent(volumePercent) {}

bool CSoundEffect::Update(double) {
  // The claim comes first, so it is attempted even when the sound setting is 0.
  if (!ClaimEffectSound(name.c_str()) || EffectSoundSetting() == 0) return false;
  PlayEffectSoundFile(name.c_str(), volumePercent);
  return false;
}

}  // namespace efEffect
