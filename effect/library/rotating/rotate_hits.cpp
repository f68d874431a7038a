/*
 * Builds the mark of a spinning blow from two counter-turning rings, made in the CRotateHit
 * constructor, and wind streaks that its Update makes until the duration runs out. The two spawn
 * functions at the end are the entry points: they play the sounds, choose colour and size, and
 * leave a new hit running without handing it back. Rings and streaks have lifetimes of their own,
 * so they can outlast the hit that made them.
 */
#include "effect/library/rotating/rotate_hits.h"

#include <algorithm>
#include <memory>

#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kRotateRingLayer = 5;
constexpr double kRotateStreakPeriod = 0.025;
constexpr float kRingTurnRate = 0.94247780f;  // 0.3 pi radians a second

// The rim of a square of half side 5, walked round from +x.
constexpr float kBurstSquare[8][2] = {{5.0f, 0.0f},   {5.0f, -5.0f}, {0.0f, -5.0f}, {-5.0f, -5.0f},
                                      {-5.0f, 0.0f}, {-5.0f, 5.0f}, {0.0f, 5.0f},  {5.0f, 5.0f}};

}  // namespace

// The cylinder becomes a flat ring because its height stays at 0.15 x size while its width grows
// from zero. At size 9 and widen 1.4, x and z run from 0 to 12.6 and y stays 1.35. The unique_ptr
// deletes the ring on the early return; only a finished ring is released.
void SpawnTurningRing(const D3DXVECTOR3& position, uint32_t colour, float size, float widen, float turnRate) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.0f, 0.15f * size, 0.0f);
  desc.angle = 0.0f;
  desc.colourA = desc.colourB = colour;
  const float window[4] = {0.0f, 0.01f, 6.0f, 1.0f};
  std::copy(window, window + 4, desc.window);
  auto ring = std::make_unique<CEffectModel>(desc, kRotateRingLayer, 0.6);
  if (!ring->model.CreateCylinder(32, 1.2f, 0.65f)) return;
  LoadEffectTexture(&ring->texture, "effect01");
  ring->scaleTrack = {MotionLerp3, EaseLinear, {widen * size, 0.15f * size, widen * size}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.35f}};
  ring->angleTrack = {MotionRate1, EaseLinear, {turnRate}, {}};
  // Both alphas of the passed colour are replaced, 255 on one and 50 on the other, so the caller's
  // alpha byte has no effect on the rings.
  ring->start.colourA = WithAlpha(ring->start.colourA, 255);
  ring->start.colourB = WithAlpha(ring->start.colourB, 50);
  ring.release();
}

CRotateHit::CRotateHit(const D3DXVECTOR3& positionIn, uint32_t colour, double durationIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      color(colour),
      duration(durationIn) {
  SpawnTurningRing(position, color, size, 1.4f, kRingTurnRate);
  SpawnTurningRing(position, color, size, 1.4f, -kRingTurnRate);
}

bool CRotateHit::Update(double dt) {
  // A long step can hold several periods, so the streaks are counted from the clock instead of
  // made one per update.
  const uint64_t ticks = TickCount(elapsed, dt, kRotateStreakPeriod);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (uint64_t i = 0; i < ticks; ++i) {
    const float endHalfSize = (0.8f + 0.9f * DrawAmount()) * size;
    const float rotation = kFullTurn * DrawAmount();
    // Alpha is 100 to 149 over plain white: the hit's colour tints the rings but not the streaks.
    const uint32_t alpha = 100u + velkor::random_u32() % 50u;
    const double lifetime = 0.35 + 0.15 * RandomUnit();
    SpawnWindStreak(position + up, 1.0f, endHalfSize, rotation, (alpha << 24) | 0x00FFFFFFu, &up, lifetime);
  }
  return elapsed < duration;
}

void SpawnRotateHitSmall(const D3DXVECTOR3& position) {
  PlayEffectSound("ef073", 100);
  PlayEffectSound("ef810", 100);
  std::make_unique<CRotateHit>(position, 0xC8C83232, 0.3, 9.0f).release();
}

void SpawnRotateBurstHit(const D3DXVECTOR3& position, bool variant) {
  // All sixteen bursts are made now; the negative start age holds each back, from 0 s for the
  // first to 0.30 s for the last. The index modulo 8 gives the second lap the same points as the
  // first.
  for (int i = 0; i < 16; ++i) {
    const float* at = kBurstSquare[i % 8];
    SpawnCrushDust(position + D3DXVECTOR3(at[0], 0.0f, at[1]), false, 3.0f, 6.0f, variant, 0.3, -0.02 * i);
  }
  for (const char* sound : {"ef060", "ef061", "ef073", "ef810"}) PlayEffectSound(sound, 100);
  // The hit gets no delay, so its rings already turn while the later bursts are still waiting.
  std::make_unique<CRotateHit>(position, variant ? 0xC8C86432 : 0xC86464C8, 0.3, 12.0f).release();
}

}  // namespace efEffect
