/*
 * Builds each particle from a description, registers it with its texture and then sets the tracks
 * that move, size and fade it. The two puffs share DrawDrift, Ballistic and PuffEnvelope: a random
 * sideways drift, slowed by drag and lifted, under one fade. The two glints share FlyToTarget and
 * start with zero alpha, which a pulsing track raises.
 */
#include "effect/library/spawners/puff_spawners.h"

#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/billboard/vertex_mgr.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kSmokePuffLayer = 5;
constexpr int kGlintLayer = 5;
constexpr float kPuffFadeIn = 0.2f;
constexpr float kPuffFadeOutFrom = 0.6f;

// Every u of these recipes is drawn in [0, 1).
float U() { return DrawBelowOne(); }

SBillboardDesc SquareDesc(const D3DXVECTOR3& position, float halfSize, uint32_t colour, float rotation) {
  return WholeTextureDesc(position, halfSize, halfSize, colour, rotation);
}

// The drift both puffs share: a = 2 pi u, r = 5u, then the drag g = -1.3 - 0.3u.
struct drift_t {
  // Horizontal, up to 5 half sizes long, in a random direction.
  D3DXVECTOR3 velocity;
  // A negative factor between -1.6 and -1.3; times the velocity it becomes an acceleration against
  // the drift.
  float drag;
};

drift_t DrawDrift(float halfSize) {
  const float a = kFullTurn * U();
  const float r = 5.0f * U();
  drift_t drift;
  drift.velocity = D3DXVECTOR3(r * std::cos(a) * halfSize, 0.0f, r * std::sin(a) * halfSize);
  drift.drag = -1.3f - 0.3f * U();
  return drift;
}

// value / divisor in double, as the lifetimes are; 0 for a lifetime of 0 or less, whose
// particle ends at its first update without running a track.
float Over(float value, double divisor) { return divisor > 0.0 ? static_cast<float>(value / divisor) : 0.0f; }

// The ballistic track of a puff: start velocity `velocity` / L, acceleration (g v.x, k h, g v.z) / L^2.
SBillboardTrack<3> Ballistic(const D3DXVECTOR3& velocity, const drift_t& drift, float lift, float halfSize,
                             double lifetime) {
  // A velocity is divided by the lifetime once, an acceleration twice: with a lifetime of 2, a
  // half size of 1 and a lift of 8, an upward velocity of 1 becomes 0.5 and the upward
  // acceleration 2.
  const double squared = lifetime * lifetime;
  const D3DXVECTOR3& v = drift.velocity;
  return {MotionBallistic3,
          EaseLinear,
          {Over(velocity.x, lifetime), Over(velocity.y, lifetime), Over(velocity.z, lifetime)},
          {Over(drift.drag * v.x, squared), Over(lift * halfSize, squared), Over(drift.drag * v.z, squared)}};
}

SBillboardTrack<1> PuffEnvelope() { return {MotionEnvelope1, EaseLinear, {kPuffFadeIn}, {kPuffFadeOutFrom}}; }

// The description's alpha is cleared; the alpha track brings it back to the colour's own.
template <class Particle>
void FlyToTarget(Particle* particle, const D3DXVECTOR3& target, uint32_t colour, EaseFn pulse) {
  // The target is an absolute point, reached from the description's position; the square root
  // covers half the way in the first quarter of the life.
  particle->positionTrack = {MotionLerp3, EaseSqrt, {target.x, target.y, target.z}, {}};
  // The alpha byte becomes a fraction, so 0x80 gives about 0.5 as the end value; the pulse sets
  // how far between 0 and that value the alpha stands.
  particle->alphaTrack = {MotionLerp1, pulse, {static_cast<float>(colour >> 24) / 255.0f}, {}};
}

}  // namespace

// Ten times the single-precision pi widened, as the other sine easings take it.
float EaseAbsSinFive(double t) { return static_cast<float>(std::fabs(std::sin(t * 31.415927410125732))); }

// The two branches meet at 1, so there is no jump: t = 0.0625 gives 0.5, and at t = 0.25 the root
// would be 1 as well.
float EaseRiseQuarter(double t) { return t < 0.25 ? static_cast<float>(std::sqrt(4.0 * t)) : 1.0f; }

