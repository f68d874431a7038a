/*
 * Builds the whirling attack and the rising blow. The launchers at the end scale one request into
 * a ring trio, a controller effect and sounds. A controller's constructor spawns the long-lived
 * pieces, and its updates add bursts, streaks or sparks by counting fixed periods within each
 * step. Both controllers stop 0.3 s before their duration.
 */
#include "effect/library/rotating/rotate_attacks.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kSpinConeLayer = 5;
constexpr double kAttackBurstPeriod = 0.1;
constexpr double kBlowStreakPeriod = 0.025;
constexpr double kBlowSparkPeriod = 0.01;
constexpr float kBlowRingTurnRate = 0.9424779f;
constexpr uint32_t kAttackRed = 0xC8C83232;
constexpr uint32_t kAttackCone = 0xC8C84132;

void PlaySpinSounds(std::initializer_list<const char*> names, double delay = 0.0) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

}  // namespace

CEffectModel* SpawnSpinCone(const D3DXVECTOR3& position, uint32_t colour, float radius, float height, float turn,
                            double lifetime) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(radius, height, radius);
  desc.colourA = desc.colourB = colour;
  desc.window[2] = 3.0f;
  auto cone = std::make_unique<CEffectModel>(desc, kSpinConeLayer, lifetime);
  cone->model.CreateCylinder(12, 1.0f, 0.1f);
  LoadEffectTexture(&cone->texture, "effect09");
  // Only colour A loses its alpha; colour B keeps the one it was given, so the cone fades from one
  // colour to the other along its surface.
  cone->start.colourA &= 0x00FFFFFFu;
  // The target equals the starting scale, so the cone holds its size while the angle track turns
  // it.
  cone->scaleTrack = {MotionLerp3, EaseLinear, {radius, height, radius}, {}};
  cone->angleTrack = {MotionLerp1, EaseLinear, {turn}, {}};
  cone->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.9f}};
  cone->cull = false;
  return cone.release();
}

CRotateAttack::CRotateAttack(const D3DXVECTOR3& positionIn, uint32_t sparkColour, uint32_t coneColour,
                             uint32_t hitColour, double durationIn, float sizeIn, float hitSize)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      size(sizeIn),
      spark_colour(sparkColour) {
  // Two turns a second.
  const float turn = static_cast<float>(12.56637 * duration);
  // The first cone is narrow and tall, the second wide and low, and the opposite sign of the turn
  // sets them against each other.
  SpawnSpinCone(position, coneColour, size, 1.5f * size, turn, duration);
  SpawnSpinCone(position, coneColour, 1.5f * size, size, -turn, duration);
  // The hit lasts 1.0 s of a 1.3 s attack. The duration must be above 0.3, or the hit would get no
  // lifetime.
  std::make_unique<CRotateHit>(position, hitColour, duration - 0.3, hitSize).release();
}

bool CRotateAttack::Update(double dt) {
  const uint64_t ticks = TickCount(elapsed, dt, kAttackBurstPeriod);
  for (uint64_t i = 0; i < ticks; ++i) SpawnHitSparkBurst(position, spark_colour, size / 50.0f, 1.5f * size, 0.8, 0.0);
  // With a duration of 1.3 the bursts stop at 1.0 s, while the cones, which are effects of their
  // own, run on to 1.3 s.
  return elapsed < duration - 0.3;
}

CRotateBlow::CRotateBlow(const D3DXVECTOR3& positionIn, bool blueIn, double durationIn, float sizeIn, float radiusIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      size(sizeIn),
      radius(radiusIn),
      colour(blueIn ? 0xC83232C8 : 0xC8C83232),
      blue(blueIn) {
  SpawnTurningRing(position, colour, radius, 1.2f, kBlowRingTurnRate);
  SpawnTurningRing(position, colour, radius, 1.2f, -kBlowRingTurnRate);
  const D3DXVECTOR3 waveAt = position + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  // Two identical waves, the second held back 0.05 s by a negative elapsed time.
  for (const double delay : {0.0, 0.05}) {
    CEffectModel* wave = SpawnCylinderWave(waveAt, blue ? 0x644B4BDC : 0x64DC4B4B, 8.0f * size,
                                           blue ? 0x64644B96 : 0x64964B64, 0.3f, 0.5);
    if (wave != nullptr) wave->elapsed = -delay;
  }
  auto* smoke = std::make_unique<CSmoke>(position + D3DXVECTOR3(0.0f, 0.8f * size, 0.0f), 4.0f * size, 0x50DCDCDC,
                                         nullptr, 0.012, 1.0f, 0.0f)
                    .release();
  // Starts the smoke as if 0.2 s had already passed. The pointer stays usable after release()
  // because that call only gives up ownership.
  smoke->elapsed = 0.2;
}

// `f` is the share of the blow's duration, 0 to 1, and sets the height: with a radius of 6 the
// streaks climb from 1 to 13 units above the position. The end half size is 0.8 to 1.7 times the
// radius.
void CRotateBlow::SpawnClimbingStreak(float f) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const float endHalfSize = (0.8f + 0.9f * DrawBelowOne()) * radius;
  const float rotation = kFullTurn * DrawBelowOne();
  const uint32_t alpha = 100u + velkor::random_u32() % 50u;
  const double lifetime = 0.35 + 0.15 * DrawBelowOne();
  SpawnWindStreak(position + D3DXVECTOR3(0.0f, 1.0f + 2.0f * radius * f, 0.0f), 1.0f, endHalfSize, rotation,
                  (alpha << 24) | 0x00FFFFFFu, &up, lifetime);
}

