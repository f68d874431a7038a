/*
 * Flies a shrinking ball along a straight path and builds the fireball skill around it.
 * LaunchElementFireball creates flash, puffs, ball and arrival fires in one call; whatever belongs
 * to the landing waits out the flight time on its own delay, so nothing has to signal the arrival.
 * The visible ball moves by its own tracks, while CFireball only lays the trail and counts down
 * the flight.
 */
#include "effect/library/fire/fireball.h"

#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/fire/fire.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/rising_smoke.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr double kTrailPeriod = 0.025;
constexpr double kPuffLife = 0.4;
constexpr float kDefaultFireballSize = 3.0f;

// The two shine colours are plain RGB with a zero top byte; the other three carry their alpha.
struct fireball_colours_t {
  uint32_t shineA;
  uint32_t shineB;
  uint32_t ball;
  uint32_t fireA;
  uint32_t fireB;
};

fireball_colours_t FireballColours(int kind) {
  switch (kind) {
    case 1: return {0xC86432, 0xC83232, 0xC8C85032, 0xA0C85032, 0xC8F0321F};
    case 4: return {0x969632, 0xC86432, 0x96969632, 0x78969632, 0xC8FFD700};
    case 5: return {0xC86496, 0x643296, 0x96C86496, 0x78C86496, 0xC8C86496};
    case 7: return {0x6464C8, 0x3232C8, 0x966464C8, 0x786464C8, 0xC81F32F0};
    default: return {0xFFFFFF, 0xFFFFFF, 0x96FFFFFF, 0x78FFFFFF, 0xC8FFFFFF};
  }
}

// The comparison is false for NaN as well, so callers are left with 0 or a positive time.
double SafeFlightTime(double flightTime) { return flightTime > 0.0 ? flightTime : 0.0; }

// A rising puff that also drifts by `drift` per second of its life.
void SpawnDriftingPuff(const D3DXVECTOR3& at, uint32_t colour, float size, const D3DXVECTOR3* drift) {
  CBillboard* puff = SpawnRisingSmoke(at, colour, kPuffLife, size, size, 1.0f);
  if (puff == nullptr || drift == nullptr) return;
  // The track takes an end point and not a speed, so the drift is multiplied by the puff's 0.4 s
  // life. A drift of 2.5 along x moves the puff 1 unit along x while it climbs by its size.
  const D3DXVECTOR3 end = at + *drift * static_cast<float>(kPuffLife) + D3DXVECTOR3(0.0f, size, 0.0f);
  puff->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
}

D3DXVECTOR3 DrawPuffDirection() {
  const float elevation = DrawBelowOne() * kFullTurn;
  const float azimuth = DrawBelowOne() * kFullTurn;
  return DirectionFromAngles(azimuth, elevation);
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

void LightArrivalFire(const D3DXVECTOR3& at, const fireball_colours_t& colours, float k, int count, double delay) {
  // The fire exists from now on, but its clock starts below zero and it waits `delay` seconds.
  auto* fire = new CFire(at, k, k, 0.5f, 12.0f, count, colours.fireA, colours.fireB, false, 0.03, 1.6);
  fire->elapsed = -delay;
}

CEffect* ElementFireballArm(const SEffectRequest& request) {
  LaunchElementFireball(request.position, request.target, request.variant,
                        static_cast<double>(request.param1.AsFloat()), request.scale);
  return nullptr;
}

// Kind is a template argument so that each id gets a plain function for the table; the request's
// variant and scale are not read.
template <int Kind>
CEffect* FixedFireballArm(const SEffectRequest& request) {
  LaunchElementFireball(request.position, request.target, Kind, static_cast<double>(request.param1.AsFloat()),
                        kDefaultFireballSize);
  return nullptr;
}

constexpr library_arm_t kFireballArms[] = {
    {672, ElementFireballArm}, {78, FixedFireballArm<1>}, {79, FixedFireballArm<7>}};

}  // namespace

