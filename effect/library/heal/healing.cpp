/*
 * Heals with a twin spiral and cures at a single point. The spiral climbs and narrows for 7/15 s,
 * bursts from its top once and may then scatter sparkle pairs round its middle height, timed by a
 * second clock. The point cure lays swirls for 0.3 s, pauses, and ends in a burst at 0.4 s. Both
 * read position and colour level afresh whenever they spawn, so a change reaches later particles
 * but not those already flying.
 */
#include "effect/library/heal/healing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/heal/heal.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/random_direction.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHealingLayer = 5;
// At 1/150 s a tick this makes about 70 ticks of two sparkles each.
constexpr double kSpiralTime = 7.0 / 15.0;
constexpr double kSpiralPeriod = 1.0 / 150.0;
constexpr double kAfterPeriod = 0.05;
// Used by the bursts of both classes, so a new count changes the two together.
constexpr int kFountainSparkles = 32;
constexpr float kHealingHalfTurn = 3.1415927f;
constexpr float kHealingEighthTurn = 0.7853982f;
constexpr double kSwirlUntil = 0.3;
constexpr double kSwirlPeriod = 0.03;
constexpr double kCureBurstAt = 0.4;

float HealingBetween(float lo, float hi) { return velkor::draw_uniform_real({lo, hi}); }

}  // namespace

// Sparkles grow once the radius passes 3, so that a wide spiral does not look thin: a radius of 3
// or less keeps the given factor and a radius of 9 doubles it. Colour and alpha are split because
// sparkles start with zero alpha and flicker up to the intensity.
CHealing::CHealing(const D3DXVECTOR3& positionIn, float radiusIn, float heightIn, float sizeFactor, uint32_t color,
                   int afterTicks, float crossSize)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      radius(radiusIn),
      height(heightIn),
      sparkle_size(sizeFactor * (1.0f + std::max(radiusIn - 3.0f, 0.0f) / 6.0f)),
      rgb(color & 0x00FFFFFFu),
      intensity(static_cast<int>(color >> 24)),
      after_ticks(afterTicks),
      cross_size(crossSize) {
  HoldHealTextures(held);
  PlayEffectSound("ef071", 100);
}

CHealing::~CHealing() { DestroyEffectResources(held); }

void CHealing::SetPosition(const D3DXVECTOR3& value) { position = value; }
// Sets the brightness of later flickers, limited to a byte because DrawSparkleAlpha takes 0 to
// 255. Zero also ends the effect at its next update.
void CHealing::SetAlive(int level) { intensity = std::clamp(level, 0, 255); }

