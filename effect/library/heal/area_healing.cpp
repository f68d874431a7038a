/*
 * Plays healing effects over an area or in a column. CAreaHealing works in two phases driven by
 * Update: crosses rise from random points of a disc, then pairs of sparkles appear until their
 * total is reached. The Play functions start a CHealing column, and the rain adds falling drops
 * and crosses before it. The arms at the end map request ids to these and return no handle.
 */
#include "effect/library/heal/area_healing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/heal/heal.h"
#include "effect/library/heal/healing.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kAreaLayer = 5;
constexpr double kRiseTime = 7.0 / 15.0;
// The rise lasts 70 of these periods, and Update spawns two crosses per tick, so about 140 crosses
// in all.
constexpr double kRisePeriod = 1.0 / 150.0;
constexpr double kAreaSparklePeriod = 0.05;
constexpr float kAreaHalfTurn = 3.1415927f;
constexpr float kAreaEighthTurn = 0.7853982f;
const D3DXVECTOR3 kAreaUp(0.0f, 1.0f, 0.0f);

}  // namespace

CAreaHealing::CAreaHealing(const D3DXVECTOR3& centreIn, float radiusIn, float heightIn, float sizeFactor,
                           float ringSize)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      radius(radiusIn),
      height(heightIn),
      size_factor((std::max(0.0f, radiusIn - 3.0f) / 6.0f + 1.0f) * sizeFactor),
      ring_size(ringSize) {
  HoldHealTextures(held);
  if (play_sounds) PlayEffectSound("ef071", 100);
}

CAreaHealing::~CAreaHealing() { DestroyEffectResources(held); }

// Affects later spawns only, since crosses already rising follow tracks with absolute positions.
void CAreaHealing::SetPosition(const D3DXVECTOR3& position) { centre = position; }
// Held to a byte: a negative level would wrap the brightness round to a bright random value.
void CAreaHealing::SetAlive(int levelIn) { level = std::clamp(levelIn, 0, 255); }

bool CAreaHealing::Update(double dt) {
  // Tests the time before this step, so the step that passes kRiseTime still counts as rising and
  // spawns its crosses.
  const bool rising = elapsed - dt < kRiseTime;
  if (rising) {
    const uint64_t crosses = 2 * TickCount(elapsed, dt, kRisePeriod);
    for (uint64_t i = 0; i < crosses; ++i) SpawnRisingCross();
  }
  // True in just one step, the one that reaches kRiseTime. A zero sparkle total ends the effect
  // here, before the closing sparkle and sound.
  if (rising && kRiseTime <= elapsed) {
    if (sparkle_total == 0) return false;
    if (ring_size > 0.0f) {
      SpawnCrossSparkle(centre + D3DXVECTOR3(0.0f, height / 2.0f, 0.0f), tint | 0xFF000000u, 5.0 / 6.0, ring_size,
                        kAreaEighthTurn, 0.0);
      if (play_sounds) PlayEffectSound("ef112", 100);
    } else if (play_sounds) {
      PlayEffectSound("ef108", 100);
    }
  }
  if (elapsed < kRiseTime) return true;
  // Sparkles run on a clock of their own that starts at the end of the rise, so their ticks do not
  // depend on how kRiseTime divides by the period.
  sparkle_timer += dt;
  const uint64_t pairs = TickCount(sparkle_timer, dt, kAreaSparklePeriod);
  for (uint64_t i = 0; i < pairs; ++i) {
    SpawnSparklePair();
    // The total counts pairs, not sparkles: 10 means 20 sparkles. Leaving inside the loop keeps a
    // long step from going past it.
    if (++sparkle_count >= sparkle_total) return false;
  }
  return true;
}

void CAreaHealing::SpawnRisingCross() {
  const double life = (DrawAmount() * 0.3 + 0.5) * 2.0;
  const float half = (DrawAmount() * 0.6f + 0.4f) * size_factor;
  const float rotation = kFullTurn * DrawAmount();
  const float a = kFullTurn * DrawBelowOne();
  // The square root makes the points even over the disc; a plain draw would crowd them at the
  // centre.
  const float r = std::sqrt(DrawAmount()) * radius;
  D3DXVECTOR3 at = centre + D3DXVECTOR3(std::cos(a) * r, 0.0f, std::sin(a) * r);
  at.y += DrawAmount() * height / 2.0f;
  CBillboard* cross = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, tint, rotation), kAreaLayer, life), "cross_00");
  if (cross == nullptr) return;
  cross->timeScale = 1.5;
  // The climb is at least half the height on top of the random start. With height 4 and both draws
  // 0.5, a cross starts 1 above the centre, climbs 3 and ends at 4.
  const float rise = height / 2.0f + DrawAmount() * height / 2.0f;
  cross->positionTrack = {MotionLerp3, EaseSquare, {at.x, at.y + rise, at.z}, {}};
  const float sign = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
  // Turns by a full turn less up to half a turn, in either direction, so every cross visibly
  // spins.
  cross->rotationTrack = {MotionLerp1, EaseLinear, {rotation + sign * (kFullTurn - DrawAmount() * kAreaHalfTurn)}, {}};
  // The level is read at spawn, so a change through SetAlive reaches new crosses but not those
  // already in flight.
  cross->alphaTrack = {MotionLerp1, EaseAbsSinFive, {DrawSparkleAlpha(level)}, {}};
}