CFireball::CFireball(const D3DXVECTOR3& startPointIn, const D3DXVECTOR3& endPointIn, uint32_t colourIn,
                     double flightTimeIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      flightTime(SafeFlightTime(flightTimeIn)),
      startPoint(startPointIn),
      endPoint(endPointIn),
      size(sizeIn),
      colour(colourIn) {
  // A flight time of 0 builds no ball, as its life would be 0, but the launch sounds still play.
  if (flightTime > 0.0) {
    auto made = std::make_unique<CBBAfter>(WholeTextureDesc(startPoint, size, size, colour, 0.0f), 5, flightTime);
    // Images 0.033 s apart that last 0.3 s leave about nine behind the ball at a time.
    made->afterImageInterval = 0.033;
    made->afterImageLife = 0.3;
    if (CBBAfter* ball = RegisterWithTexture(std::move(made), "smoke")) {
      ball->positionTrack = {MotionLerp3, EaseLinear, {endPoint.x, endPoint.y, endPoint.z}, {}};
      SetSizeTrack(*ball, EaseLinear, 0.0f, 0.0f);
      SetEnvelope(*ball, 0.1f, 1.0f);
    }
  }
  PlayEffectSound("ef064", 100);
  PlayEffectSound("ef063", 100);
}

bool CFireball::Update(double dt) {
  // Also guards the division by flightTime below.
  if (!(flightTime > 0.0)) return false;
  const double step = GatedStep(*this, dt);
  const uint64_t puffs = TickCount(elapsed, step, kTrailPeriod);
  for (uint64_t j = 0; j < puffs; ++j) {
    // Each puff goes where the ball was at its own tick, so a long frame spreads its puffs along
    // the path instead of stacking them. With a flight of 0.5 s, elapsed 0.3 and a step of 0.05,
    // the first two lie at 0.5 and 0.55 of the way.
    const auto t = static_cast<float>((elapsed - step + kTrailPeriod * static_cast<double>(j)) / flightTime);
    const D3DXVECTOR3 at = startPoint + (endPoint - startPoint) * t;
    SpawnDriftingPuff(at, colour, velkor::draw_uniform_real({0.7f, 0.8f}) * size, nullptr);
  }
  return elapsed < flightTime;
}

void LaunchElementFireball(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int kind, double flightTime, float size) {
  const float s = size == 0.0f ? kDefaultFireballSize : size;
  // The ball and the landing must share this value, or the fires would not light as the ball
  // arrives.
  const double tau = SafeFlightTime(flightTime);
  const fireball_colours_t colours = FireballColours(kind);
  SpawnShineFlash(from, colours.shineA, 2.0f * s, colours.shineB, 0.5, 0.0);
  const D3DXVECTOR3 n = Unit(to - from);
  // Adding three times the flight direction bends the random one forward, to within about 20
  // degrees of the path. Each puff is then bent towards lean in the same way, so they leave as one
  // loose jet.
  const D3DXVECTOR3 lean = Unit(DrawPuffDirection() + n * 3.0f);
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 w = DrawPuffDirection();
    const D3DXVECTOR3 drift = Unit(w + lean * 3.0f) * (2.0f + DrawAmount());
    SpawnDriftingPuff(from, colours.ball, velkor::draw_uniform_real({0.3f, 0.4f}) * s, &drift);
  }
  new CFireball(from, to, colours.ball, tau, s);
  // The row runs along z whichever way the ball flew, with a fixed spacing of 7. At size 3 the
  // middle fire has k 4 and lights on arrival; the pairs at 7 and 14 units have k 3 and follow
  // 0.15 and 0.3 s later.
  for (int i = 0; i < 3; ++i) {
    const float k = i == 0 ? 4.0f * s / 3.0f : s;
    const double delay = tau + 0.15 * i;
    const D3DXVECTOR3 along(0.0f, 0.0f, 7.0f * static_cast<float>(i));
    LightArrivalFire(to + along, colours, k, i == 0 ? 18 : 0, delay);
    if (i != 0) LightArrivalFire(to - along, colours, k, 0, delay);
  }
  for (const char* name : {"ef063", "ef064", "ef704", "ef703"}) PlayEffectSound(name, 100, tau);
}

bool RegisterFireballArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFireballArms); }

}  // namespace efEffect