bool CHealing::Update(double dt) {
  if (intensity == 0) return false;
  // The spiral lays sparkles until the second clock has started; that clock first moves in the
  // frame that finishes the spiral, after these ticks.
  if (after_time == 0.0) {
    const uint64_t ticks = TickCount(elapsed, dt, kSpiralPeriod);
    for (uint64_t i = 0; i < ticks; ++i) {
      // The 150 here is kSpiralPeriod written out again, so the two must change together.
      const double t = elapsed - dt + static_cast<double>(i) / 150.0;
      // Capped at 1, because a tick past the end would put a negative number under the square root
      // below.
      const float q = static_cast<float>(std::min(t, kSpiralTime) / kSpiralTime);
      const float w = 2.0f * kFullTurn * q;
      // Halfway, q is 0.5: one full turn done, half the height reached, and the radius still 0.84
      // of its start.
      const float r = radius * std::sqrt(std::sqrt(1.0f - q));
      const D3DXVECTOR3 centre = position + D3DXVECTOR3(0.0f, q * height, 0.0f);
      const D3DXVECTOR3 offset(r * std::cos(w), 0.0f, r * std::sin(w));
      for (const D3DXVECTOR3& at : {centre - offset, centre + offset}) {
        CBillboard* sparkle = SpawnSparkle(at);
        if (sparkle == nullptr) continue;
        // The target is absolute: the sparkle's own start, lowered by 1 to 2 units.
        sparkle->positionTrack = {MotionLerp3, EaseSquare, {at.x, at.y - HealingBetween(1.0f, 2.0f), at.z}, {}};
        const float sign = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
        const float turn = 2.0f * kHealingHalfTurn - HealingBetween(0.0f, 1.0f) * kHealingHalfTurn;
        sparkle->rotationTrack = {MotionLerp1, EaseLinear, {sparkle->desc.rotation + sign * turn}, {}};
        sparkle->alphaTrack = {MotionLerp1, EaseAbsSinFive, {DrawSparkleAlpha(intensity)}, {}};
      }
    }
  }
  if (elapsed < kSpiralTime) return true;
  // Passed once, in the frame that crosses the spiral's end. With no after-ticks the effect stops
  // right after the burst.
  if (elapsed - dt < kSpiralTime) {
    Burst();
    if (after_ticks == 0) return false;
    const D3DXVECTOR3 middle = position + D3DXVECTOR3(0.0f, 0.5f * height, 0.0f);
    // Full alpha is put back because `rgb` carries none. A cross size of 0 leaves out the large
    // central cross and picks the other sound.
    if (cross_size > 0.0f) SpawnCrossSparkle(middle, rgb | 0xFF000000u, 5.0 / 6.0, cross_size, kHealingEighthTurn, 0.0);
    if (with_sound) PlayEffectSound(cross_size > 0.0f ? "ef112" : "ef108", 100);
  }
  if (after_ticks <= 0) return true;
  after_time += dt;
  const uint64_t ticks = TickCount(after_time, dt, kAfterPeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    AfterSparkles();
    // Returning inside the loop drops the ticks a long frame has left, so the count of pairs is
    // exact.
    if (++after_done >= after_ticks) return false;
  }
  return true;
}

// A falling, flickering cross at the spiral's colour, playing its life half as fast again.
CBillboard* CHealing::SpawnSparkle(const D3DXVECTOR3& at) {
  const double lifetime = HealingBetween(1.0f, 1.6f);
  const float half = HealingBetween(0.4f, 1.0f) * sparkle_size;
  const float rotation = kFullTurn * DrawBelowOne();
  CBillboard* sparkle = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, rgb, rotation), kHealingLayer, lifetime),
      "cross_00");
  // At 1.5 times speed a drawn life of 1.2 is over in 0.8 s.
  if (sparkle != nullptr) sparkle->timeScale = 1.5;
  return sparkle;
}

void CHealing::Burst() {
  const D3DXVECTOR3 top = position + D3DXVECTOR3(0.0f, height, 0.0f);
  for (int i = 0; i < kFountainSparkles; ++i) {
    CBillboard* sparkle = SpawnSparkle(top);
    if (sparkle == nullptr) continue;
    const float theta = kFullTurn * DrawBelowOne();
    // Serves as a horizontal speed, not a distance, so a wider spiral throws its fountain further.
    const float d = HealingBetween(0.0f, 1.0f) * radius;
    const float rise = HealingBetween(5.0f, 8.0f);
    sparkle->positionTrack = {MotionBallistic3, EaseLinear, {d * std::cos(theta), rise, d * std::sin(theta)},
                              {0.0f, -10.0f, 0.0f}};
    sparkle->alphaTrack = {MotionLerp1, EaseAbsSinFive, {DrawSparkleAlpha(intensity)}, {}};
  }
}

void CHealing::AfterSparkles() {
  const D3DXVECTOR3 middle = position + D3DXVECTOR3(0.0f, 0.5f * height, 0.0f);
  for (int k = 0; k < 2; ++k) {
    // Divided by 1.5 directly, to match the faster clock SpawnSparkle sets on its billboards: 1 to
    // 1.5 becomes 0.67 to 1 s.
    const double lifetime = (1.0 + 0.5 * RandomUnit()) / 1.5;
    const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
    const D3DXVECTOR3 at = middle + direction * (HealingBetween(0.7f, 1.5f) * radius);
    const float half = HealingBetween(0.8f, 1.2f) * (k == 0 ? 2.6f : 4.0f) * sparkle_size;
    SpawnCrossSparkle(at, rgb | 0xFF000000u, lifetime, half, kHealingEighthTurn, 0.0);
  }
}

