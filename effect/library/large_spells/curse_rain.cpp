/*
 * Rains black drops over a disc, each with its own splash, under a controller effect that lives
 * just long enough to launch them. LaunchCurseRain creates the controller and queues the sounds;
 * its Update turns elapsed time into a number of drops and hands each landing point to
 * SpawnCurseDrop. That function schedules the streak, rings, droplets and crowns at once with
 * start delays, so a drop needs nothing more from the controller and carries on after it has
 * ended.
 */
#include "effect/library/large_spells/curse_rain.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/bursts/tube_burst.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kRainLayer = 2;
// At this rate 700 drops take two seconds, which the sound times in LaunchCurseRain rely on.
constexpr double kDropPeriod = 1.0 / 350.0;
constexpr float kRainRadius = 22.0f;

// The quad starts with zero height, stretches to h while narrowing to a third of w, and reaches
// `landing` as its life of fallTime ends. Turning about the fall axis to face the camera keeps it
// slanted along its path.
void SpawnDropStreak(const D3DXVECTOR3& start, const D3DXVECTOR3& landing, const D3DXVECTOR3& fall, float k,
                     double fallTime, double delay) {
  const float w = (0.04f + 0.02f * DrawAmount()) * k;
  const float h = (0.8f + 0.4f * DrawAmount()) * k;
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(start, w, 0.0f, 0xC8000000, 0.0f), kRainLayer, true, -fall,
                                   fallTime),
      "hit2");
  if (streak == nullptr) return;
  SetSizeTrack(*streak, EaseLinear, w / 3.0f, h);
  streak->positionTrack = {MotionLerp3, EaseLinear, {landing.x, landing.y, landing.z}, {}};
  SetEnvelope(*streak, 0.0f, 0.8f);
  streak->faceCameraAroundAxis = true;
  streak->depthTest = false;
  DelayParticle(*streak, delay);
}

void SpawnSplashRing(const D3DXVECTOR3& landing, float k, double delay) {
  const float w2 = (0.1f + 0.05f * DrawAmount()) * k;
  const float rotation = DrawAmount() * kFullTurn;
  CPrimitive* ring = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(landing, w2, w2, 0x32000000, rotation), kRainLayer, true,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
      "wind_00");
  // A refused ring returns before its speed and direction draws, so a refusal shifts the random
  // sequence for whatever is spawned next.
  if (ring == nullptr) return;
  SetSizeTrack(*ring, EaseSqrt, 4.0f * w2, 4.0f * w2);
  const float speed = 0.5f + 0.5f * DrawAmount();
  const float sign = (velkor::random_u32() & 1u) != 0 ? 1.0f : -1.0f;
  ring->rotationTrack = {MotionRate1, EaseLinear, {sign * speed}, {}};
  SetEnvelope(*ring, 0.2f, 0.6f);
  ring->depthTest = true;
  DelayParticle(*ring, delay);
}

void SpawnDroplet(const D3DXVECTOR3& landing, float k, float sz, double delay) {
  const float e = DrawBelowOne() * kFullTurn;
  const float b = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 w = DirectionFromAngles(b, e);
  const float v = (0.12f - 0.096f * DrawAmount()) * k;
  const D3DXVECTOR3 velocity = v * w;
  const float z = (0.3f + 0.6f * DrawAmount()) * sz;
  // Gives an alpha of 70 to 130, which fits the top byte; the colour bits stay 0, so the droplet
  // is black.
  const auto alpha = static_cast<uint32_t>((0.7f + 0.6f * DrawAmount()) * 100.0f);
  const double life = 0.4 + 0.2 * RandomUnit();
  CBillboard* droplet = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(landing + velocity, z, z, alpha << 24, 0.0f), kRainLayer, life),
      "ball_03");
  // A refused droplet takes none of its remaining draws.
  if (droplet == nullptr) return;
  const float u1 = DrawAmount();
  const float u2 = DrawAmount();
  // One draw, u1, scales x and z alike and so keeps the sideways heading; u2 varies the upward
  // kick alone.
  droplet->positionTrack = {MotionBallistic3,
                            EaseLinear,
                            {velocity.x * (1.0f + u1), velocity.y + 0.8f * k * (1.0f + u2), velocity.z * (1.0f + u1)},
                            {0.0f, -1.6f * k, 0.0f}};
  SetEnvelope(*droplet, 0.0f, 0.7f);
  droplet->depthTest = true;
  DelayParticle(*droplet, delay);
}

