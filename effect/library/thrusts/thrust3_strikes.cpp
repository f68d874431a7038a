/*
 * Turns effect requests and direct calls into CHitThrust3 thrusts with their rings, sparks and
 * sounds. An arm reads the facing or a full direction from the request and passes it down to a
 * launcher, or spawns the pieces itself. The launchers create the thrust at half the given scale,
 * and the registered effect then runs by itself. The arms return null even when they have spawned
 * something, so the dispatcher gets no handle to it.
 */
#include "effect/library/thrusts/thrust3_strikes.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/thrusts/hit_thrust3.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/thunder/thunder.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

// Angle 0 gives +z and pi/2 gives +x. The result has unit length and lies level, which matters
// because CHitThrust3 multiplies its offsets by the direction without normalising it.
D3DXVECTOR3 ThrustFacingDirection(float angle) { return D3DXVECTOR3(std::sin(angle), 0.0f, std::cos(angle)); }

// Two rings 0.08 s apart and a wider one, standing across the thrust.
void SpawnThrustFacingRings(const D3DXVECTOR3& position, float scale, const D3DXVECTOR3& facing, uint32_t ringColour,
                      uint32_t wideColour) {
  SpawnPrimitive("circle_11", position, 0.4, 2.0f * scale, ringColour, &facing);
  if (CPrimitive* late = SpawnPrimitive("circle_11", position, 0.4, 2.0f * scale, ringColour, &facing)) {
    DelayParticle(*late, 0.08);
  }
  SpawnPrimitive("circle_04", position, 0.4, 4.0f * scale, wideColour, &facing);
}

}  // namespace

// With a delay of 0.3 elapsed starts at -0.3 and needs that long to reach 0, where the thrust
// begins. The sounds get the same delay so that they stay in step with it.
void SpawnHitThrust3(const D3DXVECTOR3& position, float scale, const D3DXVECTOR3& direction, double delay) {
  auto* thrust = new CHitThrust3(position, direction, false, 0.5f * scale);
  thrust->elapsed = -delay;
  PlayEffectSound("ef704", 100, delay);
  PlayEffectSound("ef044", 100, delay);
}

void SpawnHitThrust3Facing(const D3DXVECTOR3& position, float scale, float angle) {
  SpawnHitThrust3(position, scale, ThrustFacingDirection(angle), 0.0);
}

// Uses the cool colour set, and spark colour 0, which SpawnRadialSparkBurst turns into white.
void SpawnThrust3Strike(const D3DXVECTOR3& position, float scale, const D3DXVECTOR3& direction) {
  SpawnThrustFacingRings(position, scale, direction, 0x646464C8, 0x64FFFFFF);
  SpawnRadialSparkBurst(position, 0, scale);
  new CHitThrust3(position, direction, true, 0.5f * scale);
  for (const char* name : {"ef704", "ef933", "ef061", "ef806"}) PlayEffectSound(name, 100);
}

void SpawnThrust3StrikeFacing(const D3DXVECTOR3& position, float scale, float angle) {
  SpawnThrust3Strike(position, scale, ThrustFacingDirection(angle));
}

// The volt takes its input as a request, so one is filled by hand: the angle goes in direction.x,
// the slot the arms below read as the facing, and param1 carries a float. A scale of 2 gives a
// volt scale of 0.6 and a param1 of 4.
void SpawnVoltThrust(const D3DXVECTOR3& position, float scale, float angle) {
  SEffectRequest volt;
  volt.position = position;
  volt.direction.x = angle;
  volt.scale = 0.3f * scale;
  volt.param1 = SEffectParam::FromFloat(2.0f * scale);
  LaunchLightningVolt(volt, true);
  SpawnThrust3Strike(position, scale, ThrustFacingDirection(angle));
}

void SpawnRadialSparkBurst(const D3DXVECTOR3& position, uint32_t colour, float scale) {
  const float reach = 0.35f * scale;
  // The test looks at the whole word, so 0 means white while 0xFF000000 is not 0 and gives black
  // sparks.
  const uint32_t rgb = colour == 0 ? 0xFFFFFFu : colour & 0xFFFFFFu;
  for (int i = 0; i < 24; ++i) {
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    // With scale 1 the height falls between 0.84 and 1.365. The width is 0.2 to 2 percent of that
    // height, which is what makes the sparks thin.
    const float h = 1.5f * reach * velkor::draw_uniform_real({1.6f, 2.6f});
    const float w = h * velkor::draw_uniform_real({0.002f, 0.02f});
    const float rotation = velkor::draw_uniform_real({0.0f, kFullTurn});
    // Gives 160 to 239, which fits the byte it is shifted into.
    const uint32_t alpha = 160u + velkor::random_u32() % 80u;
    const float pivot = velkor::draw_uniform_real({2.7f, 3.2f});
    CBillboard* spark = SpawnRadialSpark(position, alpha << 24 | rgb, w, h, rotation, pivot, lifetime);
    // Staggers the starts over 0.2 s so the sparks do not all leave at once; a spark that could
    // not be made is passed over.
    if (spark != nullptr) DelayParticle(*spark, 0.2 * RandomUnit());
  }
}

