/*
 * Builds one spell out of three batches that are created in a single call and then spread over
 * time by their delays. Rings climb a vertical axis, streams of crosses spiral up around it, and
 * two cure effects stand at its foot. Delay and height come from the same loop counters, so
 * whatever appears later also appears higher, which makes the column seem to rise. Only the ring
 * radii and the cure sizes follow the requested size; the heights and the stream radius are fixed
 * distances.
 */
#include "effect/library/wind/wind_column.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/heal/cure_revival.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// One full turn in radians.
constexpr float kColumnTurn = 6.28318548f;

// Starts the ring at size r and a random angle and lets it widen to 4r, so r = 5 ends at 20. A
// refused ring is null and is skipped without stopping the rest.
void SpawnColumnRing(const D3DXVECTOR3& at, float r, double delay) {
  const float rotation = DrawAmount() * kColumnTurn;
  CPrimitive* ring = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(at, r, r, 0x3CFFFFFF, rotation), 2, true,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
      "wind_00");
  if (ring == nullptr) return;
  ring->depthTest = true;
  DelayParticle(*ring, delay);
  SetSizeTrack(*ring, EaseSqrt, 4.0f * r, 4.0f * r);
  const float speed = 0.5f * DrawAmount() + 0.5f;
  // The lowest random bit picks the direction of spin, so neighbouring rings turn against each
  // other at random.
  const float sign = (velkor::random_u32() & 1u) != 0 ? 1.0f : -1.0f;
  ring->rotationTrack = {MotionRate1, EaseLinear, {sign * speed}, {}};
  SetEnvelope(*ring, 0.2f, 0.6f);
}

// Places cross m of stream k. The sum 0.007m + 0.05k gives the start delay in seconds and, divided
// by 1.7, the height as a fraction of 12 units. The last cross (k = 29, m = 49) therefore waits
// 1.793 s and sits about 12.66 units up.
void SpawnStreamCross(const D3DXVECTOR3& position, float baseAngle, float radius, int k, int m) {
  const float h = (0.007f * static_cast<float>(m) + 0.05f * static_cast<float>(k)) / 1.7f;
  // Within a stream the angle advances with m only, reaching about 0.815 radians at m = 49.
  const float angle = baseAngle + (0.003f * static_cast<float>(m) / 1.7f) * 9.42477798f;
  D3DXVECTOR3 offset(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
  // An even draw moves the cross to the opposite side of the axis, so each stream is split at
  // random into two facing strands.
  if (velkor::draw_uniform_int({0, 2147483647}) % 2 == 0) offset = -offset;
  const D3DXVECTOR3 point = position + offset + D3DXVECTOR3(0.0f, 12.0f * h, 0.0f);
  const double lifetime = (0.3f * DrawAmount() + 0.5f) * 2.0f;
  const float half = (0.6f * DrawAmount() + 0.4f) * 0.6f;
  const float rotation = DrawAmount() * kColumnTurn;
  CBillboard* cross = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(point, half, half, 0xC86464C8, rotation), 5, lifetime),
      "cross_00");
  if (cross == nullptr) return;
  cross->depthTest = true;
  cross->timeScale = 1.5;
  DelayParticle(*cross, 0.007 * m + 0.05 * k);
  const float drop = 1.0f + DrawAmount();
  // The target is a point straight below the start, so the cross sinks while later ones appear
  // above it.
  cross->positionTrack = {MotionLerp3, EaseSquare, {point.x, point.y - drop, point.z}, {}};
  // At least half a turn is left for a draw of up to 1, in either direction.
  const float turn = kColumnTurn - 3.14159274f * DrawAmount();
  const float sigma = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
  cross->rotationTrack = {MotionLerp1, EaseLinear, {rotation + sigma * turn}, {}};
  const uint32_t x = velkor::random_u32();
  // Integer arithmetic keeps the target alpha between 100 (128 * 200 / 255) and 199 (254 * 200 /
  // 255).
  const uint32_t target = (128u + x % 127u) * 200u / 255u;
  cross->alpha = 0.0f;
  cross->alphaTrack = {MotionLerp1, EaseFlicker, {static_cast<float>(target) / 255.0f}, {}};
}

CEffect* WindColumnArm(const SEffectRequest& request) {
  SpawnWhirlwind(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kWindColumnArms[] = {{421, WindColumnArm}};

}  // namespace

void SpawnWhirlwind(const D3DXVECTOR3& position, float size) {
  for (int i = 0; i < 100; ++i) {
    const float f = static_cast<float>(i) / 100.0f;
    const float r = (2.0f * DrawAmount() + 4.0f) * size;
    for (int j = 0; j < 2; ++j) {
      SpawnColumnRing(position + D3DXVECTOR3(0.0f, 12.0f * f, 0.0f), r, f + 0.3 * j);
    }
  }
  // Each stream draws its own base angle and radius once, and its fifty crosses share them; that
  // is what makes them read as one strand.
  for (int k = 0; k < 30; ++k) {
    const float baseAngle = DrawAmount() * kColumnTurn;
    const float radius = (0.400000036f * DrawAmount() + 0.8f) * 11.0f;
    for (int m = 0; m < 50; ++m) SpawnStreamCross(position, baseAngle, radius, k, m);
  }
  for (int i = 0; i < 2; ++i) {
    auto* cure = std::make_unique<CCureBadStatus>(position + D3DXVECTOR3(0.0f, 3.6f * static_cast<float>(i), 0.0f),
                                                  0x78FFFFFF, 16.0f * size, 2.0f * size)
                     .release();
    // A negative clock holds the second, higher cure back half a second behind the first.
    cure->elapsed = -0.5 * i;
  }
  for (const char* name : {"ef048", "ef071", "ef075", "ef121"}) PlayEffectSound(name, 100);
  for (const char* name : {"ef108", "ef112"}) PlayEffectSound(name, 100, 0.3);
}

bool RegisterWindColumnArms(CEffectArmTable& arms) { return RegisterArmList(arms, kWindColumnArms); }

}  // namespace efEffect
