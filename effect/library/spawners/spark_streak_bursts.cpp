/*
 * Throws groups of thin sparks that stretch out as they fly. Two loops, one for sparks on a ring
 * and one for sparks in any direction, draw random shapes, then go through the same two steps:
 * SpawnSparkStreak registers the spark with its size and fade, and Launch gives it an axis, an end
 * point and a start time. The public functions pick the loop, the texture and the proportions.
 */
#include "effect/library/spawners/spark_streak_bursts.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBurstSparkCount = 12;

struct spark_shape_t {
  const char* texture;
  float rotation;
  float startHalfWidth;
  float endHalfWidth;
  float endHalfLength;
  float fadeOutStart;
};

// Registers one spark with its size and fade; Launch aims it once its travel is drawn. Null when
// it cannot be registered.
CPrimitive* SpawnSparkStreak(const D3DXVECTOR3& position, uint32_t color, const spark_shape_t& shape,
                             double lifetime) {
  // The half length starts at 0, so a spark grows out of a point.
  const SBillboardDesc desc = WholeTextureDesc(position, shape.startHalfWidth, 0.0f, color, shape.rotation);
  // A spark lives for 35 percent of the lifetime asked for: 1.0 gives 0.35 s.
  auto made = std::make_unique<CPrimitive>(desc, kFlashLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.35 * lifetime);
  CPrimitive* spark = RegisterWithTexture(std::move(made), shape.texture);
  if (spark == nullptr) return nullptr;
  spark->depthTest = false;
  spark->alignToAxis = true;
  spark->faceCameraAroundAxis = true;
  SetSizeTrack(*spark, EaseLinear, shape.endHalfWidth, shape.endHalfLength);
  SetEnvelope(*spark, 0.0f, shape.fadeOutStart);
  return spark;
}

void Launch(CPrimitive& spark, const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float travel,
            double lifetime, double delay) {
  // The axis must match the line of travel, as the streak is aligned to it and turns about it to
  // face the camera.
  spark.axis = direction;
  const D3DXVECTOR3 end = position + direction * travel;
  spark.positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  // A negative `elapsed` postpones the start. A delay of 0.06 with a lifetime of 0.8 gives a value
  // between -0.06 and -0.10, which keeps the sparks from starting at the same instant.
  spark.elapsed = -(delay + 0.05 * lifetime * RandomUnit());
}

// The travel is negative, so sparks fly against their direction: at scale 10 they end 12 to 18
// units away on the opposite side.
float DrawTravel(float scale) { return (-1.2f - 0.6f * DrawAmount()) * scale; }

// The ring sparks: a rotation and a length per spark, the direction from the rotation.
void SpawnRingSparks(const D3DXVECTOR3& position, uint32_t color, float scale, int count, float widthFactor,
                     double lifetime, double delay, bool upright) {
  for (int i = 0; i < count; ++i) {
    const float a = kFullTurn * DrawAmount();
    const float len = (0.8f + 0.4f * DrawAmount()) * scale;
    // For a length of 10 and a width factor of 1 the half width narrows from 2.1 to 0.7 while the
    // spark lengthens.
    const spark_shape_t shape = {"hit2", a, 0.21f * len * widthFactor, 0.07f * len * widthFactor, len, 0.7f};
    CPrimitive* spark = SpawnSparkStreak(position, color, shape, lifetime);
    // A failed spark skips the draws for its travel and start, so the sparks after it get
    // different random values than they would have had.
    if (spark == nullptr) continue;
    const float travel = DrawTravel(scale);
    // Upright rings lie in the XY plane and flat ones in the XZ plane; an angle of 0 points to +Y
    // or +Z.
    const D3DXVECTOR3 direction =
        upright ? D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f) : D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a));
    Launch(*spark, position, direction, travel, lifetime, delay);
  }
}

struct burst_kind_t {
  const char* texture;
  float widthShare;
  float lengthShare;
};

// The burst sparks: every direction, the widths and length drawn before the travel and the
// direction.
void SpawnBurstSparks(const D3DXVECTOR3& position, uint32_t color, const burst_kind_t& kind, float widthFactor,
                      float lengthScale, int count, double lifetime, double delay) {
  for (int i = 0; i < count; ++i) {
    const float a = kFullTurn * DrawAmount();
    // The width follows `widthFactor` and not `lengthScale`, so a larger burst gets longer sparks
    // without getting thicker ones.
    const float startWidth = kind.widthShare * (1.4f + 0.7f * DrawAmount()) * widthFactor;
    const float length = kind.lengthShare * (0.4f + 0.2f * DrawAmount()) * lengthScale;
    const spark_shape_t shape = {kind.texture, a, startWidth, startWidth / 3.0f, length, 0.8f};
    CPrimitive* spark = SpawnSparkStreak(position, color, shape, lifetime);
    if (spark == nullptr) continue;
    const float travel = DrawTravel(lengthScale);
    // The direction is drawn apart from `a`, which here sets just the quad's rotation; in the ring
    // loop one angle serves both.
    const D3DXVECTOR3 direction = RandomUnitVector();
    Launch(*spark, position, direction, travel, lifetime, delay);
  }
}

}  // namespace

void SpawnHitSparks(const D3DXVECTOR3& position, uint32_t color, float scale, int count, float widthFactor,
                    double lifetime, double delay) {
  SpawnRingSparks(position, color, scale, count, widthFactor, lifetime, delay, false);
}

void SpawnHitSparksAround(const D3DXVECTOR3& position, uint32_t color, float scale, int count, float widthFactor,
                          double lifetime, double delay) {
  SpawnRingSparks(position, color, scale, count, widthFactor, lifetime, delay, true);
}

void SpawnHitSparkBurst(const D3DXVECTOR3& position, uint32_t color, float widthFactor, float lengthScale,
                        double lifetime, double delay) {
  SpawnBurstSparks(position, color, {"hit2", 1.0f, 1.0f}, widthFactor, lengthScale, kBurstSparkCount, lifetime,
                   delay);
}

void SpawnGlowSparkBurst(const D3DXVECTOR3& position, uint32_t color, float widthFactor, float lengthScale,
                         int count, double lifetime, double delay) {
  // The glow sparks are half as wide and 1.7 times as long as hit sparks: at a `lengthScale` of 10
  // their half length ends between 6.8 and 10.2.
  SpawnBurstSparks(position, color, {"ball_03", 0.5f, 1.7f}, widthFactor, lengthScale, count, lifetime, delay);
}

}  // namespace efEffect
