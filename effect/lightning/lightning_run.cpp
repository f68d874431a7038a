/*
 * Moves a window along an ordinary bolt by setting the first and last visible points in each
 * update, while the base class keeps redrawing the zig-zag.
 */
#include "effect/lightning/lightning_run.h"

#include <algorithm>
#include <cmath>

#include "effect/lightning/volt_shape.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr float kRunRegenInterval = 0.03f;

// clamp(trunc(value), 0, n), saturating where the conversion would be undefined.
int32_t PointIndex(float value, int32_t n) {
  if (!(value > 0.0f)) return 0;
  if (value >= static_cast<float>(n)) return n;
  return static_cast<int32_t>(value);
}

}  // namespace

CLightningRun::CLightningRun(const char* textureName, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                             const D3DXVECTOR3& c, float width, float jitterOverride, int32_t countOverride,
                             double lifetime, float trail)
    : CEffectThunder(a, b, c, width, 0.0f, kRunRegenInterval), lifetime(lifetime), trail(trail) {
  const volt_shape_t shape = VoltShape(a, b, c, width, jitterOverride, countOverride);
  // Jitter and count must be set before make_path, which uses both.
  jitter = shape.jitter;
  pointCount = shape.count;
  last = pointCount;
  make_path();
  LoadEffectTexture(&texture, textureName);
  taper = true;
}

bool CLightningRun::Update(double dt) {
  if (elapsed > lifetime) return false;
  // Progress runs to 1 + trail so that the window's tail also leaves the bolt. With trail 0.25 and
  // 16 segments, half the lifetime gives 0.625 and shows points 6 to 10; at both ends of the life
  // the window is empty.
  const float p = static_cast<float>(elapsed / lifetime) * (1.0f + trail);
  const auto n = static_cast<float>(pointCount);
  first = PointIndex((p - trail) * n, pointCount);
  last = PointIndex(p * n, pointCount);
  Regenerate(dt);
  return true;
}

}  // namespace efEffect
