/*
 * Runs fires as controller effects that spawn short-lived parts on a clock. CFire and CMolotov
 * both go through Burn, which turns the time of each update into smoke puffs, flame blobs and heat
 * waves, with counters that cap the last two. CMoveFire launches one ball and lays smoke along the
 * same straight path. All of them hold the smoke texture from constructor to destructor, while
 * their parts are separate effects that can outlive them. The free functions at the end make
 * single puffs and spark bursts and are open to other code.
 */
#include "effect/library/fire/fire.h"

#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/auras/magic_square.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_between.h"

namespace efEffect {
namespace {

constexpr int kFireSparkLayer = 5;
constexpr double kFireSmokePeriod = 0.01;
constexpr double kFireSmokeLifetime = 0.6;
constexpr float kFireSmokeSpread = 5.0f;
constexpr double kHeatWaveLifetime = 0.7;
constexpr double kMoveFireBallAt = 0.01;
constexpr double kMoveFireTrailPeriod = 0.025;

float Between(float lo, float hi) { return velkor::draw_uniform_real({lo, hi}); }

void HoldSmokeTexture(SEffectResources& held) {
  D3DTexture* texture = nullptr;
  // Only a texture that loaded joins the list the destructor gives back; after a failed load the
  // list stays empty and the fire still burns.
  if (LoadEffectTexture(&texture, "smoke_00")) held.textures.push_back(texture);
}

uint32_t TubeColor(uint32_t color) {
  float_color_t channels = UnpackColor(color);
  channels[3] *= 0.625f;
  return PackColor(channels);
}

}  // namespace

CFireBase::CFireBase(const D3DXVECTOR3& positionIn, float smokeScale, float waveSize, float flameSize,
                     float flameSpread, int flameMax, uint32_t smokeColor, uint32_t flameColor, bool onLayer3,
                     double flameInterval, double flameLifetime)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      smoke_scale(smokeScale),
      wave_size(waveSize),
      flame_interval(flameInterval),
      flame_lifetime(flameLifetime),
      flame_size(flameSize),
      flame_spread(flameSpread),
      flame_max(flameMax),
      smoke_color(smokeColor),
      flame_color(flameColor),
      on_layer3(onLayer3) {
  HoldSmokeTexture(held);
}

CFireBase::~CFireBase() { DestroyEffectResources(held); }

bool CFireBase::Burn(double dt, const look_t& look) {
  const uint64_t puffs = TickCount(elapsed, dt, kFireSmokePeriod);
  for (uint64_t i = 0; i < puffs; ++i) {
    SpawnFireSmoke(position, smoke_color, kFireSmokeLifetime, Between(0.8f, 1.2f) * smoke_scale, look.depth, 0.0,
                   kFireSmokeSpread, PartsLayer());
  }
  // An interval of 0 must not reach TickCount as a period. The cap is tested again in the loop
  // because one long step can owe several blobs: with 11 of 13 made and 5 due, 2 are spawned.
  if (flame_count < flame_max && flame_interval != 0.0) {
    const uint64_t blobs = TickCount(elapsed, dt, flame_interval);
    for (uint64_t i = 0; i < blobs && flame_count < flame_max; ++i) SpawnFlameBlob();
  }
  if (wave_size > 0.0f && wave_count < look.most_waves) {
    const uint64_t waves = TickCount(elapsed, dt, look.wave_period);
    for (uint64_t i = 0; i < waves && wave_count < look.most_waves; ++i) SpawnHeatWave(look);
  }
  // False ends the controller, not its parts: a CFire stops at 0.5 s, while blobs with a base
  // lifetime of 1.4 s can last up to 1.54 s each.
  return elapsed < look.life;
}

void CFireBase::SpawnFlameBlob() {
  // Counted before the billboard is made, so failed blobs use up the cap too and the loop in Burn
  // still ends.
  ++flame_count;
  const double lifetime = velkor::RandomBetween(0.9, 1.1) * flame_lifetime;
  const float half = Between(0.75f, 1.25f) * flame_size;
  CBillboard* blob = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, flame_color, 0.0f), kFireSparkLayer,
                                   lifetime),
      "ball_03");
  if (blob == nullptr) return;
  const float theta = kFullTurn * DrawBelowOne();
  float reach = 0.0f;
  float height = 0.0f;
  if (flame_spread != 0.0f) {
    reach = Between(flame_spread, 2.0f * flame_spread);
    height = Between(flame_spread, 1.5f * flame_spread);
  }
  blob->positionTrack = {MotionBounce3, EaseLinear, {reach * std::cos(theta), height, reach * std::sin(theta)}, {}};
  SetEnvelope(*blob, 0.1f, 0.9f);
}