void CRotateBlow::SpawnBlowSpark() {
  const float spread = DrawBelowOne();
  // Squaring the draw crowds the sparks towards b = 0, where they are longest and turn least. A
  // draw of 0.5 gives b = 0.25, a length factor of 0.9 and a turn of 0.157 radians to either side.
  const float b = spread * spread;
  const float h = (1.0f - 0.4f * b) * (1.6f + DrawBelowOne()) * 1.6f * 0.7f * size;
  const uint32_t alpha = 160u + velkor::random_u32() % 80u;
  const double lifetime = 0.3 + 0.05 * DrawBelowOne();
  const float width = (0.002f + 0.018f * DrawBelowOne()) * h;
  // One random bit picks the side, so the sparks spread evenly both ways, up to 0.2 pi.
  const float turn = (velkor::random_u32() & 1u) != 0 ? -0.62831855f * b : 0.62831855f * b;
  const float pivotEnd = 2.7f + 0.5f * DrawBelowOne();
  SpawnRadialSpark(position, (alpha << 24) | (blue ? 0x4641C8u : 0xC84146u), width, h, turn, pivotEnd, lifetime);
}

bool CRotateBlow::Update(double dt) {
  // `elapsed` already includes this step, so this is the time at which the step began.
  const double before = elapsed - dt;
  // The very first update makes no streak, whatever its step.
  if (elapsed != 0.0) {
    const uint64_t ticks = TickCount(elapsed, dt, kBlowStreakPeriod);
    for (uint64_t i = 0; i < ticks; ++i) {
      // Each streak gets the time of its own tick, so a long step spreads its streaks over the
      // climb instead of stacking them at one height. With a duration of 0.9, a step begun at 0.3
      // s puts streak 2 at 0.35 / 0.9 = 0.39. The clamp keeps a long step from climbing past the
      // top.
      const double f = std::clamp((before + kBlowStreakPeriod * static_cast<double>(i)) / duration, 0.0, 1.0);
      SpawnClimbingStreak(static_cast<float>(f));
    }
  }
  // Tests the start of the step, so the step that crosses the middle still makes all of its
  // sparks.
  if (before < duration / 2.0) {
    const uint64_t ticks = TickCount(elapsed, dt, kBlowSparkPeriod);
    for (uint64_t i = 0; i < ticks; ++i) SpawnBlowSpark();
  }
  // For a duration of 0.9 the blow ends at 0.6 s, so with short steps the streaks stop about two
  // thirds of the way up.
  return elapsed < duration - 0.3;
}

void SpawnRotateAttack(const D3DXVECTOR3& p, float s) {
  SpawnRingTrio(p, 2.0f * s, 0x64C86432, true);
  // A scale of 15 gives cones of radius 5 and 7.5 and a hit of size 15.
  std::make_unique<CRotateAttack>(p, kAttackRed, kAttackCone, kAttackRed, 1.3, s / 3.0f, s).release();
  PlaySpinSounds({"ef060", "ef073", "ef704", "ef810"});
  PlaySpinSounds({"ef810"}, 0.3);
}

void SpawnRotateAttackDouble(const D3DXVECTOR3& p, float s) {
  SpawnRotateAttack(p, s);
  // Adds a second, larger attack around the first: at a scale of 15 its cones have radius 10.5 and
  // 15.75, and its hit has size 22.5. The sound below follows those that the single attack starts
  // at 0 and 0.3 s.
  std::make_unique<CRotateAttack>(p, kAttackRed, kAttackCone, kAttackRed, 1.3, 0.7f * s, 1.5f * s).release();
  PlaySpinSounds({"ef810"}, 0.6);
  PlaySpinSounds({"ef933"});
}

void SpawnRotateBlow(const D3DXVECTOR3& p, float s) {
  SpawnRingTrio(p, 3.75f * s, 0x646464C8, true);
  // The size is a third of the scale while the radius is the full scale, so the shock waves, sized
  // by 8 times the size, get about 2.7 times the scale.
  std::make_unique<CRotateBlow>(p, true, 0.9, s / 3.0f, s).release();
  PlaySpinSounds({"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"});
  PlaySpinSounds({"ef810"}, 0.3);
}

}  // namespace efEffect
