#pragma once
// Several effect sounds asked for together, at full volume, at once or after the same delay.
#include <initializer_list>

#include "effect/effect_sound.h"

namespace efEffect {

inline void PlaySoundChord(std::initializer_list<const char*> names, double delay = 0.0) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

}  // namespace efEffect
