/*
 * Launches spider webs, smoke spirals and poison cloud pairs for the dispatch arms. Nothing here
 * runs per frame: a launch creates its particles at once and spreads them over time by delaying
 * them, or by giving a poison cloud a negative elapsed. The spiral's length therefore appears in
 * three places that must agree: the puff delays, the clouds' start and the delay of the end
 * sounds. Particle spawners can return null, which is checked before a particle is touched.
 */
#include "effect/library/status/smoke_spiral.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/status/poison_cloud.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

// Steps along the spiral; each step makes four puffs, so this number sets the cost of a launch.
constexpr int kSpiralPuffs = 200;

// The camera's viewing direction; straight up while no camera is placed.
D3DXVECTOR3 ViewDirection() {
  D3DXVECTOR3 look(0.0f, 1.0f, 0.0f);
  // A zero vector has no direction to normalise, so the fallback is kept for it too.
  if (g_D3DApplication != nullptr && D3DXVec3LengthSq(&g_D3DApplication->lookDir) != 0.0f) {
    D3DXVec3Normalize(&look, &g_D3DApplication->lookDir);
  }
  return look;
}

void PlayDelayedSounds(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

CEffect* SpiderWebArm(const SEffectRequest& request) {
  PlaySpiderWeb(request.position, request.scale);
  return nullptr;
}

CEffect* WebConcentrateArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnBillboard("circle_11", p, 0.4, 2.0f * s, 0x6487CDEB, 5);
  // The same flash again 0.08 s later, making a double blink.
  if (CBillboard* late = SpawnBillboard("circle_11", p, 0.4, 2.0f * s, 0x6487CDEB, 5)) DelayParticle(*late, 0.08);
  SpawnBillboard("s_spiderweb", p, 0.6, 8.0f * s, 0x28FFFFFF, 5);
  new CConcentrate(&p, 0x786464C8, 5, static_cast<double>(0.15f), static_cast<double>(0.005f), 8.0f * s, 0.2f);
  PlaySpiderWeb(p, s);
  return nullptr;
}

constexpr const char* kSpiralEndSounds[] = {"ef807z", "ef063", "ef064", "ef098", "ef103"};

// The delay is the spiral's duration, so these sound as the poison clouds start.
void PlaySpiralEndSounds(double delay) {
  for (const char* name : kSpiralEndSounds) PlayEffectSound(name, 100, delay);
}

CEffect* SmokeSpiralArm(const SEffectRequest& request) {
  // One turn in from four times the scale, in 0.9 s; the end sounds below use the same 0.9.
  PlaySmokeSpiral(request.position, request.scale, 4.0f * request.scale, kFullTurn, 0.9);
  PlayEffectSound("ef077c", 100);
  PlaySpiralEndSounds(0.9);
  return nullptr;
}

CEffect* WideSmokeSpiralArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  constexpr double kSpiralTime = 1.3;
  PlaySmokeSpiral(p, s, 6.0f * s, 2.0f * kFullTurn, kSpiralTime);
  if (CBillboard* flash = SpawnBillboard("circle_04", p, 0.4, 4.0f * s, 0xA0F0F0F0, 6)) DelayParticle(*flash, kSpiralTime);
  // Six pairs of flashes, 0.1 s apart from 1.3 s to 1.8 s, a light one on layer 6 and a purple one
  // on layer 2, covering the start of the poison clouds.
  for (int i = 0; i < 6; ++i) {
    const double delay = kSpiralTime + 0.1 * i;
    if (CBillboard* light = SpawnBillboard("circle_11", p, 0.6, 3.0f * s, 0xA0C8C8C8, 6)) DelayParticle(*light, delay);
    if (CBillboard* dark = SpawnBillboard("circle_11", p, 0.6, 3.0f * s, 0xA0643296, 2)) DelayParticle(*dark, delay);
  }
  PlayEffectSound("ef077c", 100);
  PlaySpiralEndSounds(kSpiralTime);
  return nullptr;
}

CEffect* PoisonRedDarkArm(const SEffectRequest& request) {
  PlayPoisonRedDark(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kSmokeSpiralArms[] = {
    {93, SpiderWebArm}, {396, WebConcentrateArm}, {94, SmokeSpiralArm}, {397, WideSmokeSpiralArm},
    {724, PoisonRedDarkArm},
};

}  // namespace

void PlaySpiderWeb(const D3DXVECTOR3& position, float s) {
  for (int i = 0; i < 5; ++i) {
    // Final size: a draw of 0 gives 1.2 s and a draw of 1 gives 1.8 s, where s is the scale.
    const float z = (DrawAmount() * 0.400000036f + 0.8f) * 1.5f * s;
    const float rot = DrawAmount() * kFullTurn - 3.14159274f;
    CBillboard* web = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, 0x64FFFFFF, rot), 5, 0.69999999999999996),
        "s_spiderweb");
    if (web == nullptr) continue;
    // The web is made with size 0 and opens to z, quickly at first because of the square root.
    SetSizeTrack(*web, EaseSqrt, z, z);
    SetEnvelope(*web, 0.0f, 0.8f);
    web->depthTest = false;
    DelayParticle(*web, 0.07 * i);
    // Webs 0, 2 and 4 sound, at 0, 0.14 and 0.28 s, in step with their own delays. A refused web
    // has already been skipped and makes no sound.
    if (i % 2 == 0) PlayEffectSound("ef044", 100, 0.07 * i);
  }
  PlayEffectSound("ef048", 100);
}

