/*
 * Stages large fire and smoke scenes out of many independent particles and effects. Each arm takes
 * values from a request and calls a Play function, which creates everything at once and sets the
 * order of appearance through negative clocks. The pieces are released or registered as they are
 * made and nothing is kept here, so the arms return null. A scene therefore cannot be stopped or
 * moved through this code after it has started.
 */
#include "effect/library/fire/fire_pillar.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/fire/fire.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/model/effect_model.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kFirePillarLayer = 5;
constexpr int kCloudLayer = 2;
constexpr float kFirePillarPi = 3.14159274f;

void SpawnClosingRing(const D3DXVECTOR3& position, float s, int j) {
  SEffectModelDesc desc;
  desc.position = position;
  // The y scale is 0, so the tube lies flat as a ring; the scale track below takes x and z to 0 as
  // well, which closes it.
  desc.scale = D3DXVECTOR3(3.0f * s, 0.0f, 3.0f * s);
  desc.colourA = 0x50C85032;
  desc.colourB = 0x78C83232;
  desc.window[2] = 8.0f;
  desc.window[3] = 1.0f;
  CEffectModel* ring = std::make_unique<CEffectModel>(desc, kFirePillarLayer, 0.7).release();
  // A tube that cannot be built stays listed, empty, for its lifetime.
  if (!ring->model.CreateCylinder(32, 0.5f, 1.0f)) return;
  LoadEffectTexture(&ring->texture, "effect06");
  ring->scaleTrack = {MotionLerp3, EaseLinear, {0.0f, 0.0f, 0.0f}, {}};
  // These are colourA and colourB again as red, green, blue and alpha fractions: 0x50C85032 is
  // alpha 80 and 200, 80, 50. Change both forms together.
  ring->model.SetColorGradient({200.0f / 255.0f, 80.0f / 255.0f, 50.0f / 255.0f, 80.0f / 255.0f},
                               {200.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 120.0f / 255.0f}, EaseLinear);
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.4f}, {0.9f}};
  // Ring j waits 0.1 * j seconds, so the fifth starts at 0.4 s.
  ring->elapsed = -0.1 * j;
}

void SpawnSpiralPuff(const D3DXVECTOR3& position, float s, float phase, int j) {
  const float k = (DrawAmount() * 0.15f + 0.3f) * s;
  const float rotation = DrawAmount() * kFullTurn;
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, k, k, 0x64C85032, rotation), kFirePillarLayer, 0.8),
      "smoke_00");
  if (puff == nullptr) return;
  // The parameters are phase, radius and height, in the order MotionSpiralRise3 reads them. The
  // position is the spiral's axis, not the puff's first place.
  puff->positionTrack = {MotionSpiralRise3, EaseLinear, {phase, 0.9f * s, 5.0f * s}, {}};
  SetSizeTrack(*puff, EaseSqrt, 1.5f * k, 1.5f * k);
  SetEnvelope(*puff, 0.15f, 0.7f);
  // The first puff of a strand starts at 0.3 s and the twentieth at 0.68 s, which draws the strand
  // out into a climbing tail.
  puff->elapsed = -(0.3 + 0.02 * j);
}

void SpawnCloudPuff(const D3DXVECTOR3& position, const D3DXMATRIX& facing, float r, float g, uint32_t grey, int j) {
  const float a = DrawBelowOne() * kFullTurn;
  const float d = DrawAmount() * r;
  // A point on a disc in the x-z plane, lifted 10 along y. After the turn that lift points against
  // the look direction, so the cloud stands in front of the position.
  const D3DXVECTOR3 flat(d * std::cos(a), 10.0f, d * std::sin(a));
  D3DXVECTOR3 q;
  D3DXVec3TransformCoord(&q, &flat, &facing);
  // Alpha is 140 to 199. It is shifted into the top byte of the colour, so grey must leave that
  // byte empty.
  const uint32_t alpha = velkor::random_u32() % 60u + 140u;
  const float k = (DrawAmount() * 0.2f + 0.4f) * 5.0f * g;
  const float w = DrawAmount() * kFullTurn;
  const double lifetime = (RandomUnit() * 0.4 + 0.8) / 0.7;
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position + q, k, k, (alpha << 24) | grey, w), kCloudLayer,
                                   lifetime),
      "smoke_00");
  if (puff == nullptr) return;
  const float b = DrawAmount() * kFullTurn;
  const float m = DrawAmount() * 0.5f + 0.75f;
  const float lift = DrawAmount() * 15.0f;
  puff->positionTrack = {MotionBallistic3, EaseLinear, {5.0f * m * std::cos(b), 0.0f, 5.0f * m * std::sin(b)},
                         {0.0f, lift, 0.0f}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * k, 2.4f * k);
  // Up to an eighth of a turn either way from the starting rotation w.
  const float turn = DrawAmount() * kFirePillarPi / 2.0f - kFirePillarPi / 4.0f;
  puff->rotationTrack = {MotionLerp1, EaseLinear, {w + turn}, {}};
  SetEnvelope(*puff, 0.2f, 0.7f);
  // Nothing shows until the delay is over and the alpha track takes over.
  puff->color &= 0x00FFFFFFu;
  puff->depthTest = false;
  // Later puffs also lie further out and are larger, so the cloud spreads from its middle. The
  // last index, 199, waits 1.495 s.
  puff->elapsed = -(0.5 + 0.005 * j);
}

