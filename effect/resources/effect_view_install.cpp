/*
 * Wires the effect list's view hooks to the single effect camera and the billboard view.
 */
#include "effect/resources/effect_view_install.h"

#include <utility>

#include "effect/effect_view_hooks.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_camera.h"

void InstallEffectViewHooks() {
  efEffect::effect_view_hooks_t hooks;
  // Advance comes first, so that the device and the billboard view get this step's key and not the
  // previous one.
  hooks.advance_camera = [](double dt) {
    SEffectCamera& camera = GetEffectCamera();
    camera.Advance(dt);
    camera.Apply();
  };
  hooks.refresh_billboard_view = [] { GetBillboardView().Update(); };
  hooks.mark_billboard_view_stale = [] { GetBillboardView().valid = false; };
  hooks.reset_view = [] {
    GetBillboardView().valid = false;
    GetEffectCamera().Reset();
  };
  efEffect::set_effect_view_hooks(std::move(hooks));
}
