/*
 * Sets up a burst of ice within one call by spawning many independent effect objects that then run
 * by themselves. At each of nine places stand a growing crystal, optional frost, tinted glows and
 * a sparkle, and the group is postponed by giving objects a negative elapsed time or by passing
 * the delay on. The crystals carry their own shatter callback, while the matching sounds are
 * scheduled up front. The tower calls the field once per level with a growing delay and adds its
 * own frost.
 */
#include "effect/library/ice/ice_crystal_field.h"

#include <cmath>
#include <initializer_list>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/sound_chord.h"
#include "effect/library/thunder/thunder.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kFieldCrystals = 9;
constexpr uint32_t kFrostColour = 0xC8FFFFFF;
constexpr int kFrostLayer = 2;

// Takes an elapsed time that is already negated, unlike DelayGlow, which negates the delay itself.
// Either particle may fail to spawn without affecting the other.
void SpawnFrostPair(const D3DXVECTOR3& position, double life, float reach, double startElapsed) {
  if (CPrimitive* wide = SpawnWindParticle(position, kFrostColour, life, 0.4f * reach, reach, kFrostLayer)) {
    wide->elapsed = startElapsed;
  }
  if (CPrimitive* narrow = SpawnWindParticle(position, kFrostColour, life, 0.2f * reach, 0.7f * reach, kFrostLayer)) {
    narrow->elapsed = startElapsed;
  }
}

void DelayGlow(CBillboard* glow, double delay) {
  if (glow != nullptr) glow->elapsed = -delay;
}

// The lean of a crystal standing at `offset`, turned about the vertical by `turn`.
D3DXVECTOR3 CrystalAxis(const D3DXVECTOR3& offset, float lean, float turn) {
  // The 14 units of height against the scaled offset give the angle: offset 4 with lean 2.5 makes
  // (10, 14, 0), about 36 degrees from upright, while the centre crystal with offset 0 stays
  // upright.
  D3DXVECTOR3 axis = D3DXVECTOR3(0.0f, 14.0f, 0.0f) + offset * lean;
  D3DXVec3Normalize(&axis, &axis);
  if (turn == 0.0f) return axis;
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, turn);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &axis, &rotation);
  return turned;
}

void GrowFieldCrystal(const D3DXVECTOR3& base, const D3DXVECTOR3& offset, const ice_field_t& field, double life,
                      float width, float height) {
  const SEffectModelDesc desc = IceCrystalDesc(base, D3DXVECTOR3(width, 0.0f, width), 2.0f);
  const uint32_t shards = ShardCountOf(17.0f * field.size);
  CEffectModel* crystal = MakeIceCrystal(desc, life, DrawCrystalSlices(), 2, -240,
                                         [shards](CEffectModel& model) { return ShatterIceCrystal(model, shards); });
  if (crystal == nullptr) return;
  // Drawn in its own statement because C++ leaves the order of argument evaluation open; with both
  // draws inside the call, u and v could swap.
  const float u = DrawAmount();
  SetIceWindowDrift(*crystal, u, DrawAmount());
  crystal->axis = CrystalAxis(offset, field.lean, field.turn);
  crystal->upAligned = true;
  crystal->scaleTrack = {MotionLerp3, EaseQuickRise, {width, height, width}, {}};
  crystal->elapsed = -field.delay;
}

}  // namespace

double PlayIceCrystalField(const D3DXVECTOR3& position, const ice_field_t& field) {
  const float b = field.spread;
  const D3DXVECTOR3 offsets[kFieldCrystals] = {{0.0f, 0.0f, 0.0f},
                                               {0.0f, 0.0f, b},
                                               {0.0f, 0.0f, -b},
                                               {b, 0.0f, 0.0f},
                                               {-b, 0.0f, 0.0f},
                                               {b / 2.0f, 0.0f, -b / 2.0f},
                                               {-b / 2.0f, 0.0f, b / 2.0f},
                                               {-b / 2.0f, 0.0f, -b / 2.0f},
                                               {b / 2.0f, 0.0f, b / 2.0f}};
  const float s = field.size;
  const float height = 24.0f * s;
  for (int o = 0; o < kFieldCrystals; ++o) {
    const D3DXVECTOR3 base = position + offsets[o];
    // Later crystals live 0.01 s less, so the ninth breaks at 0.72 s and the centre one last at
    // 0.8 s, the time returned below.
    const double life = 0.8 - 0.01 * o;
    const float width = (DrawAmount() * 0.2f + 0.9f) * 4.0f * s;
    GrowFieldCrystal(base, offsets[o], field, life, width, height);
    if (field.frost > 0.0f) {
      for (int i = 0; i < 2; ++i) {
        const double frostLife = RandomUnit() * 0.2 + 0.7;
        const float reach = (DrawAmount() * 0.4f + 0.8f) * 7.0f * field.frost;
        SpawnFrostPair(base, frostLife, reach, -field.delay);
      }
    }
    DelayGlow(SpawnIceGlow(base, 1.2f * width, 0x406464C8, life), field.delay);
    for (uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
      const float k = DrawBelowOne() * height;
      DelayGlow(SpawnIceGlow(base + D3DXVECTOR3(0.0f, k, 0.0f), 0.8f * width, colour, life), field.delay);
    }
    const double sparkleLife = RandomUnit() * 0.7 + 1.5;
    const float k = DrawBelowOne() * height;
    const float sparkleSize = (DrawAmount() * 4.0f + 4.0f) * s;
    SpawnCrossSparkle(base + D3DXVECTOR3(0.0f, k, 0.0f), kIceSparkleColour, sparkleLife, sparkleSize, 0.78539819f,
                      field.delay);
  }
  PlaySoundChord({"ef376", "ef051"}, field.delay);
  PlaySoundChord({"ef095", "ef376"}, field.delay + 0.8);
  // Measured from field.delay, not from the call, so a caller scheduling something for the break
  // must add its own delay.
  return 0.8;
}

void PlayIceCrystalTower(const D3DXVECTOR3& position, float size, double delay) {
  for (int j = 0; j < 5; ++j) {
    const D3DXVECTOR3 level = position + D3DXVECTOR3(0.0f, 4.0f * j, 0.0f);
    const double levelDelay = delay + 0.1 * j;
    const bool bottom = j == 0;
    // Frost is 0 because the tower spawns its own pairs below. The bottom level is 1.5 times as
    // large as the others and has 2.5 times their lean factor.
    const double shatter = PlayIceCrystalField(
        level, {bottom ? 0.75f * size : 0.5f * size, 0.0f, 0.78539819f, bottom ? 2.5f : 1.0f, 4.0f, levelDelay});
    for (int i = 0; i < 2; ++i) {
      const double frostLife = DrawAmount() * 0.2 + 0.7;
      const float reach = (DrawAmount() * 0.4f + 0.8f) * 11.9f * size;
      // The second pair starts 0.1 s after the first, which is when the next level up begins.
      SpawnFrostPair(level, frostLife, reach, -(levelDelay + 0.1 * i));
    }
    if (bottom) {
      PlaySoundChord({"ef806", "ef803"}, shatter + delay);
    }
  }
}

}  // namespace efEffect