CBillboard* SpawnBallBillboard(const D3DXVECTOR3& position, float halfSize, uint32_t startColour,
                               uint32_t endColour, int layer, double lifetime) {
  // The quad's own size varies from 0.8 to 1 of halfSize, while the drift and lift below use the
  // plain halfSize.
  const float s = halfSize * (0.8f + 0.2f * U());
  const float rotation = kFullTurn * U();
  CBillboard* puff =
      RegisterWithTexture(std::make_unique<CBillboard>(SquareDesc(position, s, startColour, rotation), layer, lifetime), "ball_02");
  if (puff == nullptr) return nullptr;
  const drift_t drift = DrawDrift(halfSize);
  const float lift = 7.5f + 4.5f * U();
  // The drift gives the sideways part and one half size the upward start; the lift then adds 7.5
  // to 12 half sizes of acceleration, before the division by the squared lifetime.
  const D3DXVECTOR3 rise(drift.velocity.x, halfSize, drift.velocity.z);
  puff->positionTrack = Ballistic(rise, drift, lift, halfSize, lifetime);
  puff->sizeTrack = {MotionLerp2, EaseLinear, {1.6f * s, 1.6f * s}, {}};
  const float_color_t end = UnpackColor(endColour);
  puff->colorTrack = {MotionLerp4, EaseLinear, {end[0], end[1], end[2], end[3]}, {}};
  puff->alphaTrack = PuffEnvelope();
  return puff;
}

CBillboard* SpawnSmokeBillboard(const D3DXVECTOR3& position, uint32_t colour, float halfSize,
                                const D3DXVECTOR3* extraVelocity, double lifetime) {
  // Starts at 0.4 to 0.6 of halfSize and grows 2.4 times, which ends it between 0.96 and 1.44 of
  // halfSize.
  const float s = halfSize * (0.4f + 0.2f * U());
  CBillboard* puff =
      RegisterWithTexture(std::make_unique<CBillboard>(SquareDesc(position, s, colour, 0.0f), kSmokePuffLayer, lifetime), "smoke");
  if (puff == nullptr) return nullptr;
  const drift_t drift = DrawDrift(halfSize);
  const float lift = 1.5f + 0.5f * U();
  const D3DXVECTOR3 extra = extraVelocity != nullptr ? *extraVelocity : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  // The drag works on the drift alone: a moving source's puffs keep its speed.
  puff->positionTrack = Ballistic(drift.velocity + extra, drift, lift, halfSize, lifetime);
  puff->sizeTrack = {MotionLerp2, EaseLinear, {2.4f * s, 2.4f * s}, {}};
  puff->alphaTrack = PuffEnvelope();
  return puff;
}

CPrimitive* SpawnWindParticle(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float halfSize,
                              float endHalfSize, int layer) {
  const float rotation = kFullTurn * U();
  CPrimitive* swirl = RegisterWithTexture(std::make_unique<CPrimitive>(SquareDesc(position, halfSize, colour, rotation), layer, true,
                                                            D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime),
                               "wind_00");
  if (swirl == nullptr) return nullptr;
  swirl->sizeTrack = {MotionLerp2, EaseSqrt, {endHalfSize, endHalfSize}, {}};
  // A random bit picks the direction apart from the speed, so the rate keeps a size of at least
  // 0.5 and no swirl stands still.
  const float spin = (velkor::random_u32() & 1u) != 0 ? 1.0f : -1.0f;
  swirl->rotationTrack = {MotionRate1, EaseLinear, {spin * (0.5f + 0.5f * U())}, {}};
  swirl->alphaTrack = PuffEnvelope();
  return swirl;
}

CBillboard* SpawnBallSparkle(const D3DXVECTOR3& start, float halfSize, const D3DXVECTOR3& target, uint32_t colour,
                             double lifetime) {
  // Masking off the alpha byte makes the glint start invisible; FlyToTarget gets the full colour
  // because it needs that byte.
  CBillboard* glint = RegisterWithTexture(
      std::make_unique<CBillboard>(SquareDesc(start, halfSize, colour & 0x00FFFFFFu, 0.0f), kGlintLayer, lifetime),
      "ball_02");
  if (glint == nullptr) return nullptr;
  FlyToTarget(glint, target, colour, EaseFlicker);
  return glint;
}

CBBAfter* SpawnCrossStreak(const D3DXVECTOR3& start, float halfSize, const D3DXVECTOR3& target, uint32_t colour,
                           double lifetime) {
  auto made = std::make_unique<CBBAfter>(SquareDesc(start, halfSize, colour & 0x00FFFFFFu, 0.0f), kGlintLayer, lifetime);
  made->depthTest = false;
  CBBAfter* streak = RegisterWithTexture(std::move(made), "cross_00");
  if (streak == nullptr) return nullptr;
  // The alpha peaks at t = 0.05, 0.15 and so on, and is back at about 0 on arrival.
  FlyToTarget(streak, target, colour, EaseAbsSinFive);
  return streak;
}

}  // namespace efEffect
