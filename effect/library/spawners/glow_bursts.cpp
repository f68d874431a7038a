/*
 * Throws sixteen balls from one point in random directions, each with an extra upward push and a
 * pull back down. The two ball spawners draw lifetime, size and speed and hand them to
 * SpawnThrownBall, which makes the quad and sets its flight, envelope and delay. SpawnGlowBurst
 * adds a shine flash with the same delay.
 */
#include "effect/library/spawners/glow_bursts.h"

#include <algorithm>

#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/flashes/flashes.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBallCount = 16;

// A ball thrown with `velocity` against `gravity`; the square-root time makes it shoot out fast
// and slow down at once.
void SpawnThrownBall(const D3DXVECTOR3& position, float halfSize, uint32_t color, double lifetime,
                     const D3DXVECTOR3& velocity, float gravity, double delay) {
  CBillboard* ball = SpawnFlashQuad(WholeTextureDesc(position, halfSize, halfSize, color, 0.0f), lifetime, "ball_03");
  if (ball == nullptr) return;
  // Gravity comes in as a positive strength and is negated here to pull downwards.
  ball->positionTrack = {MotionBallistic3, EaseSqrt, {velocity.x, velocity.y, velocity.z}, {0.0f, -gravity, 0.0f}};
  SetEnvelope(*ball, 0.2f, 0.8f);
  DelayParticle(*ball, delay);
}

}  // namespace

void SpawnGlowBalls(const D3DXVECTOR3& position, uint32_t color, float scale, float halfSizeBase, float halfSizeSpan,
                    double delay) {
  for (int i = 0; i < kBallCount; ++i) {
    const double lifetime = 0.35 + 0.15 * RandomUnit();
    const float half = halfSizeBase + halfSizeSpan * DrawAmount();
    const float speed = (0.6f + 0.6f * DrawAmount()) * scale;
    const D3DXVECTOR3 direction = RandomUnitVector();
    // The random part is 1.5 to 3 times the scale and the upward part 1.8 times, so a ball can
    // still start downwards.
    const D3DXVECTOR3 velocity = direction * (2.5f * speed) + D3DXVECTOR3(0.0f, 1.8f * scale, 0.0f);
    SpawnThrownBall(position, half, color, lifetime, velocity, 20.0f, delay);
  }
}

void SpawnGlowBurst(const D3DXVECTOR3& position, uint32_t color, float scale, double delay) {
  SpawnGlowBalls(position, color, scale, 0.2f, 0.3f, delay);
  SpawnShineFlash(position, 0xC86432, scale, 0x00C83232, 0.2, delay);
}

void SpawnSmallGlowBurst(const D3DXVECTOR3& position, uint32_t color, float scale) {
  // Only the size is clamped, the speed keeps the raw scale: at scale 1 the half sizes are 0.075
  // to 0.18, the same as at 1.5.
  const float sizeScale = std::clamp(scale, 1.5f, 4.5f);
  // At scale 4 and above the pull is 33; at 3 it is 23 and at 2 it is 13.
  const float gravity = 33.0f - std::max(0.0f, 10.0f * (4.0f - scale));
  for (int i = 0; i < kBallCount; ++i) {
    const double lifetime = 0.25 + 0.1 * RandomUnit();
    const float half = (0.05f + 0.07f * DrawAmount()) * sizeScale;
    const float speed = (0.6f + 0.6f * DrawAmount()) * scale;
    const D3DXVECTOR3 direction = RandomUnitVector();
    const D3DXVECTOR3 velocity = direction * (3.0f * speed) + D3DXVECTOR3(0.0f, 3.0f * scale, 0.0f);
    SpawnThrownBall(position, half, color, lifetime, velocity, gravity, 0.0);
  }
}

}  // namespace efEffect
