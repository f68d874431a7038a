/*
 * Steps the listed effects by the frame time and hands them their context through globals:
 * EffectFrameTime carries the step, while EffectVolume and EffectInheritFlag are set around each
 * effect's own Update. A frame moves the camera first, then the effects, then ages the sound
 * claims.
 */
#include "effect/effect_update.h"

#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_list.h"
#include "effect/effect_sound.h"
#include "effect/effect_view_hooks.h"

namespace efEffect {

bool UpdateEffect(CEffect* effect) {
  if (effect == nullptr) return false;
  double dt = (effect->updateMask & EffectUpdateMask) != 0 ? EffectFrameTime : 0.0;
  // A start delay is stored as negative elapsed time, and only the part of the step past 0 is
  // kept: -0.01 with a step of 0.03 leaves 0.02. An effect not yet updated then has even that cut
  // to 0 below.
  if (effect->elapsed < 0.0) {
    effect->elapsed += dt;
    if (effect->elapsed < 0.0) return true;
    dt = effect->elapsed;
    effect->elapsed = 0.0;
  }
  if (!(effect->flags & kEffectUpdated)) dt = 0.0;
  effect->elapsed += dt;

  const int32_t saved_volume = EffectVolume;
  if (effect->updateMask & kEffectAttachedGroup) EffectInheritFlag = true;
  EffectVolume = effect->volume;
  const bool alive = effect->Update(dt);
  // Cleared, not restored: the attached group is never inherited past one effect's update.
  EffectInheritFlag = false;
  EffectVolume = saved_volume;

  if (alive) {
    effect->flags |= kEffectUpdated;
    return true;
  }
  if (effect->flags & kEffectKeepOnFinish) {
    effect->Unregister();
    effect->flags |= kEffectUpdated;
    return false;
  }
  delete effect;
  return false;
}

bool UpdateEffects(double dt) {
  if (effect_view_hooks().advance_camera) effect_view_hooks().advance_camera(dt);
  EffectFrameTime = dt;
  const size_t count = EffectSlotCount();
  for (size_t i = 0; i < count; ++i) {
    if (CEffect* effect = EffectSlot(i)) UpdateEffect(effect);
  }
  if (EffectFrameTime != 0.0) AgeEffectSounds(EffectFrameTime);
  EffectFrameTime = 0.0;
  return true;
}

}  // namespace efEffect
