/*
 * Makes the light around a glowing arrow. One function returns a single glow that the caller must
 * draw and delete. The other registers short-lived billboards at the tip, which then shrink, fall
 * or flicker on their own tracks, so it can be called repeatedly along a flight.
 */
#include "effect/library/arrows/arrow_head.h"

#include <cmath>
#include <memory>
#include <utility>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr uint32_t kHeadColour = 0xC86464C8;

}  // namespace

CBillboard* MakeUnlistedGlow(const D3DXVECTOR3& at, float half, uint32_t colour, double lifetime, const char* texture) {
  auto glow = std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, colour, 0.0f), kArrowGlowLayer, lifetime);
  LoadEffectTexture(&glow->texture, texture);
  return glow.release();
}

void SpawnArrowHeadGlows(const D3DXVECTOR3& tip, const D3DXVECTOR3& direction, float size, double glowLife,
                         double sparkLifeSpan) {
  const float headHalf = 1.2f * size;
  auto madeHead = std::make_unique<CBillboard>(WholeTextureDesc(tip, headHalf, headHalf, kHeadColour, 0.0f),
                                               kArrowGlowLayer, glowLife);
  // Registration takes over the billboard and may give null, so tracks are set only on one that
  // was accepted.
  if (CBillboard* head = RegisterWithTexture(std::move(madeHead), "ball_02")) {
    SetSizeTrack(*head, EaseLinear, 0.0f, 0.0f);
    head->depthTest = false;
  }
  for (int i = 0; i < 2; ++i) {
    const double lifetime = 0.8 + sparkLifeSpan * DrawAmount();
    const float half = (0.3f + 0.3f * DrawAmount()) * size;
    const float theta = kFullTurn * DrawBelowOne();
    const float a = 8.0f - 4.0f * DrawAmount();
    const float y = 8.0f * DrawAmount() - 4.0f;
    auto made =
        std::make_unique<CBillboard>(WholeTextureDesc(tip, half, half, kHeadColour, 0.0f), kArrowGlowLayer, lifetime);
    CBillboard* cross = RegisterWithTexture(std::move(made), "cross_00");
    // A cross that is refused does not stop the next one.
    if (cross == nullptr) continue;
    // The sideways throw lies in the world's xz plane, whatever the direction. With size 1,
    // direction +x and a = 4, x velocity runs from 10 (theta 0) down to 2 (theta pi). The pull of
    // -30 is not scaled by size, so larger arrows throw their crosses relatively further.
    cross->positionTrack = {MotionBallistic3,
                            EaseLinear,
                            {size * (a * std::cos(theta) + 6.0f * direction.x), size * (y + 6.0f * direction.y),
                             size * (a * std::sin(theta) + 6.0f * direction.z)},
                            {0.0f, -30.0f, 0.0f}};
    cross->alphaTrack = {MotionLerp1, EaseFlicker, {0.0f}, {}};
    cross->depthTest = false;
  }
}

}  // namespace efEffect