CPointCure::CPointCure(const D3DXVECTOR3& positionIn, float scaleIn, uint32_t colorIn, bool withStar,
                       float crossScale)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      color(colorIn),
      with_star(withStar),
      cross_scale(crossScale) {
  PlayEffectSound("ef70z", 100);
}

void CPointCure::SetPosition(const D3DXVECTOR3& value) { position = value; }
// Replaces just the alpha byte. Unlike CHealing, 0 does not end the effect; the swirls, sparks and
// ring made from then on get zero alpha.
void CPointCure::SetAlive(int level) {
  color = (color & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(level, 0, 255)) << 24;
}

bool CPointCure::Update(double dt) {
  // Tested against the end of the frame, so the frame that passes 0.3 s lays no swirls; one long
  // frame from 0 to 0.5 s gives the burst alone.
  if (elapsed < kSwirlUntil) {
    const uint64_t swirls = TickCount(elapsed, dt, kSwirlPeriod);
    for (uint64_t i = 0; i < swirls; ++i) SpawnSwirl();
  }
  if (elapsed >= kCureBurstAt && elapsed - dt < kCureBurstAt) {
    Burst();
    return false;
  }
  return true;
}

void CPointCure::SpawnSwirl() {
  const D3DXVECTOR3 facing = DrawPitchFirstDirectionBelowOne();
  // Starts at zero size and opens to 1.4 scales, with a random facing, so successive swirls tilt
  // differently round the point. At 0.5 s each, the later ones are still turning when the burst
  // comes.
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, color, 0.0f), kHealingLayer, true,
                                           facing, 0.5);
  CPrimitive* swirl = RegisterWithTexture(std::move(made), "wind_00");
  if (swirl == nullptr) return;
  SetSizeTrack(*swirl, EaseLinear, 1.4f * scale, 1.4f * scale);
  swirl->rotationTrack = {MotionLerp1, EaseLinear, {kFullTurn}, {}};
  SetEnvelope(*swirl, 0.1f, 0.8f);
}

void CPointCure::Burst() {
  for (int i = 0; i < kFountainSparkles; ++i) {
    const double lifetime = HealingBetween(0.6f, 0.7f);
    const float half = HealingBetween(0.03f, 0.1f) * scale;
    CBillboard* spark = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, HalfAlpha(color), 0.0f), kHealingLayer,
                                     lifetime),
        "ball_03");
    if (spark == nullptr) continue;
    const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
    // Each spark flies to its own end point, 0.7 to 1.5 scales from the centre.
    const D3DXVECTOR3 end = position + direction * (HealingBetween(0.7f, 1.5f) * scale);
    spark->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
    SetEnvelope(*spark, 0.1f, 0.7f);
  }
  // With a scale of 2 and a cross scale of 1 the crosses reach a half size of 4 and the ring below
  // 5, so the ring closes round them.
  const float crossHalf = 2.0f * scale * cross_scale;
  for (float rotation : {kHealingEighthTurn, 0.0f}) {
    // The tilted cross is made in both forms; the upright one joins it for the star, giving eight
    // points 45 degrees apart. The exact comparison works because the value is the literal from
    // the list.
    if (rotation == 0.0f && !with_star) break;
    CBillboard* cross = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, color | 0xFF000000u, rotation),
                                     kHealingLayer, 0.7),
        "cross_01");
    if (cross == nullptr) continue;
    SetSizeTrack(*cross, EaseSineArc, crossHalf, crossHalf);
    SetEnvelope(*cross, 0.1f, 0.6f);
    cross->depthTest = false;
  }
  // The plain form ends with its own sound and has no ring.
  if (!with_star) {
    PlayEffectSound("ef228", 100, 0.1);
    return;
  }
  CBillboard* ring = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, color, 0.0f), kHealingLayer, 0.7),
      "circle_30");
  if (ring != nullptr) {
    const float ringHalf = 2.5f * scale * cross_scale;
    SetSizeTrack(*ring, EaseSqrt, ringHalf, ringHalf);
    SetEnvelope(*ring, 0.0f, 0.7f);
    ring->depthTest = false;
  }
  PlayEffectSound("ef014", 100, 0.1);
}

}  // namespace efEffect