// Sizes and distances scale with z, so a puff of twice the size also travels twice as far. A
// positive startElapsed puts the puff part-way into its life.
CBillboard* SpawnThrownSmokePuff(const D3DXVECTOR3& position, uint32_t colour, float z, float spread, int layer,
                                 double lifetime, double startElapsed) {
  const float b = (DrawAmount() * 0.200000018f + 0.4f) * z;
  const float rot = DrawAmount() * kFullTurn;
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, b, b, colour, rot), layer, lifetime), "smoke_00");
  if (puff == nullptr) return nullptr;
  const float a = DrawBelowOne() * kFullTurn;
  const float m = DrawAmount() * spread;
  const D3DXVECTOR3 v(m * std::cos(a) * z, 0.0f, m * std::sin(a) * z);
  // Negative, so the sideways acceleration built from it works against the throw and pulls the
  // puff back.
  const float g = -1.3f - DrawAmount() * 0.300000072f;
  const float rise = (DrawAmount() * 3.0f + 5.0f) * z;
  const auto L = static_cast<float>(lifetime);
  // Velocity is divided by the life and acceleration by its square, so the path depends on the
  // share of life gone and not on seconds: a puff living 0.6 s moves at v / 0.6 and covers the
  // same ground as one living 1 s.
  puff->positionTrack = {MotionBallistic3, EaseLinear, {v.x / L, z / L, v.z / L},
                         {g * v.x / (L * L), rise / (L * L), g * v.z / (L * L)}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * b, 2.4f * b);
  SetEnvelope(*puff, 0.2f, 0.6f);
  puff->depthTest = false;
  puff->elapsed = startElapsed;
  return puff;
}

// Step i of 200 lies at t = i / 200, on a radius shrunk by 1 - t and delayed by t times the
// duration. With a radius of 4 and 0.9 s, step 100 is 2 from the centre and appears at 0.45 s. The
// last step is at t = 0.995, just short of the centre.
void PlaySmokeSpiral(const D3DXVECTOR3& position, float s, float radius, float turn, double duration) {
  const D3DXMATRIX facing = TurnUpOnto(ViewDirection());
  const float q = s / 3.0f;
  for (int i = 0; i < kSpiralPuffs; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kSpiralPuffs);
    const D3DXVECTOR3 u(std::sin(t * turn) * radius * (1.0f - t), 0.0f, std::cos(t * turn) * radius * (1.0f - t));
    D3DXVECTOR3 w;
    // The spiral is laid out in the horizontal plane, then turned so that its up axis lies along
    // the viewing direction.
    D3DXVec3TransformCoord(&w, &u, &facing);
    const float k = q * velkor::draw_uniform_real({0.8f, 1.2f});
    const double delay = duration * static_cast<double>(t);
    // Mirroring w through the position gives the second arm. Each point gets a black puff on layer
    // 2 and a purple one, 1.2 times as large, on layer 5; the four share one random size.
    const struct {
      D3DXVECTOR3 at;
      uint32_t colour;
      float size;
      int layer;
    } puffs[] = {{position + w, 0xC8000000, k, 2},
                 {position - w, 0xC8000000, k, 2},
                 {position + w, 0x78643296, 1.2f * k, 5},
                 {position - w, 0x78643296, 1.2f * k, 5}};
    for (const auto& p : puffs) {
      if (CBillboard* puff = SpawnThrownSmokePuff(p.at, p.colour, p.size, 5.0f, p.layer, 0.6, 0.0)) {
        DelayParticle(*puff, delay);
      }
    }
  }
  // The clouds are listed on construction, so elapsed is set here before their first update.
  // Starting at minus the duration, their clock reaches 0 as the spiral closes.
  auto* dark = new CBatPoison(position, 0xA0000000, 0x78000000, 2, q, 0.6f);
  dark->elapsed = -duration;
  auto* purple = new CBatPoison(position, 0xA0643296, 0x78643296, 5, q, 0.6f);
  purple->elapsed = -duration;
}

void PlayPoisonRedDark(const D3DXVECTOR3& position, float s) {
  // The same black and coloured pairing that ends the spiral, but red and without a delay.
  new CBatPoison(position, 0xA0000000, 0x78000000, 2, s / 3.0f, 0.6f);
  new CBatPoison(position, 0xA0C83232, 0x78C83232, 5, s / 3.0f, 0.6f);
  PlayDelayedSounds({"ef807z", "ef063", "ef064", "ef098", "ef103", "sb022", "sb023"}, 0.0);
}

bool RegisterSmokeSpiralArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSmokeSpiralArms); }

}  // namespace efEffect