namespace {

// Here direction.x is an angle in radians and the other two components are ignored. The arms that
// use ThrustRequestDirection read the same field as a vector.
float ThrustFacing(const SEffectRequest& request) { return request.direction.x; }

// The three words from the facing on as a direction; none when it is zero or not finite.
bool ThrustRequestDirection(const SEffectRequest& request, D3DXVECTOR3* direction) {
  const D3DXVECTOR3& d = request.direction;
  // NaN compares unequal to 0, so the zero test below would let it through. The output is written
  // only when both tests pass.
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return false;
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return false;
  *direction = d;
  return true;
}

// Comes to the same call as HitThrustFacingArm, which gets there through SpawnHitThrust3Facing.
CEffect* HitThrustArm(const SEffectRequest& request) {
  SpawnHitThrust3(request.position, request.scale, ThrustFacingDirection(ThrustFacing(request)), 0.0);
  return nullptr;
}

// Ten thrusts share one facing but start around the point, half the scale away, at delays of 0,
// 0.1 and so on up to 0.9 s. Each brings its own delayed sounds.
CEffect* ThrustVolleyArm(const SEffectRequest& request) {
  const D3DXVECTOR3 facing = ThrustFacingDirection(ThrustFacing(request));
  for (int i = 0; i < 10; ++i) {
    const float yaw = velkor::draw_uniform_real({0.0f, kFullTurn});
    const float pitch = velkor::draw_uniform_real({0.0f, kFullTurn});
    const D3DXVECTOR3 at = request.position + 0.5f * request.scale * DirectionFromAngles(yaw, pitch);
    SpawnHitThrust3(at, request.scale, facing, 0.1 * i);
  }
  return nullptr;
}

CEffect* HitThrustFacingArm(const SEffectRequest& request) {
  SpawnHitThrust3Facing(request.position, request.scale, ThrustFacing(request));
  return nullptr;
}

CEffect* StrikeFacingArm(const SEffectRequest& request) {
  SpawnThrust3StrikeFacing(request.position, request.scale, ThrustFacing(request));
  return nullptr;
}

CEffect* VoltThrustArm(const SEffectRequest& request) {
  SpawnVoltThrust(request.position, request.scale, ThrustFacing(request));
  return nullptr;
}

// The warm counterpart of SpawnThrust3Strike, with a second spark burst: white at double scale and
// red at normal scale, 48 sparks in all.
CEffect* WarmStrikeArm(const SEffectRequest& request) {
  const D3DXVECTOR3 facing = ThrustFacingDirection(ThrustFacing(request));
  const float s = request.scale;
  SpawnThrustFacingRings(request.position, s, facing, 0x64FF6446, 0x64C86432);
  SpawnRadialSparkBurst(request.position, 0, 2.0f * s);
  SpawnRadialSparkBurst(request.position, 0xC83232, s);
  new CHitThrust3(request.position, facing, false, 0.5f * s);
  for (const char* name : {"ef704", "ef933", "ef061", "sb006"}) PlayEffectSound(name, 100);
  return nullptr;
}

CEffect* CoolThrustArm(const SEffectRequest& request) {
  D3DXVECTOR3 direction;
  // A request without a usable direction spawns nothing and stays silent.
  if (!ThrustRequestDirection(request, &direction)) return nullptr;
  new CHitThrust3(request.position, direction, true, 0.5f * request.scale);
  PlayEffectSound("ef704", 100);
  PlayEffectSound("ef044", 100);
  return nullptr;
}

CEffect* StrikeArm(const SEffectRequest& request) {
  D3DXVECTOR3 direction;
  if (ThrustRequestDirection(request, &direction)) SpawnThrust3Strike(request.position, request.scale, direction);
  return nullptr;
}

// Several ids share an arm. 231 to 233 and 259 to 261 are parallel runs of facing thrust, strike
// and volt thrust.
constexpr library_arm_t kHitThrust3Arms[] = {
    {90, HitThrustArm},        {249, ThrustVolleyArm},    {189, HitThrustFacingArm}, {231, HitThrustFacingArm},
    {259, HitThrustFacingArm}, {191, StrikeFacingArm},    {232, StrikeFacingArm},    {260, StrikeFacingArm},
    {233, VoltThrustArm},      {261, VoltThrustArm},      {385, WarmStrikeArm},      {663, CoolThrustArm},
    {664, StrikeArm},
};

}  // namespace

bool RegisterHitThrust3Arms(CEffectArmTable& arms) { return RegisterArmList(arms, kHitThrust3Arms); }

}  // namespace efEffect