void StartFireDrops(const D3DXVECTOR3& position, uint32_t flameColour, uint32_t dropColour, float flameSize,
                    double delay) {
  auto* drops = std::make_unique<CMolotov>(position, flameSize, flameSize, 0.5f, 10.0f, 15, flameColour, dropColour,
                                           false, 0.03, 1.5)
                    .release();
  drops->elapsed = -delay;
}

CEffect* FirePillarBurstArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = ScaleForZero(request.id, request.scale);
  SpawnBillboard("circle_11", p, 0.4, 3.0f * s, 0x64C86432, kFirePillarLayer);
  if (CBillboard* late = SpawnBillboard("circle_11", p, 0.4, 3.0f * s, 0x64C86432, kFirePillarLayer)) {
    // Same circle again 0.08 s later, as a second pulse.
    DelayParticle(*late, 0.08);
  }
  SpawnBillboard("circle_04", p, 0.4, 6.0f * s, 0x64FFFFFF, kFirePillarLayer);
  std::make_unique<CYayoiSkill7>(p, 1.5f * s, false, 0.0).release();
  PlayFirePillar(p, s);
  return nullptr;
}

CEffect* FirePillarArm(const SEffectRequest& request) {
  PlayFirePillar(request.position, request.scale);
  return nullptr;
}

CEffect* FireRainArm(const SEffectRequest& request) {
  PlayFireRain(request.position);
  return nullptr;
}

CEffect* SmokeCloudArm(const SEffectRequest& request) {
  PlaySmokeCloud(request.position);
  return nullptr;
}

// Ids and handlers are paired only here; a new effect needs an entry in this table to be
// registered.
constexpr library_arm_t kFirePillarArms[] = {
    {4, SmokeCloudArm}, {601, FirePillarBurstArm}, {727, FirePillarArm}, {728, FireRainArm},
};

}  // namespace

bool MotionSpiralRise3(float* out, const float* start, double elapsed, double duration, EaseFunc ease,
                       const float* p, const float*) {
  // No clamping happens here, and duration must not be zero. At u 0.5, q is 0.25: the turn is 135
  // degrees past the phase and the climb a quarter of the height. Squaring makes both start slowly
  // and quicken.
  const auto u = static_cast<float>(ease(elapsed / duration));
  const float q = u * u;
  const float g = 3.0f * kFirePillarPi * q + p[0];
  out[0] = start[0] + p[1] * std::sin(g);
  out[1] = start[1] + p[2] * q;
  out[2] = start[2] + p[1] * std::cos(g);
  return true;
}

void PlayFirePillar(const D3DXVECTOR3& position, float size) {
  for (int j = 0; j < 5; ++j) SpawnClosingRing(position, size, j);
  for (int i = 0; i < 3; ++i) {
    // Three strands, a third of a turn apart, with 20 puffs each.
    const float phase = 2.0f * kFirePillarPi * static_cast<float>(i) / 3.0f;
    for (int j = 0; j < 20; ++j) SpawnSpiralPuff(position, size, phase, j);
  }
  PlayEffectSound("ef048", 100);
  PlayEffectSound("ef075", 100);
  for (const char* name : {"ef063", "ef064", "ef704"}) PlayEffectSound(name, 100, 0.6);
  // Drops, storm and the second group of sounds share the 0.6 s delay and have to be changed
  // together. At size 8 the flame size is 3.5 and the storm gets 1.6, the very values the fire
  // rain uses.
  StartFireDrops(position, 0xA0C85032, 0xC8F0321F, 3.5f * size / 8.0f, 0.6);
  auto* storm = std::make_unique<CFireStorm>(position, false, size / 5.0f).release();
  storm->elapsed = -0.6;
}

void PlayFireRain(const D3DXVECTOR3& position) {
  for (const char* name : {"ef063", "ef064", "ef704"}) PlayEffectSound(name, 100);
  StartFireDrops(position, 0x786464C8, 0xF03232C8, 3.5f, 0.0);
  std::make_unique<CFireStorm>(position, true, 1.6f).release();
}

void PlaySmokeCloud(const D3DXVECTOR3& position) {
  std::make_unique<CSmokeBall>(position, 1.0).release();
  // Without an application the look is straight down, which leaves the disc level.
  D3DXVECTOR3 look(0.0f, -1.0f, 0.0f);
  if (g_D3DApplication != nullptr) look = g_D3DApplication->lookDir;
  const D3DXMATRIX facing = TurnUpOnto(-look);
  for (int j = 0; j < 200; ++j) {
    const float t = static_cast<float>(j) / 200.0f;
    // The square root makes the disc's area grow evenly with j: at j 50 the radius is 15, half of
    // the full radius for a quarter of the puffs. Three puffs per index make 600.
    const float r = 30.0f * std::sqrt(t);
    const float g = 1.0f + t;
    const uint32_t grey = j % 2 == 0 ? 0xB4B4B4u : 0xF0F0F0u;
    for (int n = 0; n < 3; ++n) SpawnCloudPuff(position, facing, r, g, grey, j);
  }
}

bool RegisterFirePillarArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFirePillarArms); }

}  // namespace efEffect
