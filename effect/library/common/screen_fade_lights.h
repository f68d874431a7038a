#pragma once
// Effects that change the look of the whole scene: a coloured cover over the screen, the record
// of a field brightness fade, and the timing of an effect point light (the light itself is
// CLight, effect/effect_lights.h).
#include <cstdint>

#include "effect/effect.h"
#include "effect/effect_track.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CLight;

// Covers the back buffer with `color`, its opacity the alpha byte scaled by an envelope over the
// duration. Layer 8.
class CScreenFade : public CEffect {
 public:
  CScreenFade(uint32_t color, double duration, float fadeIn, float fadeOutStart);

  bool Update(double dt) override;
  bool Draw() override;

  // The cover's opacity at the current time.
  uint32_t Opacity() const;

  double duration;
  uint32_t color;
  uint32_t alpha;  // the alpha byte of `color`
  EffectTrack alpha_track;
};

// Carries a fade of the field's brightness from `start_value` to `target_value` after a hold;
// nothing applies it to the field, the callers rely only on it living hold + duration.
class CFieldFade : public CEffect {
 public:
  CFieldFade(double duration, float targetValue, double holdTime);

  bool Update(double dt) override;

  double duration;
  double hold_time;
  float start_value = 1.0f;
  float target_value;
};

// Lets one CLight fade in, holds it, then hands it its fade-out and ends; the light then ends
// by itself once dark.
class CAutoLight : public CEffect {
 public:
  CAutoLight(CLight* light, double releaseTime, double fadeOutTime);

  bool Update(double dt) override;

  CLight* light;  // not owned
  double release_time;
  double fade_out_time;
};

CScreenFade* SpawnScreenFade(uint32_t color, double duration, double fadeIn, double fadeOutStart);
// Null, creating nothing, when duration and hold time are both 0.
CFieldFade* SpawnFieldFade(double duration, float targetValue, double holdTime);
// `color`: red, green, blue, alpha in 0 to 1.
CAutoLight* SpawnAutoLight(const D3DXVECTOR3& position, const float color[4], float radius, double fadeIn,
                           double hold, double fadeOut);

}  // namespace efEffect
