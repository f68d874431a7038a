/*
 * Defines the shared effect settings, starting with all groups enabled and the default volume.
 */
#include "effect/effect_globals.h"

namespace efEffect {

double EffectFrameTime = 0.0;
uint32_t EffectUpdateMask = kEffectAllGroups;
int32_t EffectDrawLayer = 16;
uint32_t EffectDrawMask = kEffectAllGroups;
bool EffectInheritFlag = false;
int32_t EffectVolume = kEffectDefaultVolume;

}  // namespace efEffect
