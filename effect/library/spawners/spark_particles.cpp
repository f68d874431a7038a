/*
 * Makes single sparks whose whole movement is written into tracks at birth. The streak really
 * travels, by a position track, while the two "spark_ball" sparks stay at their position and
 * appear to move because their pivot slides along the rotated quad. Both of these build their
 * description with SparkDesc and register through SpawnFlashQuad.
 */
#include "effect/library/spawners/spark_particles.h"

#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kStreakLayer = 2;
// The first frame of the four-frame strip, and the same frame upside down.
constexpr float kSparkFrame[4] = {0.0f, 0.0f, 0.25f, 1.0f};
constexpr float kSparkFrameMirrored[4] = {0.0f, 1.0f, 0.25f, 0.0f};

SBillboardDesc SparkDesc(const D3DXVECTOR3& position, float halfWidth, float halfHeight, float pivotY,
                         float rotation, uint32_t color, const float (&frame)[4]) {
  // Starts from a whole-texture description and then replaces the pivot and the texture rectangle.
  SBillboardDesc desc = WholeTextureDesc(position, halfWidth, halfHeight, color, rotation);
  desc.pivotY = pivotY;
  for (int i = 0; i < 4; ++i) desc.uv[i] = frame[i];
  return desc;
}

}  // namespace

CPrimitive* SpawnStreakPrimitive(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                                 const D3DXVECTOR3& direction, float distance, double lifetime) {
  // Starts at 70 percent of the final size: a `halfWidth` of 10 grows from 7 to 10.
  const SBillboardDesc desc = WholeTextureDesc(position, 0.7f * halfWidth, 0.7f * halfHeight, color, 0.0f);
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kStreakLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime), "ball_03");
  if (streak == nullptr) return nullptr;
  streak->axis = direction;
  streak->faceCameraAroundAxis = true;
  SetSizeTrack(*streak, EaseSqrt, halfWidth, halfHeight);
  // `direction` should have unit length, or the streak covers `distance` times its length.
  const D3DXVECTOR3 end = position + direction * distance;
  streak->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
  SetEnvelope(*streak, 0.1f, 0.8f);
  return streak;
}

CBillboard* SpawnRadialSpark(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                             float rotation, float finalPivotY, double lifetime) {
  const SBillboardDesc desc =
      SparkDesc(position, 0.7f * halfWidth, 0.7f * halfHeight, 0.0f, rotation, color, kSparkFrame);
  CBillboard* spark = SpawnFlashQuad(desc, lifetime, "spark_ball");
  if (spark == nullptr) return nullptr;
  SetSizeTrack(*spark, EaseSqrt, halfWidth, halfHeight);
  // Moving the pivot from 0 to `finalPivotY` pushes the quad along its own rotated axis, so
  // `rotation` sets the way it flies.
  spark->pivotTrack = {MotionLerp2, EaseSqrt, {0.0f, finalPivotY}, {}};
  SetEnvelope(*spark, 0.1f, 0.8f);
  return spark;
}

void SpawnConvergingSpark(const D3DXVECTOR3& position, uint32_t color, float halfWidth, float halfHeight,
                          float rotation, float startPivotY, double lifetime) {
  const SBillboardDesc desc =
      SparkDesc(position, halfWidth, halfHeight, startPivotY, rotation, color, kSparkFrameMirrored);
  CBillboard* spark = SpawnFlashQuad(desc, lifetime, "spark_ball");
  if (spark == nullptr) return;
  // Unlike the other two, this spark starts at full size and shrinks to 40 percent of it.
  SetSizeTrack(*spark, EaseSqrt, 0.4f * halfWidth, 0.4f * halfHeight);
  // The pivot stops at 0.4, short of the centre. It uses a different easing from the size, so the
  // pull and the shrinking do not run in step.
  spark->pivotTrack = {MotionLerp2, EaseSquare, {0.0f, 0.4f}, {}};
  SetEnvelope(*spark, 0.2f, 0.9f);
}

}  // namespace efEffect