void CFireBase::SpawnHeatWave(const look_t& look) {
  ++wave_count;
  const float w = wave_size;
  const D3DXVECTOR3 base = position + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  SpawnGroundRing(base, kHeatWaveLifetime, 1.248f * w, 4.16f * w, smoke_color, PartsLayer(), look.depth);
  const uint32_t c = TubeColor(smoke_color);
  SEffectModelDesc desc;
  desc.position = base;
  desc.scale = D3DXVECTOR3(0.78f * w, 2.0f * w, 0.78f * w);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = c;
  desc.colourB = c;
  desc.window[2] = 4.0f;
  desc.window[3] = 1.0f;
  auto tube = std::make_unique<CEffectModel>(desc, PartsLayer(), kHeatWaveLifetime);
  // On failure the unique_ptr deletes the half-built tube; the ground ring is already out and
  // stays.
  if (!tube->model.CreateCylinder(24, 1.3f, 1.0f)) return;
  LoadEffectTexture(&tube->texture, "effect09");
  // Clears the alpha of one colour only; colourB keeps the alpha from TubeColor, so the two differ
  // in opacity but not in tint.
  tube->start.colourA &= 0x00FFFFFFu;
  // Widens and flattens at once: for a wave size of 3 the x and z scales go from 2.34 to 7.8 while
  // y falls from 6 to 1.5.
  tube->scaleTrack = {MotionLerp3, EaseLinear, {2.6f * w, 0.5f * w, 2.6f * w}, {}};
  tube->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kHalfTurn / 20.0f}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  tube->depthTest = look.depth;
  tube.release();
}

CFire::CFire(const D3DXVECTOR3& positionIn, float smokeScale, float waveSize, float flameSize, float flameSpread,
             int flameMax, uint32_t smokeColor, uint32_t flameColor, bool onLayer3, double flameInterval,
             double flameLifetime)
    : CFireBase(positionIn, smokeScale, waveSize, flameSize, flameSpread, flameMax, smokeColor, flameColor, onLayer3,
                flameInterval, flameLifetime) {}

bool CFire::Update(double dt) { return Burn(dt, {true, 2, 0.1, 0.5}); }

CMolotov::CMolotov(const D3DXVECTOR3& positionIn, float smokeScale, float waveSize, float flameSize,
                   float flameSpread, int flameMax, uint32_t smokeColor, uint32_t flameColor, bool,
                   double flameInterval, double flameLifetime)
    : CFireBase(positionIn, smokeScale, waveSize, flameSize, flameSpread, flameMax, smokeColor, flameColor, false,
                flameInterval, flameLifetime) {}

// Three wave periods take 0.54 s, so a life cut below that could lose the third wave.
bool CMolotov::Update(double dt) { return Burn(dt, {false, 3, 0.18, 0.8}); }

