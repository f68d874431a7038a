/*
 * Plays the impacts of heavy blows by layering flashes, converging lines, sparks and streaks on a
 * point and adding sounds. The bigger bursts build on the smaller ones: the grand and inverted
 * forms spawn their own extras and then call the strong energy burst, and the flurry repeats the
 * blue slash burst with growing delays. Nothing here runs over time; pieces are spawned in one
 * call and staggered by a start delay or a negative clock.
 */
#include "effect/library/bursts/energy_bursts.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/crush/crush_dust.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/character_skills/knife_skill.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/rotating/rotate_hits.h"
#include "effect/library/common/sound_chord.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/motion.h"
#include "vlib/random/random_between.h"

namespace efEffect {
namespace {

constexpr int kEnergyLayer = 5;
constexpr int kEnergyInvertedLayer = 6;

// Spawning can give null, and this wrapper keeps that check out of the burst functions.
void SpawnDelayedBillboard(const char* texture, const D3DXVECTOR3& position, double lifetime, float size,
                           uint32_t colour, int layer, double delay) {
  if (CBillboard* billboard = SpawnBillboard(texture, position, lifetime, size, colour, layer)) {
    DelayParticle(*billboard, delay);
  }
}

void StartConcentrate(const D3DXVECTOR3& position, uint32_t colour, float size, double delay) {
  auto* lines = std::make_unique<CConcentrate>(&position, colour, kEnergyLayer, 0.15, 0.005, size, 0.2f).release();
  // The clock starts at minus the delay and has to climb to zero first, so a delay of 0.1 holds
  // the lines for 0.1 s.
  lines->elapsed = -delay;
}

void SpawnEnergySpark(const D3DXVECTOR3& position, float scale) {
  const D3DXVECTOR3 w = RandomUnitVector();
  // The square root pushes the draws outward, so sparks do not crowd the centre. At scale 1 a draw
  // of 0.25 gives r = 0.4, and the spark flies from 0.2 to 0.36 away.
  const float r = 0.8f * scale * std::sqrt(DrawAmount());
  const float q = 0.15f + 1.05f * DrawAmount();
  const SBillboardDesc desc = WholeTextureDesc(position + w * (0.5f * r), 0.5f * q, 0.5f * q, 0xC8C85032, 0.0f);
  CBillboard* spark = RegisterWithTexture(std::make_unique<CBillboard>(desc, kEnergyLayer, 0.4), "ball_02");
  if (spark == nullptr) return;
  const D3DXVECTOR3 end = position + w * (0.9f * r);
  spark->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  // The spark doubles in size, from half of q to q. q leaves out the scale, so a larger burst
  // spreads its sparks wider without enlarging them.
  SetSizeTrack(*spark, EaseSqrt, q, q);
  SetEnvelope(*spark, 0.1f, 0.7f);
  DelayParticle(*spark, velkor::RandomBetween(0.0, 0.2));
  spark->depthTest = false;
}

// The streak starts as a short bar, a twentieth of the reach thick and with no length, then
// stretches to the full reach while its thickness shrinks to nothing. `upright` decides which of
// width and height is the length, so the start size and the track below must agree on it.
void SpawnLightStreak(const D3DXVECTOR3& position, float reach, uint32_t colour, bool upright, double delay) {
  const float thin = reach / 20.0f;
  const SBillboardDesc desc = upright ? WholeTextureDesc(position, thin, 0.0f, colour, -0.1f)
                                      : WholeTextureDesc(position, 0.0f, thin, colour, -0.1f);
  CBillboard* streak = RegisterWithTexture(std::make_unique<CBillboard>(desc, kEnergyLayer, 0.2), "ball_03");
  if (streak == nullptr) return;
  SetEnvelope(*streak, 0.1f, 0.7f);
  streak->depthTest = false;
  DelayParticle(*streak, delay);
  if (upright) {
    SetSizeTrack(*streak, EaseLinear, 0.0f, reach);
  } else {
    SetSizeTrack(*streak, EaseLinear, reach, 0.0f);
  }
}

// k scales both the spark's length and its travel, so long sparks also tend to fly farther. With
// scale 1 and draws of 0.5, k is 1.8, the length g is 1.8 and the distance h is 2.7.
void SpawnBlueSlashSpark(const D3DXVECTOR3& position, float scale, double delay) {
  const float k = (1.5f + 0.6f * DrawAmount()) * scale;
  const float theta = DrawAmount() * kFullTurn;
  const float g = (0.8f + 0.4f * DrawAmount()) * k;
  const SBillboardDesc desc = WholeTextureDesc(position, 0.147f * g, 0.0f, 0xF03232C8, theta);
  CPrimitive* spark = RegisterWithTexture(
      std::make_unique<CPrimitive>(desc, kEnergyLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.28), "hit2");
  if (spark == nullptr) return;
  // While it grows to length g the spark narrows to a third of its first width, from 0.147 g to
  // 0.049 g.
  SetSizeTrack(*spark, EaseLinear, 0.049f * g, g);
  const float h = (1.2f + 0.6f * DrawAmount()) * k;
  // The axis has unit length, so h is the true distance. At theta 0 it points up and the spark
  // flies down, since the end point lies against the axis.
  const D3DXVECTOR3 axis(std::sin(theta), std::cos(theta), 0.0f);
  const D3DXVECTOR3 end = position - axis * h;
  spark->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetEnvelope(*spark, 0.0f, 0.7f);
  spark->depthTest = false;
  spark->axis = axis;
  spark->alignToAxis = true;
  spark->faceCameraAroundAxis = true;
  // The jitter is added to the burst's delay, so sparks of one burst leave slightly apart.
  DelayParticle(*spark, delay + 0.04 * RandomUnit());
}

// The opening of the grand bursts: two wide flashes and the white
// concentration.
void SpawnGrandOpening(const D3DXVECTOR3& position, float scale) {
  for (double delay : {0.0, 0.08}) {
    SpawnDelayedBillboard("circle_04", position, 0.4, 3.8f * scale, 0x50FF6446, kEnergyLayer, delay);
  }
}

}  // namespace

void PlayEnergyBurst(const D3DXVECTOR3& position, bool strong, float scale, bool upright) {
  // A multiplier for counts: a strong burst has 6 rings, 64 sparks and 6 streaks against 3, 32 and
  // 3.
  const int m = strong ? 2 : 1;
  for (double delay : {0.0, 0.08}) {
    SpawnDelayedBillboard("circle_04", position, 0.4, 5.2f * scale, 0x50FFFFFF, kEnergyLayer, delay);
  }
  StartConcentrate(position, 0x78C85032, 7.0f * scale, 0.0);
  SpawnGlowBurst(position, 0xC8C86432, scale, 0.0);
  // Doubled rings lie exactly on top of each other, so the strong form uses a lower alpha to limit
  // the brightness. The streak colour below does the same.
  const uint32_t ringColour = strong ? 0x4BC86496 : 0x64C86496;
  for (int i = 0; i < 3; ++i) {
    for (int n = 0; n < m; ++n) {
      SpawnDelayedBillboard("circle_30", position, 0.3, 1.6f * scale, ringColour, kEnergyLayer, 0.05 * i);
    }
  }
  for (int n = 0; n < 32 * m; ++n) SpawnEnergySpark(position, scale);
  // The reach grows by a third for a strong burst and is not doubled.
  const float reach = strong ? 10.0f * scale : 7.5f * scale;
  const uint32_t streakColour = strong ? 0x5AC85032 : 0x78C85032;
  for (int i = 0; i < 3; ++i) {
    // Streaks start at 0.04, 0.08 and 0.12 s, after the first flash.
    for (int n = 0; n < m; ++n) SpawnLightStreak(position, reach, streakColour, upright, 0.04 * (i + 1));
  }
  PlaySoundChord({"ef909", "ef933", "ef044", "ef703", "sb022"});
}

void PlayGrandEnergyBurst(const D3DXVECTOR3& position, float scale, bool upright) {
  SpawnGrandOpening(position, scale);
  // The white lines are started here because SpawnGrandOpening makes the two flashes and nothing
  // else; the inverted burst does likewise.
  StartConcentrate(position, 0x78FFFFFF, 9.0f * scale, 0.0);
  SpawnHitSparksAround(position, 0xF0502814, 1.5f * scale, 16, 0.7f, 0.8, 0.0);
  SpawnHitSparksAround(position, 0xF0502814, 2.1f * scale, 16, 0.7f, 0.8, 0.0);
  PlayEnergyBurst(position, true, scale, upright);
}

void PlayInvertedEnergyBurst(const D3DXVECTOR3& position, float scale) {
  SpawnGrandOpening(position, scale);
  for (int i = 0; i < 4; ++i) {
    // These rings start at 0, 0.05, 0.1 and 0.15 s on the separate inverted layer.
    SpawnDelayedBillboard("circle_02", position, 0.4, 3.0f * scale, 0x80808080, kEnergyInvertedLayer, 0.05 * i);
  }
  StartConcentrate(position, 0x78FFFFFF, 9.0f * scale, 0.0);
  for (int i = 0; i < 8; ++i) {
    // Both radii share a delay, so they appear as pairs; the last pair starts at 0.175 s.
    SpawnHitSparksAround(position, 0xF0501414, 1.5f * scale, 16, 0.7f, 0.8, 0.025 * i);
    SpawnHitSparksAround(position, 0xF0501414, 2.1f * scale, 16, 0.7f, 0.8, 0.025 * i);
  }
  PlayEnergyBurst(position, true, scale, true);
}

void SpawnBlueSlashBurst(const D3DXVECTOR3& position, float scale, double delay) {
  for (int i = 0; i < 2; ++i) {
    // A blue ring and a wider white one start together, and the pair repeats 0.08 s later.
    SpawnDelayedBillboard("circle_04", position, 0.4, 3.8f * scale, 0x5087CDEB, kEnergyLayer, delay + 0.08 * i);
    SpawnDelayedBillboard("circle_04", position, 0.4, 5.2f * scale, 0x50FFFFFF, kEnergyLayer, delay + 0.08 * i);
  }
  StartConcentrate(position, 0x783232C8, 7.0f * scale, delay);
  StartConcentrate(position, 0x78FFFFFF, 9.0f * scale, delay);
  for (int i = 0; i < 16; ++i) SpawnBlueSlashSpark(position, scale, delay);
}

void PlayBlueSlashFlurry(const D3DXVECTOR3& position, bool hard, float scale) {
  // The eight bursts are created at once with delays from 0 to 0.7 s, so one call makes 32 rings,
  // 16 sets of lines and up to 128 sparks. The sounds play once, at the start.
  for (int i = 0; i < 8; ++i) SpawnBlueSlashBurst(position, scale, 0.1 * i);
  PlayEffectSound("ef026", 95);
  if (hard) PlayEffectSound("ef300", 100);
}

void PlayCrushStrike(const D3DXVECTOR3& position, float scale) {
  // 1.5707964 is a quarter turn.
  SpawnKnifeStrike(position, 0xDCC85032, 0.6f * scale, 1.5707964f);
  for (int r = -1; r <= 1; ++r) {
    for (int c = -1; c <= 1; ++c) {
      // The grid lies in the ground plane, x by column and z by row, with half the scale between
      // cells.
      const D3DXVECTOR3 cell = position + D3DXVECTOR3(0.5f * scale * c, 0.0f, 0.5f * scale * r);
      // Rows start one after another: clocks of -0.18, -0.2 and -0.22 for r = -1, 0 and 1.
      SpawnCrushDust(cell, false, 0.4f * scale, 0.8f * scale, false, 0.3, -(0.2 + 0.02 * r));
    }
  }
  // release() hands back the live object, so its clock can be set in the same expression and the
  // hit lands with the dust.
  std::make_unique<CRotateHit>(position, 0xF0C83232, 0.3, 1.2f * scale).release()->elapsed = -0.2;
  // The sounds get the same 0.2, so they go with the ground break and not with the slash.
  PlaySoundChord({"ef060", "ef061", "ef073", "ef810"}, 0.2);
}

}  // namespace efEffect
