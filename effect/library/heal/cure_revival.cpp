/*
 * Spawns the particles of cures and revivals from controllers whose updates turn elapsed time into
 * a number of ticks and make short-lived particles for them. The cure sprays pairs of sparkles
 * until its time is up. The revival raises two columns at once, drops crosses for the first
 * second, bursts at 1.2 s and then counts ten wind waves to its end. The shower lays sixty
 * staggered drops and starts a cure behind them. A particle that cannot be made is skipped, so a
 * controller's timing does not depend on it.
 */
#include "effect/library/heal/cure_revival.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kCureLayer = 5;
// The cure's times are all written over 1.7: this period, kCureEnd, the sparkle lifetime and the
// after-image interval (1/17 is 0.1/1.7). A change of speed has to touch all four, or trails and
// lifetimes drift against the spray.
constexpr double kCureBurstPeriod = 0.04 / 1.7;
constexpr double kCureEnd = 0.7 / 1.7;
constexpr float kCureHalfTurn = 3.1415927f;
// This is π/4 radians, 45 degrees.
constexpr float kCureQuarterTurn = 0.7853982f;
constexpr double kCrossPeriod = 0.02;
constexpr double kCrossesUntil = 1.0;
constexpr double kRevivalBurstAt = 1.2;
constexpr double kRevivalWindPeriod = 0.1;
constexpr int kWindWaves = 10;
const D3DXVECTOR3 kRevivalUp(0.0f, 1.0f, 0.0f);

float CureTurnSign() { return (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f; }

}  // namespace

// The base constructor registers the effect (kRegisterInsert), which is why callers release their
// unique_ptr at once. The given size is quartered here and Burst multiplies it by four again for
// its reach. Only the colour bytes decide `tinted`: 0x78000000 counts as untinted whatever its
// alpha.
CCureBadStatus::CCureBadStatus(const D3DXVECTOR3& centreIn, uint32_t colorIn, float spreadIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn / 4.0f),
      spread(spreadIn),
      color(colorIn),
      tinted((colorIn & 0x00FFFFFFu) != 0) {
  for (const char* name : {"ball_03", "cross_00"}) {
    D3DTexture* texture = nullptr;
    if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
  }
  PlayEffectSound("ef109", 100);
}

CCureBadStatus::~CCureBadStatus() { DestroyEffectResources(held); }

bool CCureBadStatus::Update(double dt) {
  // The cure lasts 17.5 periods, so a narrow one makes about 17 bursts of two sparkles; a wide one
  // makes three times as many to fill its disc.
  const uint64_t bursts = TickCount(elapsed, dt, kCureBurstPeriod) * (spread > 1.0f ? 3u : 1u);
  for (uint64_t i = 0; i < bursts; ++i) Burst();
  return elapsed < kCureEnd;
}

// Makes one large cross and one small ball. For a given size of 4, `size` is 1 and `reach` 4; a
// draw of 0.5 gives a base of 0.6, so the cross has a half size of 1.2 and the ball 0.3.
void CCureBadStatus::Burst() {
  const double life = (RandomUnit() * 0.2 + 0.4) / 1.7;
  const float base = (DrawAmount() * 0.2f + 0.5f) * size;
  const float reach = 4.0f * size;
  for (int k = 0; k < 2; ++k) {
    D3DXVECTOR3 at;
    if (spread > 1.0f) {
      const float a = kFullTurn * DrawBelowOne();
      // The square root spreads the points evenly over the disc; a plain draw would crowd them at
      // the centre.
      const float q = std::sqrt(DrawBelowOne()) * spread;
      const float h = DrawAmount();
      at = D3DXVECTOR3(centre.x + q * std::cos(a), centre.y + std::sqrt(DrawBelowOne()) * reach * h,
                       centre.z + q * std::sin(a));
    } else {
      const float e = kFullTurn * DrawBelowOne();
      const float b = kFullTurn * DrawBelowOne();
      const D3DXVECTOR3 d = UnitVectorOfAngles(e, b);
      at = centre + d * (std::sqrt(DrawBelowOne()) * reach);
    }
    at.y += 0.7f * reach;
    const float half = (k == 0 ? 2.0f : 0.5f) * base;
    CBBAfter* sparkle = RegisterWithTexture(
        std::make_unique<CBBAfter>(WholeTextureDesc(at, half, half, color, 0.0f), tinted ? kCureLayer : 2, life),
        k == 0 ? "cross_00" : "ball_03");
    if (sparkle == nullptr) continue;
    // The target is absolute, so it is built on the start height after the lift above; x and z
    // stay put and the sparkle goes straight up by at least four sizes.
    const float top = at.y + (DrawAmount() * 2.0f + 4.0f) * size;
    sparkle->positionTrack = {MotionLerp3, EaseSquare, {at.x, top, at.z}, {}};
    sparkle->rotationTrack = {MotionLerp1, EaseSquare, {3.0f * kFullTurn}, {}};
    SetEnvelope(*sparkle, 0.2f, 0.7f);
    sparkle->afterImageInterval = 1.0 / 17.0;
    sparkle->depthTest = false;
  }
}

