/*
 * Runs a light from one point to another and composes larger attacks out of it. CByako is the
 * moving controller: it creates a trail and head sprite on its first update, feeds the trail with
 * positions, drops sparks, and leaves the trail and sprite to fade after it arrives. The launch
 * functions don't wait for that arrival; they schedule flashes, beams, explosions and sounds up
 * front, with delays worked out from the same travel time. The request handlers at the end map ids
 * to these functions.
 */
#include "effect/library/beams/byako.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/bursts/elemental_explosion.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kByakoLayer = 5;
constexpr double kSparkPeriod = 1.0 / 45.0;
constexpr double kByakoLinger = 0.3;

// The start delay of a listed effect.
template <class Effect>
Effect* DelayedBy(Effect* effect, double delay) {
  // A zero delay leaves the clock as the constructor set it. A delay has to be applied before the
  // effect's first update.
  if (delay != 0.0) effect->elapsed = -delay;
  return effect;
}

// sparks and ring carry an alpha byte, while shine and shineEnd are plain red, green and blue with
// a zero top byte.
struct launch_colours_t {
  uint32_t sparks;
  uint32_t shine;
  uint32_t shineEnd;
  uint32_t ring;
};

// Uses the same keys as ByakoColours, with green as the fallback, so an unknown kind still gets
// matching launch, beam and ring colours.
launch_colours_t LaunchColours(int kind) {
  switch (kind) {
    case 1: return {0xC8C86432, 0xC86432, 0xC83232, 0x64C86432};
    case 4: return {0xC8969632, 0x969632, 0x502814, 0x64969632};
    case 5: return {0xC8C86496, 0xC86496, 0x28143C, 0x64C86496};
    case 7: return {0xC86464C8, 0x6464C8, 0x3232C8, 0x646464C8};
    default: return {0xC864FA14, 0x64FA14, 0x145014, 0x6464FA14};
  }
}

void LaunchBeamPair(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float size, int element, double travelTime,
                    double delay) {
  for (int i = 0; i < 2; ++i) {
    // Both beams follow an identical path at identical times; their sparks differ because these
    // are drawn at random.
    DelayedBy(std::make_unique<CByako>(from, to, size, element, travelTime, kByakoLinger).release(), delay);
  }
}

void PlayByakoSounds(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

}  // namespace

byako_colours_t ByakoColours(int element) {
  switch (element) {
    case 1: return {0xC8B42828, 0x78FF3C28, 0xB45050};
    case 4: return {0xC88C8C28, 0x78C8C828, 0x8C8C50};
    case 5: return {0xC87828B4, 0x78B43CFF, 0x7850B4};
    case 7: return {0xC82828C8, 0x783C3CFF, 0x5050C8};
    default: return {0xC828A028, 0x7828DC28, 0x50A050};
  }
}

// Creates no trail yet, so a delay set on the new object holds back the trail and head sprite too.
CByako::CByako(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float sizeIn, int elementIn, double travel,
               double linger)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lingerTime(linger),
      travelTime(travel),
      head(start),
      startPoint(start),
      endPoint(end),
      size(sizeIn),
      element(elementIn) {}

void CByako::MakeTrail(const byako_colours_t& colours) {
  auto trail = std::make_unique<CEffectBeam>(colours.trail, true, 1.12f * size, lingerTime, 1.0f);
  LoadEffectTexture(&trail->texture, "beam_00");
  // Restricts the trail to the first quarter of the texture's height.
  trail->vTop = 0.0f;
  trail->vBottom = 0.25f;
  trail->AddPoint(head);
  trail->fade = false;
  SBillboardDesc desc = WholeTextureDesc(head, 4.2f * size, 4.2f * size, colours.head, 0.0f);
  // Picks one quadrant of the texture: u from 0 to 0.5 and v from 0.5 to 1.
  const float lowerLeft[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  std::copy(lowerLeft, lowerLeft + 4, desc.uv);
  // The arrival time isn't fixed yet from the sprite's side, so it gets a practically endless
  // life, which Arrive replaces with a real one.
  auto sprite = std::make_unique<CBillboard>(desc, kByakoLayer, static_cast<double>(FLT_MAX));
  LoadEffectTexture(&sprite->texture, "par01");
  sprite->depthTest = false;
  // The trail keeps the pointer to the sprite, and Arrive finds the sprite again through this
  // list.
  trail->heads.push_back(sprite.release());
  trail->depthTest = false;
  beam = trail.release();
}

void CByako::Arrive() {
  // The head sprite is optional here: an empty list or a null entry skips the fade, and the beam
  // still arrives.
  if (!beam->heads.empty() && beam->heads.front() != nullptr) {
    CBillboard* sprite = beam->heads.front();
    sprite->life = elapsed + lingerTime;
    // The fade starts at the arrival's share of the new life. Arriving at 0.5 s with a linger of
    // 0.3 s gives a life of 0.8 s and a start at 0.625, so the sprite stays full until the beam
    // lands.
    sprite->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {static_cast<float>(elapsed / (elapsed + lingerTime))}};
  }
  arrived = true;
  // Snaps to the exact target, since the update that notices the arrival normally comes slightly
  // late.
  head = endPoint;
}

