/*
 * Fades a bolt by rewriting the alpha of its two colours in each update, and stops its flicker
 * near the end by clearing the redraw interval.
 */
#include "effect/lightning/lightning_volt.h"

#include <cmath>

#include "effect/lightning/volt_shape.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr float kVoltRegenInterval = 0.03f;
constexpr int kPremultipliedLayer = 6;
constexpr float kFreezeAfter = 0.8f;

uint32_t VoltWithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

// trunc((1 - k) 255) as the low byte of the conversion; k stays within [0, 1] while the bolt lives.
uint32_t FadeAlpha(float k) {
  // A quarter through the life gives 191.25 and so alpha 191.
  const float value = (1.0f - k) * 255.0f;
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

}  // namespace

CLightningVolt::CLightningVolt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float width,
                               float jitterOverride, int32_t countOverride, double lifetime)
    : CEffectThunder(a, b, c, width, 0.0f, kVoltRegenInterval), lifetime(lifetime) {
  const volt_shape_t shape = VoltShape(a, b, c, width, jitterOverride, countOverride);
  jitter = shape.jitter;
  pointCount = shape.count;
  last = pointCount;
  make_path();
}

bool CLightningVolt::Update(double dt) {
  Regenerate(dt);
  if (lifetime < elapsed) return false;
  // Loading waits for the first update because the constructor always sets layer 5; a creator that
  // wants the other texture changes the layer in between.
  if (texture == nullptr) LoadEffectTexture(&texture, layer == kPremultipliedLayer ? "thunder_10" : "thunder_00");
  const auto k = static_cast<float>(elapsed / lifetime);
  const uint32_t alpha = FadeAlpha(k);
  bodyColour = VoltWithAlpha(bodyColour, alpha);
  tipColour = VoltWithAlpha(tipColour, alpha);
  // The redraw for this frame has already run above, so the freeze holds from the next update on.
  // It is permanent, as the interval is not restored.
  if (k > kFreezeAfter) regenInterval = 0.0;
  return true;
}

}  // namespace efEffect