CEffect* CurseRainArm(const SEffectRequest& request) {
  LaunchCurseRain(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kCurseRainArms[] = {{422, CurseRainArm}};

}  // namespace

CCurseRain::CCurseRain(const D3DXVECTOR3& centreIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn) {}

bool CCurseRain::Update(double dt) {
  // 252 degrees, a direction of about (-0.31, -0.95, 0): from a height of 30 a drop starts some
  // 28.5 above its landing point and 9.3 to the +x side.
  const float fall = 1.4f * 3.14159274f;
  const uint64_t drops = TickCount(elapsed, dt, kDropPeriod);
  for (uint64_t n = 0; n < drops; ++n) {
    const float theta = DrawBelowOne() * kFullTurn;
    // The square root spreads the drops evenly by area: a draw of 0.25 gives radius 11, and that
    // inner half of the radius holds a quarter of the disc.
    const float rho = kRainRadius * std::sqrt(DrawAmount());
    const D3DXVECTOR3 landing = centre + D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
    SpawnCurseDrop(landing, 30.0f, 10.0f * size, fall, 0.75, 0.0);
    // Ends in the middle of a frame if need be; the remaining ticks are dropped, so the total is
    // exact at any frame rate.
    if (++dropCount >= kDropTotal) return false;
  }
  return true;
}

void SpawnCurseDrop(const D3DXVECTOR3& landing, float height, float k, float fall, double fallTime, double delay) {
  const D3DXVECTOR3 direction(std::cos(fall), std::sin(fall), 0.0f);
  SpawnDropStreak(landing - height * direction, landing, direction, k, fallTime, delay);
  const double splash = fallTime + delay;
  for (int i = 0; i < 6; ++i) SpawnSplashRing(landing, k, splash);
  // Drawn once per drop, so its four droplets share a base size, 0.2 to 0.3 when k is 10.
  const float sz = (0.02f + 0.01f * DrawAmount()) * k;
  for (int i = 0; i < 4; ++i) SpawnDroplet(landing, k, sz, splash);
  // Two shapes, one narrow and tall and one wider and half as high, each laid down at alpha 50 and
  // again at a faint 6.
  const struct {
    uint32_t colour;
    float radius, height, factor;
  } crowns[] = {{0x32000000, 0.04f * k, 0.8f * k, 1.0f},
                {0x32000000, 0.05f * k, 0.4f * k, 2.0f},
                {0x06000000, 0.04f * k, 0.8f * k, 1.0f},
                {0x06000000, 0.05f * k, 0.4f * k, 2.0f}};
  for (const auto& crown : crowns) {
    SpawnArcTube(landing, crown.colour, crown.radius, crown.height, crown.factor, kRainLayer, 0.4, splash);
  }
}

CCurseRain* LaunchCurseRain(const D3DXVECTOR3& position, float size) {
  // The constructor has already put the effect in the effect list, so ownership is let go here; a
  // smart pointer left to expire would destroy a listed effect.
  CCurseRain* rain = std::make_unique<CCurseRain>(position, size).release();
  PlayEffectSound("ef940", 100);
  for (double at : {0.0, 1.0, 2.0}) PlayEffectSound("ef077", 100, at);
  // The first drops land about 0.75 s in and the last near 2.75 s, so the splash sounds cover that
  // span.
  for (double at : {0.75, 1.25, 1.75, 2.25, 2.75}) PlayEffectSound("ef807z", 100, at);
  for (int i = 0; i < 40; ++i) {
    PlayEffectSound("ef703", 100, 0.75 + 2.0 * RandomUnit());
    PlayEffectSound("ef704", 100, 0.75 + 2.0 * RandomUnit());
  }
  return rain;
}

bool RegisterCurseRainArms(CEffectArmTable& arms) { return RegisterArmList(arms, kCurseRainArms); }

}  // namespace efEffect
