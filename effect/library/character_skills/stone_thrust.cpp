/*
 * Throws two sets of twelve stones from a point and adds rings, sparks, a hit and sounds in the
 * same call. The first set starts on an upright circle and flies along the facing; the second
 * starts at the point itself and spreads out. Both go through one helper that makes the billboard,
 * sets its path and delays it.
 */
#include "effect/library/character_skills/stone_thrust.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/thrusts/thrust3_strikes.h"
#include "effect/library/thrusts/thrust_hits.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr uint32_t kThrustStoneColour = 0xC8F08C46;

void SpawnThrustStone(const D3DXVECTOR3& from, float halfSize, double lifetime, float rotation, const D3DXVECTOR3& to,
                      double delay) {
  const SBillboardDesc desc = WholeTextureDesc(from, halfSize, halfSize, kThrustStoneColour, rotation);
  CBillboard* stone = RegisterWithTexture(std::make_unique<CBillboard>(desc, 5, lifetime), "stone_01");
  // Registration can give null, and then the stone is simply left out.
  if (stone == nullptr) return;
  stone->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
  SetEnvelope(*stone, 0.1f, 0.7f);
  stone->depthTest = false;
  DelayParticle(*stone, delay);
}

}  // namespace

void SpawnStoneThrust(const D3DXVECTOR3& p, float s, float facing) {
  // Facing is an angle in radians: 0 points along +Z and a quarter turn along +X.
  const D3DXVECTOR3 f(std::sin(facing), 0.0f, std::cos(facing));
  // Up and f are unit vectors at right angles, so this is a quarter turn that stands the ground
  // circle upright across the thrust.
  const D3DXMATRIX turn = TurnUpOnto(f);
  for (int i = 0; i < 12; ++i) {
    const float z = (0.05f - 0.03f * DrawAmount()) * s;
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    const float theta = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 disc(0.6f * s * std::cos(theta), 0.0f, 0.6f * s * std::sin(theta));
    D3DXVECTOR3 o;
    D3DXVec3TransformNormal(&o, &disc, &turn);
    const float rotation = kFullTurn * DrawBelowOne();
    const float k = 1.2f * DrawAmount() + 1.2f;
    const double delay = 0.2 * RandomUnit();
    // The same offset o at both ends keeps the paths parallel; draws of 0 to 1 make them 1.2 to
    // 2.4 times s long.
    SpawnThrustStone(p + o, z, lifetime, rotation, p + o + k * s * f, delay);
  }
  for (int i = 0; i < 12; ++i) {
    const float z = (0.13f * DrawAmount() + 0.07f) * s;
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    const float rotation = kFullTurn * DrawBelowOne();
    const float phi = kFullTurn * DrawBelowOne();
    // Draws of 0 to 1 give a reach of 0.8 to 1.2 times s.
    const float k = 0.4f * DrawAmount() + 0.8f;
    const double delay = 0.2 * RandomUnit();
    SpawnThrustStone(p, z, lifetime, rotation, p + k * s * D3DXVECTOR3(std::sin(phi), std::cos(phi), 0.0f), delay);
  }
  SpawnPrimitive("circle_11", p, 0.4, 2.0f * s, 0x64C86432, &f);
  // The same ring again 0.08 s later, skipped if the spawner gives null.
  if (CPrimitive* late = SpawnPrimitive("circle_11", p, 0.4, 2.0f * s, 0x64C86432, &f)) DelayParticle(*late, 0.08);
  SpawnPrimitive("circle_04", p, 0.4, 4.0f * s, 0x64FFFFFF, &f);
  SpawnRadialSparkBurst(p, 0, s);
  new CHitThrust2(p, f, false, 0.5f * s);
  for (const char* sound : {"ef703", "ef095", "ef704", "ef933", "ef061", "ef806", "ef060", "ef073", "ef803"}) {
    PlayEffectSound(sound, 100);
  }
}

}  // namespace efEffect