bool CByako::Update(double dt) {
  const byako_colours_t colours = ByakoColours(element);
  // Has to come first: both Arrive and the AddPoint below use the trail without checking it.
  if (beam == nullptr) MakeTrail(colours);
  if (!arrived) {
    // A travel time of 0 or less arrives at once rather than dividing by it.
    const float u = travelTime > 0.0 ? static_cast<float>(elapsed / travelTime) : 1.0f;
    if (u < 1.0f) {
      head = startPoint + (endPoint - startPoint) * u;
    } else {
      Arrive();
    }
  } else {
    head = endPoint;
  }
  // Runs after the move and also in the arriving update, so the trail reaches the end point before
  // the controller stops.
  beam->AddPoint(head);
  // Several periods passing in one long frame still give one spark, so sparks thin out below 45
  // updates a second.
  if (TickCount(elapsed, dt, kSparkPeriod) > 0) SpawnSpark(colours.sparkRgb);
  return !arrived;
}

void CByako::SpawnSpark(uint32_t sparkRgb) {
  const double life = 0.4 + 0.2 * RandomUnit();
  const float q = (1.0f + 2.0f * DrawAmount()) * size;
  // Alpha varies from 100 to 159, so the sparks differ in brightness.
  const uint32_t alpha = 100u + velkor::random_u32() % 60u;
  const float theta = DrawBelowOne() * kFullTurn;
  // No square root here, unlike an even spread over a disc, so sparks gather close to the head.
  const float rho = 3.0f * DrawAmount() * size;
  const D3DXVECTOR3 at = head + D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, q, q, (alpha << 24) | sparkRgb, 0.0f), kByakoLayer, life),
      "ball_02");
  if (spark == nullptr) return;
  const float fall = (8.0f + 4.0f * DrawAmount()) * size;
  // Squared easing starts the drop slowly and speeds it up, like a fall. At size 1.2 the spark
  // sinks 9.6 to 14.4 units.
  spark->positionTrack = {MotionLerp3, EaseSquare, {at.x, at.y - fall, at.z}, {}};
}

// Layers two coloured rings 0.08 s apart, a white ring twice as wide and an explosion. For size 2
// the ring sizes passed are 6 and 12. The rings may fail to be created, so each is checked before
// it is delayed.
void SpawnElementBurst(const D3DXVECTOR3& point, int kind, float size, double delay) {
  const uint32_t ring = LaunchColours(kind).ring;
  const float s3 = 3.0f * size;
  for (double ringDelay : {delay, delay + 0.08}) {
    CPrimitive* circle = SpawnPrimitive("circle_11", point, 0.4, s3, ring, nullptr);
    if (circle != nullptr) DelayParticle(*circle, ringDelay);
  }
  CPrimitive* wide = SpawnPrimitive("circle_04", point, 0.4, 2.0f * s3, 0x64FFFFFF, nullptr);
  if (wide != nullptr) DelayParticle(*wide, delay);
  DelayedBy(std::make_unique<CExplosion>(point, true, 1.0f, kind, size).release(), delay);
}

void LaunchByako(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int kind, double travelTime, float size) {
  const launch_colours_t colours = LaunchColours(kind);
  for (int i = 0; i < 3; ++i) {
    const double delay = 0.07 * i;
    SpawnHitSparkBurst(from, colours.sparks, 0.1f, 13.499999f, 1.0, delay);
    SpawnShineFlash(from, colours.shine, 18.75f, colours.shineEnd, 0.2, delay);
  }
  // The beam's thickness is fixed at 1.2; the size argument affects the burst at the target.
  LaunchBeamPair(from, to, 1.2f, kind, travelTime, 0.0);
  PlayByakoSounds({"ef044", "ef082", "ef933"}, 0.0);
  // Using the travel time as the delay makes the burst go off as the beams land, without any link
  // between the two effects.
  SpawnElementBurst(to, kind, size, travelTime);
}

