/*
 * Runs a timed storm: a controller that spawns other effects for as long as it lives. The
 * constructor derives the sizes and the number of swirl steps from one scale. Update then turns
 * elapsed time into whole ticks and calls the private spawners, while swirl_count and burst_count
 * carry the progress from frame to frame. The arms at the end either hand the storm back or leave
 * it to run out by itself.
 */
#include "effect/library/fire/fire_storm.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/fire/molotov.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/rising_smoke.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kStormLayer = 5;
constexpr int32_t kStormBursts = 6;
constexpr double kStormTick = 0.02;

// Colours are ARGB except spark_rgb, whose top byte must stay 0 because the burst ORs a random
// alpha into it. The swirls are indexed by layer, from the shortest lived and faintest to the
// longest lived and strongest.
struct storm_colours_t {
  uint32_t wave_top, wave_bottom;
  uint32_t swirls[3];
  uint32_t smoke, flame, spark_rgb;
};

constexpr storm_colours_t kWarmStorm = {0xC8C86432, 0xC8C83232, {0x46C86432, 0x55C85032, 0x64C83232},
                                        0x64C85032, 0x64C86432, 0xC86432};
constexpr storm_colours_t kCoolStorm = {0xC86464C8, 0xC83232C8, {0x466464C8, 0x555FBEFF, 0x643232C8},
                                        0x645FBEFF, 0x646464C8, 0x6464C8};

const storm_colours_t& StormColours(bool cool) { return cool ? kCoolStorm : kWarmStorm; }

// trunc(36 s); a damaged scale (NaN, negative) makes no column, a huge one at most kMostSwirls.
int32_t SwirlTotal(float scale) {
  const double total = std::trunc(36.0 * static_cast<double>(scale));
  // NaN fails the comparison too and so returns 0. The cap is tested before the cast, since
  // converting a double outside the int32_t range is undefined. A scale of 1.6 gives 57 from 57.6.
  if (!(total > 0.0)) return 0;
  return total >= CFireStorm::kMostSwirls ? CFireStorm::kMostSwirls : static_cast<int32_t>(total);
}

float DrawStormAngle() { return kFullTurn * DrawBelowOne(); }

}  // namespace

