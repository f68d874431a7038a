/*
 * Fires a set of short effects in one call and keeps no handle on them. The glows, rings and waves
 * gather round the raised point q, while the light cylinders and wind streaks start from the base
 * position. Staggering is settled up front, through DelayParticle or a negative elapsed, so no
 * later call is needed to start the delayed pieces.
 */
#include "effect/library/talismans/blade_burst.h"

#include <cstdint>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kBurstLayer = 5;
constexpr float kBurstPi = 3.1415927f;

// A light cylinder rising from `position` to `height`, turning at `spin` rad/s; skipped when
// its mesh cannot be built.
void SpawnLightCylinder(const D3DXVECTOR3& position, float height, float size, float spin) {
  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.0f, 0.15f * size, 0.0f);
  desc.colourA = 0xFFC83232;
  desc.colourB = 0x32C83232;
  desc.window[1] = 0.01f;
  desc.window[2] = 6.0f;
  auto cylinder = std::make_unique<CEffectModel>(desc, kBurstLayer, 0.6);
  // Until release() below, the unique_ptr owns the cylinder, so this return destroys it; after
  // release() it outlives the function.
  if (!cylinder->model.CreateCylinder(32, 1.2f, 0.65f)) return;
  LoadEffectTexture(&cylinder->texture, "effect01");
  // Starts from no width and a height of 0.15 * size, and grows linearly to full width and height.
  cylinder->scaleTrack = {MotionLerp3, EaseLinear, {1.2f * size, height, 1.2f * size}, {}};
  cylinder->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.35f}};
  cylinder->angleTrack = {MotionRate1, EaseLinear, {spin}, {}};
  cylinder.release();
}

}  // namespace

void PlayBladeBurst(const D3DXVECTOR3& position, float height, float size) {
  const float s = size;
  const D3DXVECTOR3 q = position + D3DXVECTOR3(0.0f, height, 0.0f);
  for (const uint32_t colour : {0x78FFFFFFu, 0x78C86432u}) {
    new CConcentrate(&q, colour, kBurstLayer, 0.15, 0.005, 6.0f * s, 0.2f);
  }
  for (int i = 0; i < 3; ++i) {
    if (CPrimitive* ring = SpawnPrimitive("circle_11", q, 0.4, 3.75f * s, 0x64C86432, nullptr)) {
      // The rings start at 0, 0.08 and 0.16 s; one that could not be made is skipped without
      // shifting the others.
      DelayParticle(*ring, 0.08 * i);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (CPrimitive* ring = SpawnPrimitive("circle_04", q, 0.4, 7.5f * s, 0x64FFFFFF, nullptr)) {
      DelayParticle(*ring, 0.08 * i);
    }
  }
  for (int i = 0; i < 3; ++i) {
    CEffectModel* wave =
        SpawnCylinderWave(q + D3DXVECTOR3(0.0f, 0.1f, 0.0f), 0x64DC4B4B, 8.0f * s / 3.0f, 0x64964B64, 0.3f, 0.5);
    // A clock set below zero holds the wave back, here by 0, 0.05 and 0.1 s.
    if (wave != nullptr) wave->elapsed = -0.05 * i;
  }
  SpawnLightCylinder(position, height, s, 0.3f * kBurstPi);
  SpawnLightCylinder(position, height, s, -0.3f * kBurstPi);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < 10; ++i) {
    // Alpha lands in 100 to 149, so it fits the top byte when shifted by 24 below.
    const uint32_t alpha = 100 + velkor::random_u32() % 50;
    const double lifetime = 0.35 + 0.15 * RandomUnit();
    const float end = (0.8f + 0.9f * DrawAmount()) * s;
    const float rotation = DrawAmount() * kFullTurn;
    const uint32_t colour = (alpha << 24) | 0xFFFFFF;
    if (CPrimitive* streak = SpawnWindStreak(position, 1.0f, end, rotation, colour, &up, lifetime)) {
      DelayParticle(*streak, 0.025 * i);
    }
  }
  for (const char* name : {"ef044", "ef061", "ef703", "ef908", "ef933"}) PlayEffectSound(name, 100);
}

}  // namespace efEffect
