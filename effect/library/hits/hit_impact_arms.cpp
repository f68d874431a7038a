/*
 * Turns effect requests, told apart by numeric id, into calls of the hit spawners. An arm takes
 * the request's position and scale and, where the hit is directional, `param1` as the angle in
 * degrees and the sign of `direction.x` as the facing. Variants that differ only in settings share
 * a template, instantiated per constant row or per fire function, so that each is still a plain
 * function the table can hold. Apart from the machine gun's, the arms return null and hand no
 * effect back to the caller. The table at the end pairs ids with arms and goes whole to
 * RegisterArmList.
 */
#include "effect/library/hits/hit_impact_arms.h"

#include <cmath>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/hits/hit_impact.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/hits/machine_gun.h"
#include "effect/library/hits/skill_hit_flash.h"
#include "effect/library/hits/skill_hit_fountain.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

// The generic impacts: whether they take the request's angle, then their settings.
struct impact_row_t {
  // When false, `param1` and the direction are not read and the impact has no streaks.
  bool directional;
  bool heavy;
  float spread;
  float crackleShare;  // of the scale; 0: none
  bool rings;
  int colourSet;
};

constexpr impact_row_t kLightImpact = {true, false, 1.0f, 0.0f, false, 4};
constexpr impact_row_t kHeavyImpact = {true, true, 1.4f, 1.5f, false, 4};
constexpr impact_row_t kRingImpact = {true, true, 3.0f, 2.0f, true, 4};
constexpr impact_row_t kUndirectedCrackleImpact = {false, true, 3.0f, 2.0f, true, 4};
constexpr impact_row_t kUndirectedImpact = {false, true, 3.0f, 0.0f, true, 4};
constexpr impact_row_t kUndirectedGreenImpact = {false, true, 3.0f, 0.0f, true, 3};

// The row is a reference parameter, so it must be a constant with static storage. For example,
// kHeavyImpact at scale 2 passes a crackle of 1.5 * 2 = 3, of which the callee only tests that it
// is above 0.
template <const impact_row_t& Row>
CEffect* HitImpactArm(const SEffectRequest& request) {
  const float angle = Row.directional ? request.param1.AsFloat() : kNoHitAngle;
  const float facing = Row.directional ? request.direction.x : kNoHitAngle;
  SpawnHitImpact(request.position, Row.heavy, request.scale, angle, facing, Row.spread,
                 Row.crackleShare * request.scale, Row.rings, Row.colourSet, 0.0);
  return nullptr;
}

CEffect* HitImpactBurstArm(const SEffectRequest& request) {
  SpawnHitImpactBurst(request.position, request.scale);
  return nullptr;
}

using fire_hit_fn = void (*)(const D3DXVECTOR3& position, float scale, float angle, float facing);

// The function is a template argument, so the light, medium and heavy fire hits must keep exactly
// the signature of fire_hit_fn.
template <fire_hit_fn Hit>
CEffect* FireHitArm(const SEffectRequest& request) {
  Hit(request.position, request.scale, request.param1.AsFloat(), request.direction.x);
  return nullptr;
}

// 180 degrees is straight down the screen, and a facing of 0 does not mirror it; the request's own
// angle and direction are ignored.
CEffect* DownwardFireHitArm(const SEffectRequest& request) {
  SpawnFireHitHeavy(request.position, request.scale, 180.0f, 0.0f);
  return nullptr;
}

// 162 degrees is 18 short of straight down: (sin, cos) is about (0.31, -0.95) before the turn to
// the camera.
CEffect* SlantFireHitArm(const SEffectRequest& request) {
  SpawnFireHitImpact(request.position, false, request.scale, 162.0f, 0.0f, 1.0f, 0.0f, false, false);
  return nullptr;
}

// Has the wide spread and ground rings of the heavy fire hit, but neither its heavy sounds nor its
// swirl.
CEffect* BlueFireHitArm(const SEffectRequest& request) {
  SpawnFireHitImpact(request.position, false, request.scale, 180.0f, 0.0f, 3.0f, 0.0f, true, true);
  return nullptr;
}

struct ice_row_t {
  bool heavy;
  float spread;
  // Multiplied by the scale. Only a product above 0 matters, so 1.5 and 2.0 switch on the same
  // shards.
  float shardShare;
  bool rings;
};

constexpr ice_row_t kLightIce = {false, 1.0f, 0.0f, false};
constexpr ice_row_t kHeavyIce = {true, 1.4f, 1.5f, false};
constexpr ice_row_t kRingIce = {true, 3.0f, 2.0f, true};

template <const ice_row_t& Row>
CEffect* IceHitArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnIceHitImpact(request.position, Row.heavy, s, request.param1.AsFloat(), request.direction.x, Row.spread,
                    Row.shardShare * s, Row.rings);
  return nullptr;
}

// Equals the 0.1 s that the full impacts leave before their body, so an extra on its own keeps the
// same timing against its sparks.
constexpr double kExtraDelay = 0.1;

void SparkBurstBeforeExtra(const SEffectRequest& request, uint32_t colour) {
  SpawnHitSparkBurst(request.position, colour, 0.1f, 0.7f * request.scale, 1.0, kExtraDelay);
}

