#include "effect/library/large_spells/effect_camera_user.h"

#include "effect/library/common/screen_fade_lights.h"
#include "effect/resources/effect_camera.h"

namespace efEffect {

void TakeEffectCamera() { ++GetEffectCamera().users; }

void GiveBackEffectCamera() {
  SEffectCamera& camera = GetEffectCamera();
  // A count already at 0 means the camera is no longer ours (a clear reset it, or another
  // user's keys are playing): its keys stay.
  if (camera.users > 0 && --camera.users == 0) {
    camera.curve.keys.clear();
    camera.curve.times.clear();
    camera.curve.length = 0.0;
    camera.elapsed = 0.0;
  }
  SpawnFieldFade(1.0, 1.0f, 0.0);
}

}  // namespace efEffect
