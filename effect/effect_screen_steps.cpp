/*
 * Thin wrappers over shared state: the billboard view, the effect lights and the global update
 * mask, which is swapped only for the length of one UpdateEffects call.
 */
#include "effect/effect_screen_steps.h"

#include "effect/effect_globals.h"
#include "effect/effect_lights.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"

namespace efEffect {

void PrepareEffectView() {
  GetBillboardView().Update();
  CLight::ApplyLights();
}

void UpdateEffectGroups(double dt, uint32_t groups) {
  const uint32_t saved = EffectUpdateMask;
  EffectUpdateMask = groups;
  // Effects outside `groups` are still visited, with a step of 0.
  UpdateEffects(dt);
  EffectUpdateMask = saved;
}

void MarkEffectViewStale() { GetBillboardView().valid = false; }

}  // namespace efEffect