// The columns start with the object, before its first update, with opposite scroll rates so that
// their textures slide against each other.
CRevival::CRevival(const D3DXVECTOR3& centreIn, int sparkleWaves, float flashSize, bool brightIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn),
      sparkle_waves(sparkleWaves),
      flash_size(flashSize),
      bright(brightIn) {
  SpawnColumn(0.5f);
  SpawnColumn(-0.5f);
  PlayEffectSound("ef107", 100);
}

void CRevival::SpawnColumn(float scroll) {
  SBillboardDesc desc = WholeTextureDesc(centre, size / 2.0f, 0.0f, bright ? 0x50FFFFFFu : 0x505A5AE6u, 0.0f);
  desc.pivotY = 1.0f;
  desc.uv[1] = 0.01f;
  CPrimitive* column =
      RegisterWithTexture(std::make_unique<CPrimitive>(desc, kCureLayer, false, kRevivalUp, 1.8), "effect01");
  if (column == nullptr) return;
  SetSizeTrack(*column, EaseRoot4, 1.2f * size, -6.0f * size);
  // Both horizontal texture edges move at the same rate, so the picture slides round the column
  // without stretching.
  column->uvTrack = {MotionRate4, EaseLinear, {scroll, 0.0f, scroll, 0.0f}, {}};
  SetEnvelope(*column, 0.2f, 0.8f);
  column->alignToAxis = true;
  column->faceCameraAroundAxis = true;
  column->depthTest = false;
}

bool CRevival::Update(double dt) {
  if (elapsed <= kCrossesUntil) {
    const uint64_t crosses = TickCount(elapsed, dt, kCrossPeriod);
    for (uint64_t i = 0; i < crosses; ++i) SpawnFallingCross();
  }
  // True just in the frame that passes 1.2 s, so the burst happens once however the frames fall.
  if (elapsed >= kRevivalBurstAt && elapsed - dt < kRevivalBurstAt) Burst();
  if (elapsed >= kRevivalBurstAt) {
    // Only the boundaries from 1.2 s on lay waves, however long the frame that reaches it.
    const double from = std::max(elapsed - dt, kRevivalBurstAt - kRevivalWindPeriod / 2.0);
    // The start is held half a period before 1.2 s, so that the 1.2 s boundary counts but 1.1 s
    // does not. A frame from 1.0 to 1.35 s counts from 1.15 s and lays two waves, for 1.2 and 1.3
    // s.
    const uint64_t waves = TickCount(elapsed, elapsed - from, kRevivalWindPeriod);
    for (uint64_t i = 0; i < waves; ++i) {
      SpawnWindWave();
      // Ending inside the loop drops the ticks left over in a long frame, so there are never more
      // than ten waves.
      if (++wind_waves >= kWindWaves) return false;
    }
  }
  return true;
}

void CRevival::SpawnFallingCross() {
  const double life = RandomUnit() * 0.6 + 1.2;
  const float s = size;
  const float w = (DrawAmount() * 0.15f + 0.15f) * s;
  const float rotation = kFullTurn * DrawAmount();
  const float a = kFullTurn * DrawBelowOne();
  // Runs from 0.6 of the size at a draw of 0 to 0.1 at a draw of 1, which leaves a clear core
  // round the centre.
  const float q = DrawAmount() * (0.1f * s - 0.6f * s) + 0.6f * s;
  const float x = centre.x + q * std::cos(a);
  const float z = centre.z + q * std::sin(a);
  const float top = centre.y + (DrawAmount() + 5.0f) * s;
  CBillboard* cross = RegisterWithTexture(
      std::make_unique<CBillboard>(
          WholeTextureDesc(D3DXVECTOR3(x, top, z), w, w, bright ? 0xC86464C8u : 0xC83232C8u, rotation), kCureLayer,
          life),
      "cross_00");
  if (cross == nullptr) return;
  // The fall is drawn apart from the start height, so crosses end at differing heights near the
  // centre: a start draw of 0.2 and a fall draw of 0.7 end half a size below it.
  cross->positionTrack = {MotionLerp3, EaseSquare, {x, top - (DrawAmount() + 5.0f) * s, z}, {}};
  const float sign = CureTurnSign();
  cross->rotationTrack = {MotionLerp1, EaseLinear, {rotation + sign * (kFullTurn - DrawAmount() * kCureHalfTurn)}, {}};
  const float flicker = static_cast<float>(velkor::random_u32() % 100u + 100u) / 255.0f;
  cross->alphaTrack = {MotionLerp1, EaseAbsSinFive, {flicker}, {}};
}