void CAreaHealing::SpawnSparklePair() {
  for (int j = 0; j < 2; ++j) {
    const double life = (RandomUnit() * 0.5 + 1.0) / 1.5;
    const float a = kFullTurn * DrawBelowOne();
    // Sparkles sit from 0.6 to 1.3 radii out, leaving the middle free and spilling a little over
    // the edge.
    const float d = (DrawAmount() * 0.699999928f + 0.6f) * radius;
    const D3DXVECTOR3 at = centre + D3DXVECTOR3(std::cos(a) * d, height / 2.0f, std::sin(a) * d);
    const float half = (DrawAmount() * 0.400000036f + 0.8f) * (j == 0 ? 2.6f : 4.0f) * size_factor;
    // The tint's alpha is forced to full, so the sparkles keep only its red, green and blue.
    SpawnCrossSparkle(at, tint | 0xFF000000u, life, half, kAreaEighthTurn, 0.0);
  }
}

void PlayHealingBlue(const D3DXVECTOR3& position, float scale, float height) {
  std::make_unique<CHealing>(position, scale, height, 0.9f, 0xC86464C8, 0, 0.0f).release();
}

void PlayHealingGreen(const D3DXVECTOR3& position, float scale, float height) {
  std::make_unique<CHealing>(position, scale, height, 0.9f, 0xC8A050F0, 0, 0.0f).release();
}

void PlayHealingRain(const D3DXVECTOR3& position, float scale, float height) {
  const float s = scale;
  // Picks an even random point on a disc of radius 1.3 * scale at ground level, with a fresh pair
  // of draws per call.
  auto groundPoint = [&] {
    const float a = kFullTurn * DrawBelowOne();
    const float r = std::sqrt(DrawAmount()) * s * 1.3f;
    return position + D3DXVECTOR3(std::cos(a) * r, 0.0f, std::sin(a) * r);
  };
  for (int i = 0; i < 40; ++i) {
    const D3DXVECTOR3 ground = groundPoint();
    const float rise = (DrawAmount() * 0.350000024f + 1.4f) * height;
    const float w = (DrawAmount() * 0.02f + 0.02f) * s * 3.0f;
    CPrimitive* drop = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(ground + D3DXVECTOR3(0.0f, rise, 0.0f), w, w, 0xC8FFFFFF, 0.0f),
                                     kAreaLayer, true, kAreaUp, 1.6),
        "ball_02");
    if (drop == nullptr) continue;
    // Turns the drop around the vertical axis towards the camera, so it stays upright while
    // falling.
    drop->faceCameraAroundAxis = true;
    // The drop is created `rise` above its ground point and the track ends on that point, so it
    // lands as its life runs out.
    drop->positionTrack = {MotionLerp3, EaseLinear, {ground.x, ground.y, ground.z}, {}};
    SetEnvelope(*drop, 0.1f, 0.9f);
    // Drops start 0.02 s apart, the last one at 0.78 s, which makes a steady rain instead of one
    // sheet.
    DelayParticle(*drop, 0.02 * i);
  }
  for (int i = 0; i < 40; ++i) {
    const float f = static_cast<float>(i) / 40.0f;
    const D3DXVECTOR3 ground = groundPoint();
    const float rise = DrawAmount() * 0.350000024f + 1.4f;
    // Later crosses appear lower, following the rain down: with a middle draw the factor is 1.0
    // for i = 0 and 0.7 for i = 20. Their ground points are drawn anew and match no particular
    // drop.
    const float y = (DrawAmount() * 0.4f - 0.2f + 1.0f - 0.6f * f) * rise * height;
    const float half = (DrawAmount() * 0.15f + 0.15f) * s;
    CBillboard* cross = RegisterWithTexture(
        std::make_unique<CBillboard>(
            WholeTextureDesc(ground + D3DXVECTOR3(0.0f, y, 0.0f), half, half, 0xFFFFFFFF, kAreaEighthTurn), kAreaLayer,
            0.3),
        "cross_01");
    if (cross == nullptr) continue;
    SetEnvelope(*cross, 0.4f, 0.6f);
    // Without the depth test, scene geometry in front does not hide the cross.
    cross->depthTest = false;
    DelayParticle(*cross, 0.02 * i);
  }
  auto healing = std::make_unique<CHealing>(position, s, height, 0.9f, 0xC8A050F0, 0, 0.0f);
  // Starting the clock below zero holds the column back 0.3 s, so the first drops are already
  // falling when it begins.
  healing->elapsed = -0.3;
  healing.release();
}

namespace {

CEffect* AreaHealingArm(const SEffectRequest& request) {
  const float s = request.scale;
  // The request's scale serves as the radius and param1 as the height; the closing sparkle is 1.2
  // times the radius, so it is left out at scale 0.
  std::make_unique<CAreaHealing>(request.position, s, request.param1.AsFloat(), 1.0f, 1.2f * s).release();
  return nullptr;
}

template <void (*Play)(const D3DXVECTOR3&, float, float)>
CEffect* HealingColumnArm(const SEffectRequest& request) {
  Play(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}

// Ids 24 and 617 share the green column, so a change to PlayHealingGreen shows under both.
constexpr library_arm_t kAreaHealingArms[] = {
    {20, HealingColumnArm<PlayHealingBlue>},   {23, AreaHealingArm},
    {24, HealingColumnArm<PlayHealingGreen>},  {390, HealingColumnArm<PlayHealingRain>},
    {617, HealingColumnArm<PlayHealingGreen>},
};

}  // namespace

bool RegisterAreaHealingArms(CEffectArmTable& arms) { return RegisterArmList(arms, kAreaHealingArms); }

}  // namespace efEffect
