/*
 * Turns an element number taken from a request into tinted billboards and a sound. Glow hits read
 * the element from param1 and take their three colours from the shared element colour functions.
 * Flashes read it from param2, since FlashAngle uses param1 for the direction, and take their
 * colours from a local table. The parts of one flash share a scale, an angle and a delay, so they
 * stay together wherever the delay puts them.
 */
#include "effect/library/elements/element_hits.h"

#include <cmath>

#include "effect/dispatch/arm_values.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/elements/element_colors.h"
#include "effect/library/elements/flash_angle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/motion.h"

namespace efEffect {
namespace {


struct flash_pair_t {
  uint32_t core;
  uint32_t halo;
};

// The directional flash's own pairs; its "other" core is fainter than the flash table's.
flash_pair_t ElementFlashPair(int element) {
  constexpr flash_pair_t kPairs[] = {{0xB4C83232, 0xFFC83232}, {0xB43232C8, 0xFF3232C8}, {0x7864F064, 0xC864F064},
                                     {0x64969632, 0xC8969632}, {0xA0643296, 0xF0643296}, {0x6EC86432, 0xDCC86432},
                                     {0x786464C8, 0xC86464C8}};
  // Elements 1 to 6 use entries 0 to 5; 0, negatives and 7 upwards use entry 6, so the index
  // cannot leave the table.
  return kPairs[element >= 1 && element <= 6 ? element - 1 : 6];
}

}  // namespace

void SpawnElementGlowBurst(const D3DXVECTOR3& position, uint32_t glowColor, float scale, uint32_t shineColor,
                           uint32_t shineEndColor) {
  SpawnGlowBalls(position, glowColor, scale, 0.25f, 0.25f, 0.0);
  SpawnShineFlash(position, shineColor, scale, shineEndColor, kFlashLifetime, 0.0);
  PlayEffectSound(scale <= 3.0f ? "sb002" : "sb000", 100);
}

void SpawnElementGlowHit(const SEffectRequest& request) {
  const int element = WholeParam(request.param1);
  SpawnElementGlowBurst(request.position, GetElementGlowColor(element), request.scale,
                        GetElementShineColor(element), GetElementShineEndColor(element));
}

void SpawnElementFlash(const SEffectRequest& request, double delay) {
  const flash_pair_t colors = ElementFlashPair(WholeParam(request.param2));
  const float a = FlashAngle(request);
  const float s = request.scale;
  const D3DXVECTOR3& position = request.position;

  CBillboard* line = SpawnFlashQuad(WholeTextureDesc(position, 0.25f * s, 0.0f, colors.core, a), kFlashLifetime, "ball_03");
  // A quad that could not be made costs only its own part; the glows and the streak are still
  // tried.
  if (line != nullptr) {
    SetSizeTrack(*line, EaseLinear, 0.0f, 5.0f * s);
    SetEnvelope(*line, 0.1f, 0.7f);
    DelayParticle(*line, delay);
  }
  SpawnGrowingGlow("ball_02", position, colors.halo, a, EaseSqrt, 0.9f * s, 0.9f * s, kFlashLifetime, delay);
  SpawnGrowingGlow("hit1", position, colors.halo, a, EaseSqrt, 1.2f * s, 1.2f * s, kFlashLifetime, delay);

  CBillboard* streak = SpawnFlashQuad(WholeTextureDesc(position, 0.225f * s, 0.0f, colors.halo, a), kFlashLifetime, "hit2");
  if (streak == nullptr) return;
  SetSizeTrack(*streak, EaseLinear, 0.075f * s, 1.5f * s);
  // Sine on x and cosine on y make angle 0 point along +y and 90 degrees along +x; at scale 2 the
  // streak ends 8 units away.
  const D3DXVECTOR3 end = position + D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f) * (4.0f * s);
  streak->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetEnvelope(*streak, 0.0f, 0.7f);
  DelayParticle(*streak, delay);
}

void SpawnElementFlashWithSound(const SEffectRequest& request) {
  SpawnElementFlash(request, 0.0);
  PlayEffectSound("sb024", 100);
}

}  // namespace efEffect