// Angle 0 stands for a hit straight up the screen, so the way the swirl turns depends on the
// camera alone.
CEffect* FireSwirlArm(const SEffectRequest& request) {
  SparkBurstBeforeExtra(request, 0xC8C83232);
  SpawnFireSwirl(request.position, 0xC8DC4669, request.scale, 0.0f, 1.5f * request.scale, kExtraDelay);
  return nullptr;
}

// Two sets of 12 shards: one without delay, the other 0.1 s later along with the sparks.
CEffect* IceShardsArm(const SEffectRequest& request) {
  SparkBurstBeforeExtra(request, 0xC85A5AE6);
  SpawnIceShards(request.position, request.scale, 0.0);
  SpawnIceShards(request.position, request.scale, kExtraDelay);
  return nullptr;
}

// Delay and lead are equal, so the common wait is 0 and runs may start before the sparks do.
CEffect* CrackleArm(const SEffectRequest& request) {
  SparkBurstBeforeExtra(request, 0xC8FFD700);
  SpawnHitCrackle(request.position, request.scale, kExtraDelay, kExtraDelay);
  return nullptr;
}

CEffect* FountainArm(const SEffectRequest& request) {
  SpawnSkillHitFountain(request.position, request.scale, 0.0);
  return nullptr;
}

CEffect* FountainWithRingsArm(const SEffectRequest& request) {
  SpawnSkillHitFountain(request.position, request.scale, 0.0);
  SpawnFountainGroundRings(request.position, request.scale);
  return nullptr;
}

CEffect* FountainRingArm(const SEffectRequest& request) {
  SpawnSkillHitFountainRing(request.position, request.scale);
  return nullptr;
}

CEffect* FountainRowArm(const SEffectRequest& request) {
  SpawnSkillHitFountainRow(request.position, request.scale);
  return nullptr;
}

// Adds six CSkillHit10 around the fountain on a level circle of radius 0.8 * scale, 60 degrees
// apart. For m = 1 the offset is about (0.4, 0, 0.69) times the scale.
CEffect* FountainCircleArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnSkillHitFountain(request.position, s, 0.0);
  for (int m = 0; m < 6; ++m) {
    const float a = static_cast<float>(m) * D3DX_PI / 3.0f;
    const D3DXVECTOR3 at = request.position + 0.8f * s * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
    // Without release() the unique_ptr would destroy the new effect at the end of this statement.
    std::make_unique<CSkillHit10>(at, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true, 0.06f * s).release();
  }
  PlayEffectSound("ef078c", 100);
  PlayEffectSound("ef079", 100);
  return nullptr;
}

CEffect* SkillHitFlashArm(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnHitSparkBurst(request.position, 0xC8C86432, 0.2f, s, 1.0, 0.0);
  // Released so that the effect outlives the temporary unique_ptr.
  std::make_unique<CSkillHit1>(request.position, 0.15f * s).release();
  PlayEffectSound("ef044", 100);
  PlayEffectSound("ef073", 100);
  return nullptr;
}

// The one arm that passes on a spawner's result instead of a fixed null.
CEffect* MachineGunArm(const SEffectRequest& request) { return SpawnMachineGunShot(request); }

// Each id occurs once, while several ids can share an arm, as 199 and 305 do. Rows are grouped by
// arm, not sorted by id.
constexpr library_arm_t kHitImpactArms[] = {
    {321, HitImpactArm<kLightImpact>},
    {322, HitImpactArm<kHeavyImpact>},
    {323, HitImpactArm<kRingImpact>},
    {468, HitImpactArm<kUndirectedCrackleImpact>},
    {608, HitImpactArm<kUndirectedImpact>},
    {609, HitImpactArm<kUndirectedGreenImpact>},
    {729, HitImpactBurstArm},
    {199, FireHitArm<SpawnFireHitLight>},
    {305, FireHitArm<SpawnFireHitLight>},
    {200, FireHitArm<SpawnFireHitMedium>},
    {306, FireHitArm<SpawnFireHitMedium>},
    {201, FireHitArm<SpawnFireHitHeavy>},
    {307, FireHitArm<SpawnFireHitHeavy>},
    {248, DownwardFireHitArm},
    {268, DownwardFireHitArm},
    {269, DownwardFireHitArm},
    {270, DownwardFireHitArm},
    {252, SlantFireHitArm},
    {434, BlueFireHitArm},
    {308, IceHitArm<kLightIce>},
    {309, IceHitArm<kHeavyIce>},
    {310, IceHitArm<kRingIce>},
    {673, FireSwirlArm},
    {674, IceShardsArm},
    {675, CrackleArm},
    {181, FountainArm},
    {223, FountainWithRingsArm},
    {224, FountainRingArm},
    {374, FountainRingArm},
    {433, FountainRowArm},
    {184, FountainCircleArm},
    {185, SkillHitFlashArm},
    {209, MachineGunArm},
};

}  // namespace

bool RegisterHitImpactArms(CEffectArmTable& arms) { return RegisterArmList(arms, kHitImpactArms); }

}  // namespace efEffect
