/*
 * Runs three timed effects that register themselves on construction and end when their update
 * returns false. The cover computes its opacity from elapsed time at each draw, the field fade
 * merely keeps time, and the light controller waits and then writes the fade-out into a separate
 * light. The spawn functions at the end build them and return pointers for the caller to adjust.
 */
#include "effect/library/common/screen_fade_lights.h"

#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "effect/effect_globals.h"
#include "effect/effect_lights.h"
#include "effect/library/common/controller_layer.h"
#include "effect/model/float_color.h"

namespace efEffect {

namespace {
constexpr int kScreenFadeLayer = 8;
}  // namespace

CScreenFade::CScreenFade(uint32_t color, double duration, float fadeIn, float fadeOutStart)
    : CEffect(kScreenFadeLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(duration),
      color(color),
      alpha(color >> 24) {
  alpha_track.motion = MotionEnvelope1;
  alpha_track.ease = EaseLinear;
  alpha_track.p[0] = fadeIn;
  alpha_track.q[0] = fadeOutStart;
}

bool CScreenFade::Update(double) { return duration > elapsed; }

// The envelope works on a factor whose full value is 1, and the result is truncated: an alpha byte
// of 128 at factor 0.5 gives 64.
uint32_t CScreenFade::Opacity() const {
  const float full = 1.0f;
  float factor = full;
  alpha_track.Run(&factor, &full, elapsed, duration);
  return static_cast<uint32_t>(static_cast<float>(alpha) * factor);
}

bool CScreenFade::Draw() {
  const SavedTextureStageState colourOp = SaveAndSetTextureStageState(D3DTSS_COLOROP, D3DTOP_MODULATE);
  const SavedRenderState sourceBlend = SaveAndSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  const SavedRenderState destinationBlend = SaveAndSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // With depth testing and writing off, the cover reaches every pixel whatever is in front, and
  // leaves the depth buffer as it was.
  const SavedRenderState depthTest = SaveAndSetRenderState(D3DRS_ZENABLE, 0);
  const SavedRenderState depthWrite = SaveAndSetRenderState(D3DRS_ZWRITEENABLE, 0);
  D3D_ColorFill(nullptr, WithAlpha(color, Opacity()));
  RestoreRenderState(depthWrite);
  RestoreRenderState(depthTest);
  RestoreRenderState(destinationBlend);
  RestoreRenderState(sourceBlend);
  RestoreTextureStageState(colourOp);
  return true;
}

CFieldFade::CFieldFade(double duration, float targetValue, double holdTime)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(duration),
      hold_time(holdTime),
      target_value(targetValue) {}

// With a hold of 1 and a duration of 2, progress is 0.5 at time 2 and the effect ends at time 3.
// The zero test must stay ahead of the division; a fade without duration ends as soon as its hold
// is over.
bool CFieldFade::Update(double) {
  if (elapsed < hold_time) return true;
  if (duration == 0.0) return false;
  const double progress = std::min(1.0, (elapsed - hold_time) / duration);
  return static_cast<float>(progress) < 1.0f;
}

CAutoLight::CAutoLight(CLight* light, double releaseTime, double fadeOutTime)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      light(light),
      release_time(releaseTime),
      fade_out_time(fadeOutTime) {}

// The light is written through without a check, so it must be set and still alive when the release
// time comes.
bool CAutoLight::Update(double) {
  if (elapsed < release_time) return true;
  light->fade_out_time = fade_out_time;
  light->end_when_dark = true;
  // Counts the part of the fade already lost as passed, so a light not at full level does not
  // start from the top: level 0.25 with a fade of 2 s sets 1.5 s.
  light->elapsed = (1.0 - light->level) * fade_out_time;
  return false;
}

CScreenFade* SpawnScreenFade(uint32_t color, double duration, double fadeIn, double fadeOutStart) {
  return new CScreenFade(color, duration, static_cast<float>(fadeIn), static_cast<float>(fadeOutStart));
}

CFieldFade* SpawnFieldFade(double duration, float targetValue, double holdTime) {
  if (duration == 0.0 && holdTime == 0.0) return nullptr;
  return new CFieldFade(duration, targetValue, holdTime);
}

CAutoLight* SpawnAutoLight(const D3DXVECTOR3& position, const float color[4], float radius, double fadeIn,
                           double hold, double fadeOut) {
  // Release falls at the end of fade-in plus hold: 0.5 s and 1 s give 1.5 s. The light is attached
  // on the next line, before any update can need it.
  auto* autoLight = new CAutoLight(nullptr, fadeIn + hold, fadeOut);
  autoLight->light = new CLight(position, color, radius, fadeIn);
  return autoLight;
}

}  // namespace efEffect