// Sparkle distances and the 2.5 lift are fixed world lengths; just the sparkles themselves grow
// with `size`. Each wave starts 0.05 s after the one before, and a revival with no waves makes
// neither of the two sounds.
void CRevival::Burst() {
  if (flash_size > 0.0f) {
    SpawnCrossSparkle(centre + D3DXVECTOR3(0.0f, size / 2.0f, 0.0f), 0xC8FFFFFF, 1.5, 4.0f * flash_size, 0.0f, 0.0);
  }
  for (int j = 0; j < sparkle_waves; ++j) {
    for (int k = 0; k < 2; ++k) {
      const double life = DrawAmount() * 0.5 + 1.0;
      const float e = kFullTurn * DrawBelowOne();
      const float b = kFullTurn * DrawBelowOne();
      const D3DXVECTOR3 d = UnitVectorOfAngles(e, b);
      const float q = (DrawAmount() + 1.0f) * 3.0f;
      const D3DXVECTOR3 at = centre + D3DXVECTOR3(0.0f, 2.5f, 0.0f) + d * q;
      const float half = (DrawAmount() * 0.4f + 0.8f) * (k == 0 ? 2.0f : 4.0f) * size * 0.3f;
      SpawnCrossSparkle(at, 0xFF6464C8, life, half, kCureQuarterTurn, 0.05 * j);
    }
  }
  if (sparkle_waves != 0) {
    PlayEffectSound("ef108", 100);
    PlayEffectSound("ef112", 100);
  }
}

void CRevival::SpawnWindWave() {
  const double life = RandomUnit() * 0.2 + 0.7;
  // Both rings share one lifetime and one drawn base, so they keep their proportions: size 1 and a
  // draw of 0.5 give 2.5, hence rings of 1.0 and 2.5, and of 0.5 and 1.75.
  const float t = 2.5f * size * (DrawAmount() * 0.4f + 0.8f);
  const D3DXVECTOR3 at = centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  const uint32_t color = bright ? 0x506464C8u : 0x503232C8u;
  SpawnWindParticle(at, color, life, 0.4f * t, t, kCureLayer);
  SpawnWindParticle(at, color, life, 0.2f * t, 0.7f * t, kCureLayer);
}

void PlayCureShower(const D3DXVECTOR3& position, float scale) {
  const float s = scale;
  for (int i = 0; i < 60; ++i) {
    const float a = kFullTurn * DrawBelowOne();
    const float r = std::sqrt(DrawAmount()) * s;
    const D3DXVECTOR3 ground = position + D3DXVECTOR3(r * std::cos(a), 0.0f, r * std::sin(a));
    const float h = (DrawAmount() * 0.3f + 1.2f) * s;
    const float w = (DrawAmount() * 0.02f + 0.02f) * s;
    const D3DXVECTOR3 top = ground + D3DXVECTOR3(0.0f, h, 0.0f);
    CPrimitive* drop = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(top, w, 2.0f * w, 0x786464C8, 0.0f), kCureLayer, false, kRevivalUp,
                                     0.7),
        "ball_02");
    if (drop == nullptr) continue;
    drop->positionTrack = {MotionLerp3, EaseSquare, {ground.x, ground.y, ground.z}, {}};
    SetSizeTrack(*drop, EaseLinear, 3.0f * w, 12.0f * w);
    // The colour already matches the drop's own 0x6464C8, so what changes is the alpha, from 120
    // to 200 of 255.
    drop->colorTrack = {MotionLerp4, EaseLinear, {100.0f / 255.0f, 100.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f}, {}};
    SetEnvelope(*drop, 0.1f, 0.7f);
    drop->alignToAxis = true;
    drop->faceCameraAroundAxis = true;
    // The last drop starts at 0.59 s, just before the cure below begins to spray; the drop count,
    // this step and the cure's -0.6 belong together.
    DelayParticle(*drop, 0.01 * i);
  }
  // The scale is also the spread, so the cure takes its disc form just for scales above 1. The
  // constructor plays the cure's sound at once; the negative elapsed time holds back the spray
  // alone.
  auto cure = std::make_unique<CCureBadStatus>(position, 0x78FFFFFF, s, std::max(1.0f, s / 4.0f));
  cure->elapsed = -0.6;
  cure.release();
}

}  // namespace efEffect