CMoveFire::CMoveFire(const D3DXVECTOR3& fromIn, const D3DXVECTOR3& toIn, uint32_t colorIn, double travelTime,
                     float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      travel_time(travelTime),
      from(fromIn),
      to(toIn),
      scale(scaleIn),
      color(colorIn) {
  HoldSmokeTexture(held);
}

CMoveFire::~CMoveFire() { DestroyEffectResources(held); }

void CMoveFire::LaunchBall() {
  const float half = 2.5f * scale;
  // The ball's lifetime is the travel time, so it shrinks to nothing just as it reaches the
  // target. After-images 0.033 s apart that last 0.3 s keep about nine alive.
  auto made = std::make_unique<CBBAfter>(WholeTextureDesc(from, half, half, color, 0.0f), 5, travel_time);
  if (CBBAfter* ball = RegisterWithTexture(std::move(made), "smoke")) {
    ball->afterImageInterval = 0.033;
    ball->afterImageLife = 0.3;
    ball->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
    ball->sizeTrack = {MotionLerp2, EaseLinear, {0.0f, 0.0f}, {}};
    SetEnvelope(*ball, 0.1f, 1.0f);
  }
  PlayEffectSound("ef044", 100);
  PlayEffectSound("ef064", 100);
}

bool CMoveFire::Update(double dt) {
  // Must come before the division by travel_time below; written as a negated test, it catches NaN
  // as well.
  if (!(travel_time > 0.0)) return false;
  // True in just the step that crosses 0.01 s, so the ball goes out once: with steps of 0.016 s
  // the first (0 to 0.016) passes and the second (0.016 to 0.032) does not.
  if (elapsed >= kMoveFireBallAt && kMoveFireBallAt > elapsed - dt) LaunchBall();
  const uint64_t puffs = TickCount(elapsed, dt, kMoveFireTrailPeriod);
  for (uint64_t i = 0; i < puffs; ++i) {
    // Each puff gets its own moment within the step, which keeps the trail even at low frame
    // rates: elapsed 0.15, dt 0.05 and travel time 0.5 give t of 0.2 and 0.25 for two puffs.
    const double t = (elapsed - dt + kMoveFireTrailPeriod * static_cast<double>(i)) / travel_time;
    const D3DXVECTOR3 at = from + (to - from) * static_cast<float>(t);
    SpawnSmokeBillboard(at, color, Between(0.8f, 1.2f) * scale, nullptr, 0.4);
    // Tested after the spawn, so the last puff sits at the target or just past it. A step that
    // owes no puff cannot end the fire.
    if (t >= 1.0) return false;
  }
  return true;
}

CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, uint32_t color, double lifetime, float scale, bool depthTest,
                           double startElapsed, float spread, int layer) {
  const float h0 = Between(0.4f, 0.6f) * scale;
  const float rotation = kFullTurn * DrawBelowOne();
  CBillboard* puff = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, h0, h0, color, rotation), layer, lifetime), "smoke_00");
  if (puff == nullptr) return nullptr;
  const float theta = kFullTurn * DrawBelowOne();
  const float r = DrawAmount() * spread;
  const D3DXVECTOR3 v(r * std::cos(theta) * scale, 0.0f, r * std::sin(theta) * scale);
  // Negative, so the sideways pull works against the outward drift and slows it, while the
  // positive k speeds the climb.
  const float g = -1.3f - 0.3f * DrawAmount();
  const float k = 5.0f + 3.0f * DrawAmount();
  const double squared = lifetime * lifetime;
  // Speeds are divided by the lifetime and accelerations by its square, so the path covers the
  // same distance for any lifetime. Scale 3 and 0.6 s give an upward speed of 5.
  puff->positionTrack = {MotionBallistic3,
                         EaseLinear,
                         {static_cast<float>(v.x / lifetime), static_cast<float>(scale / lifetime),
                          static_cast<float>(v.z / lifetime)},
                         {static_cast<float>(g * v.x / squared), static_cast<float>(k * scale / squared),
                          static_cast<float>(g * v.z / squared)}};
  SetSizeTrack(*puff, EaseLinear, 2.4f * h0, 2.4f * h0);
  SetEnvelope(*puff, 0.2f, 0.6f);
  puff->depthTest = depthTest;
  puff->elapsed = startElapsed;
  return puff;
}

CBillboard* SpawnFireSmokeNoZ(const D3DXVECTOR3& position, uint32_t color, double lifetime, float scale,
                              double startElapsed, float spread, int layer) {
  return SpawnFireSmoke(position, color, lifetime, scale, false, startElapsed, spread, layer);
}

void SpawnCriticalGlow(const D3DXVECTOR3& position, uint32_t color, float size) {
  for (int i = 0; i < 24; ++i) {
    const double lifetime = Between(0.3f, 0.5f);
    const float half = 0.7f * Between(0.3f, 0.7f);
    // Gives 128 to 254, so a spark is at least half opaque whatever alpha the caller's colour had.
    const uint32_t alpha = 128 + velkor::random_u32() % 127;
    const uint32_t colour = (color & 0x00FFFFFFu) | (alpha << 24);
    CBillboard* spark = RegisterWithTexture(
        std::make_unique<CBillboard>(WholeTextureDesc(position, half, half, colour, 0.0f), kFireSparkLayer, lifetime),
        "ball_03");
    if (spark == nullptr) continue;
    const float d = Between(0.6f, 1.2f) * size;
    const float elevation = kFullTurn * DrawBelowOne();
    const float azimuth = kFullTurn * DrawBelowOne();
    // Sparks end 0.9 to 1.8 times size away, so 1.8 to 3.6 for size 2; their own half size does
    // not depend on it.
    const D3DXVECTOR3 end = position + UnitVectorOfAngles(elevation, azimuth) * (1.5f * d);
    spark->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
    SetEnvelope(*spark, 0.2f, 0.8f);
    spark->depthTest = false;
  }
}

}  // namespace efEffect