void PlayElementCross(const D3DXVECTOR3& position, float size) {
  // Offsets in grid steps of 5 units, ordered as a wave moving outwards: the four neighbours at
  // once, the diagonals after 0.1 s and the points two steps away after 0.2 s. Size enlarges the
  // flashes but not this spacing.
  const struct {
    float x, z;
    double delay;
  } points[] = {{1, 0, 0.0},  {-1, 0, 0.0}, {0, 1, 0.0},  {0, -1, 0.0}, {1, -1, 0.1}, {-1, 1, 0.1},
                {1, 1, 0.1},  {-1, -1, 0.1}, {2, 0, 0.2},  {-2, 0, 0.2}, {0, 2, 0.2},  {0, -2, 0.2}};
  for (const auto& point : points) {
    const D3DXVECTOR3 q = position + 5.0f * D3DXVECTOR3(point.x, 0.0f, point.z);
    SpawnGlowFlash(q, 0xA0C85032, size, 3.926991f, 0xDCC85032, 1.2f, true, point.delay);
    SpawnGlowSparkBurst(q, 0x8CC86432, 0.15f, 1.1f * size, 8, 0.6, point.delay);
    SpawnCircleFlash(q, 0xDCC85032, size, 1, 1.0f, point.delay);
  }
  PlayByakoSounds({"ef044", "sb001", "sb022", "ef703"}, 0.0);
}

// Each of the 30 strikes is timed from its own t: a ground glow at t, beams from t + 1.0 and an
// explosion at t + 1.1. The last strike has t = 2.175, so its explosion comes at 3.275 s.
void LaunchByakoRain(const D3DXVECTOR3& centre, float size) {
  for (int j = 0; j < 30; ++j) {
    const double t = 0.075 * j;
    const float theta = DrawAmount() * kFullTurn;
    // The square root spreads the strikes evenly over a disc of radius 20, whatever the size.
    const float rho = 20.0f * std::sqrt(DrawAmount());
    const D3DXVECTOR3 ground = centre + D3DXVECTOR3(rho * std::cos(theta), 0.0f, rho * std::sin(theta));
    // The same offset for every strike keeps all the beams slanting in parallel.
    const D3DXVECTOR3 sky = ground + D3DXVECTOR3(5.0f, 20.0f, 0.0f);
    CPrimitive* glow = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(ground, 0.0f, 0.0f, 0xF0C85032, 0.0f), kByakoLayer, false,
                                     D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2.0),
        "ball_05");
    if (glow != nullptr) {
      glow->sizeTrack = {MotionLerp2Until, EaseLinear, {7.0f * size, 7.0f * size}, {0.5f, 0.0f}};
      // Half of the glow's 2 s life is 1 s, so it is at its fullest when the beams start down.
      SetEnvelope(*glow, 0.5f, 0.95f);
      DelayParticle(*glow, t);
    }
    // The 0.1 s travel time is what the explosion's extra 0.1 s below relies on; change them
    // together.
    LaunchBeamPair(sky, ground, 2.0f * size, 1, 0.1, t + 1.0);
    // Every second strike is silent, which gives 15 sets of beam sounds for 30 strikes.
    if (j % 2 == 0) PlayByakoSounds({"ef044", "ef082", "ef933"}, t + 1.0);
    DelayedBy(std::make_unique<CExplosion>(ground, j % 3 == 0, 0.3f, 1, 8.0f * size).release(), t + 1.1);
  }
  for (int i = 0; i < 3; ++i) PlayByakoSounds({"ef077", "ef147", "ef148"}, 0.9 * i);
  PlayEffectSound("ef104", 100);
}

namespace {

CEffect* ElementBurstArm(const SEffectRequest& request) {
  SpawnElementBurst(request.position, 1, request.scale, 0.0);
  return nullptr;
}

CEffect* ByakoArm(const SEffectRequest& request) {
  // The request's variant selects the element and param1, read as a float, is the travel time in
  // seconds. The null result means the caller gets no handle to the effects started.
  LaunchByako(request.position, request.target, request.variant, static_cast<double>(request.param1.AsFloat()),
              request.scale);
  return nullptr;
}

CEffect* ElementCrossArm(const SEffectRequest& request) {
  PlayElementCross(request.position, request.scale);
  return nullptr;
}

CEffect* ByakoRainArm(const SEffectRequest& request) {
  LaunchByakoRain(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kByakoArms[] = {
    {77, ElementBurstArm}, {400, ByakoArm}, {401, ElementCrossArm}, {429, ByakoRainArm}};

}  // namespace

bool RegisterByakoArms(CEffectArmTable& arms) { return RegisterArmList(arms, kByakoArms); }

}  // namespace efEffect