CFireStorm::CFireStorm(const D3DXVECTOR3& positionIn, bool coolColors, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      radius(6.0f * scaleIn),
      height(12.0f * scaleIn),
      swirl_total(SwirlTotal(scaleIn)),
      cool_colors(coolColors) {}

// Divides by swirl_total, so it must not run with a total of 0; the loop conditions in Update see
// to that. f stays below 1: with 36 steps and a height of 12 the last swirl sits at about 11.67.
void CFireStorm::SpawnSwirlStep() {
  const storm_colours_t& colours = StormColours(cool_colors);
  const float f = static_cast<float>(swirl_count) / static_cast<float>(swirl_total);
  const float r = radius * 0.5f * (0.9f + 0.2f * DrawAmount());
  const double life = 0.7 + 0.2 * DrawAmount();
  const D3DXVECTOR3 centre = position + D3DXVECTOR3(0.0f, f * height, 0.0f);
  // The column twists two full turns on its way up, which is 20 degrees per step when there are
  // 36.
  const float phase = 2.0f * kFullTurn * f;
  // The layers share place and phase but end one after another, so the swirl's colour shifts to
  // the last layer's as it dies.
  const double lifetimes[3] = {0.33 * life, 0.66 * life, life};
  for (int layer = 0; layer < 3; ++layer) {
    SpawnTornadoSwirl(centre, colours.swirls[layer], r, 2.0f * r, radius / 20.0f, phase, kStormLayer, lifetimes[layer]);
  }
  ++swirl_count;
}

void CFireStorm::SpawnSmokeTongue() const {
  // q also bounds the distance from the centre: at a radius of 6 it is 2.4 to 3, so tongues start
  // 1.2 to 3 units out.
  const float q = (0.1f * DrawAmount() + 0.4f) * radius;
  const float a = DrawStormAngle();
  const float d = velkor::draw_uniform_real({q / 2.0f, q});
  SpawnRisingSmoke(position + D3DXVECTOR3(d * std::cos(a), 0.0f, d * std::sin(a)), StormColours(cool_colors).smoke, 0.4,
                   q / 3.0f, height, 4.0f);
}

void CFireStorm::SpawnBurst() const {
  const float w1 = (0.2f * DrawAmount() + 0.2f) * 2.0f * radius;
  const float w2 = (0.4f * DrawAmount() + 0.4f) * 2.0f * radius;
  const float a = DrawStormAngle();
  // Bursts stand outside the swirls, which turn at about half the radius: at a radius of 6 they
  // are 6 to 8.4 units out.
  const float d = velkor::draw_uniform_real({radius, 1.4f * radius});
  SpawnFlameBurst(position + D3DXVECTOR3(d * std::cos(a), 0.0f, d * std::sin(a)), cool_colors, w1, w2, 1.0);
}

bool CFireStorm::Update(double dt) {
  if (!started) {
    started = true;
    const storm_colours_t& colours = StormColours(cool_colors);
    for (int i = 0; i < 3; ++i) {
      CEffectModel* wave = SpawnCylinderWave(position, colours.wave_top, 15.0f * scale, colours.wave_bottom, 1.0f, 0.4);
      // A negative elapsed time holds a wave back, so the three start 0, 0.1 and 0.2 s in.
      if (wave != nullptr) wave->elapsed = -0.1 * i;
    }
    for (const char* sound : {"ef077", "ef933", "ef803", "ef063", "ef064", "ef072"}) PlayEffectSound(sound, 100);
  }
  const uint64_t ticks = TickCount(elapsed, dt, kStormTick);
  // Both loops test the total because a tick's five steps may pass it: 36 steps take seven full
  // ticks and one step of the eighth.
  for (uint64_t i = 0; i < ticks && swirl_count < swirl_total; ++i) {
    for (int step = 0; step < 5 && swirl_count < swirl_total; ++step) SpawnSwirlStep();
  }
  // Smoke has no cap, so tongues keep rising after the last swirl until the storm ends.
  for (uint64_t i = 0; i < ticks; ++i) {
    for (int k = 0; k < 3; ++k) SpawnSmokeTongue();
  }
  if (burst_count < kStormBursts) {
    const uint64_t bursts = TickCount(elapsed, dt, 0.1);
    for (uint64_t i = 0; i < bursts && burst_count < kStormBursts; ++i) {
      SpawnBurst();
      ++burst_count;
    }
  }
  // For 36 steps the climb takes 0.144 s and the storm ends at 0.544 s. A total of 0 still leaves
  // 0.4 s of smoke and bursts.
  return elapsed < swirl_total * kStormTick / 5.0 + 0.4;
}

void SpawnFlameBurst(const D3DXVECTOR3& q, bool cool, float w1, float w2, double lifetime) {
  const storm_colours_t& colours = StormColours(cool);
  SBillboardDesc desc = WholeTextureDesc(q, 2.0f * w1, 0.0f, colours.flame, 0.0f);
  desc.pivotY = 1.0f;
  if (CBillboard* flame = RegisterWithTexture(std::make_unique<CBillboard>(desc, kStormLayer, lifetime), "ball_05")) {
    SetSizeTrack(*flame, EaseRoot4, 0.0f, w2);
    SetEnvelope(*flame, 0.0f, 0.7f);
  }
  // Ties spark speed to flame height: a w2 of 9 gives k 0.5 and a lift of 10 to 20. Gravity stays
  // the same at any size, so bigger bursts throw sparks higher.
  const float k = w2 / 18.0f;
  for (int i = 0; i < 8; ++i) {
    const float z = (0.4f * DrawAmount() + 0.1f) * w1;
    // The remainder is 0 to 114, so alpha is 140 to 254 and fits the top byte.
    const uint32_t alpha = 140 + velkor::random_u32() % 115;
    const double life = 0.8 + 0.4 * RandomUnit();
    const SBillboardDesc sparkDesc = WholeTextureDesc(q, z, z, alpha << 24 | colours.spark_rgb, 0.0f);
    CBillboard* spark = RegisterWithTexture(std::make_unique<CBillboard>(sparkDesc, kStormLayer, life), "ball_02");
    if (spark == nullptr) continue;
    const float yaw = DrawStormAngle();
    const float pitch = DrawStormAngle();
    const D3DXVECTOR3 v = DirectionFromAngles(yaw, pitch);
    const float m = 5.0f - 4.0f * DrawAmount();
    const float n = (1.0f + DrawAmount()) * k;
    const float lift = (20.0f * DrawAmount() + 20.0f) * k;
    spark->positionTrack = {
        MotionBallistic3, EaseLinear, {m * v.x * n, lift + m * v.y, m * v.z * n}, {0.0f, -30.0f, 0.0f}};
    SetEnvelope(*spark, 0.0f, 0.7f);
  }
}

CFireStorm* SpawnFireStorm(const SEffectRequest& request) {
  return new CFireStorm(request.position, false, request.scale / 7.0f);
}

namespace {

CEffect* MolotovFireStormArm(const SEffectRequest& request) {
  LaunchMolotov(request.position, 3.0f);
  new CFireStorm(request.position, false, 1.6f);
  return nullptr;
}

// The requester gets the pointer here, yet the storm still ends on its own time.
CEffect* HeldFireStormArm(const SEffectRequest& request) { return SpawnFireStorm(request); }

CEffect* FireStormArm(const SEffectRequest& request) {
  SpawnFireStorm(request);
  return nullptr;
}

constexpr library_arm_t kFireStormArms[] = {
    {47, MolotovFireStormArm}, {210, HeldFireStormArm}, {244, FireStormArm}, {375, FireStormArm}, {569, FireStormArm},
};

}  // namespace

bool RegisterFireStormArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFireStormArms); }

}  // namespace efEffect
