/*
 * Turns effect requests into launches of spears, by id. The arms differ in where blades hover, how
 * their starts are staggered and which of them burst; the flight itself is left to CFireSpear.
 * Delays are put on the spear's own clock, while sounds are queued at launch with delays worked
 * out from the same rise and hold times, so changing one means changing the other.
 */
#include <cmath>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/talismans/blade_burst.h"
#include "effect/library/talismans/fire_spear.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {
namespace {

constexpr float kSpearPi = 3.1415927f;

// The unit vector from the caster towards the target over the ground.
D3DXVECTOR3 GroundHeading(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  // Dropping y keeps the heading level whatever the height difference. A target straight above or
  // below gives a zero vector, and the shoulder point then lies directly over the caster.
  const D3DXVECTOR3 flat(to.x - from.x, 0.0f, to.z - from.z);
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &flat);
  return n;
}

float HoverHeight() { return DrawAmount() * 0.4f + 0.9f; }

// Over the caster's shoulder: 3.25 and a further 2.5 behind, 5 h up.
D3DXVECTOR3 ShoulderPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& n) {
  const float h = HoverHeight();
  // The two offsets add up to 5.75 behind; h = 1.1 lifts the point by 5.5.
  return p - 3.25f * n - 2.5f * n + D3DXVECTOR3(0.0f, 2.0f * 2.5f * h, 0.0f);
}

// Both rains use the same parity for impact and rings, so the spears burst and the swords do not.
const char* RainBlade(int i) { return i % 2 == 0 ? "spear_n" : "sword_n"; }

// The clock reaches zero after delay seconds, which shifts rise, throw and trail together.
void StartSpear(CFireSpear* spear, double delay) { spear->elapsed = -delay; }

CEffect* ShoulderSpearArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const D3DXVECTOR3 hold = ShoulderPoint(p, GroundHeading(p, request.target));
  // An impact size of 0 makes the spear skip its burst and -1.0 leaves it without a trail; the
  // throw, with three ring bursts, comes 1 s after launch.
  new CFireSpear("spear_p", p, hold, request.target, 5.0f, 0.0f, 3, 0.5, 0.5, 0.25, -1.0);
  PlayEffectSound("ef075b", 100);
  PlayEffectSound("ef109b", 100);
  return nullptr;
}

// The blade is a template parameter so that both variants are plain functions the arm table can
// hold.
template <bool Sword>
CEffect* SingleSpearArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const D3DXVECTOR3 hold = ShoulderPoint(p, GroundHeading(p, request.target));
  new CFireSpear(Sword ? "sword_n" : "spear_n", p, hold, request.target, 3.0f, 0.0f, 0, 0.3, 0.05, 0.25, -1.0);
  return nullptr;
}

CEffect* SpearFanArm(const SEffectRequest& request) {
  constexpr double kDelayTenths[9] = {0.4, 0.1, 0.3, 0.2, 0.0, 0.35, 0.05, 0.25, 0.15};
  const D3DXVECTOR3& p = request.position;
  const D3DXVECTOR3 n = GroundHeading(p, request.target);
  for (int i = 0; i < 9; ++i) {
    D3DXMATRIX turn;
    // Turns run from -90 degrees at i = 0 through 0 at i = 4 to +90 at i = 8, in steps of 22.5.
    D3DXMatrixRotationY(&turn, static_cast<float>(i) * kSpearPi / 8.0f - kSpearPi / 2.0f);
    D3DXVECTOR3 v;
    D3DXVec3TransformNormal(&v, &n, &turn);
    const float h = HoverHeight();
    const D3DXVECTOR3 hold = p - 6.5f * v - 5.0f * n + D3DXVECTOR3(0.0f, 5.0f * h, 0.0f);
    // Doubled, the table spans 0 to 0.8 s: the middle spear goes first and i = 0 last. A delay
    // above 1.6 would make the trail start passed below negative, which means no trail.
    const double delay = 2.0 * kDelayTenths[i];
    // Every trail starts 1.6 s after the launch.
    StartSpear(new CFireSpear("spear_f", p, hold, request.target, 5.0f, request.scale, 1, 0.5, 1.5, 0.25,
                              1.6 - delay),
               delay);
  }
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef109b", 100);
  return nullptr;
}

CEffect* SwordRainArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  for (int i = 0; i < 30; ++i) {
    const bool even = i % 2 == 0;
    const float theta = DrawBelowOne() * kFullTurn;
    // The square root evens out the blades over the disc's area; the plain draw would crowd them
    // at the centre.
    const float rho = 13.0f * std::sqrt(DrawAmount());
    const D3DXVECTOR3 out(std::cos(theta), 0.0f, std::sin(theta));
    const D3DXVECTOR3 high(0.0f, 13.0f, 0.0f);
    // Hold and target points share a bearing and lie 7 apart, so a blade slants inwards by 7 while
    // it drops 13.
    StartSpear(new CFireSpear(RainBlade(i), p + high, p + (rho + 8.0f) * out + high, p + (rho + 1.0f) * out, 5.0f,
                              even ? request.scale : 0.0f, even ? 1 : 0, 0.5, 1.0, 0.2, -1.0),
               0.01 * i);
  }
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef109b", 100);
  for (const char* name : {"ef060", "ef061", "ef803"}) PlayEffectSound(name, 100, 1.5);
  return nullptr;
}

CEffect* SwordRainAtTargetArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const D3DXVECTOR3& t = request.target;
  const D3DXVECTOR3 away = p - t;
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &away);
  for (int i = 0; i < 60; ++i) {
    const bool even = i % 2 == 0;
    const float theta = DrawBelowOne() * kFullTurn;
    const float rho = 14.0f * std::sqrt(DrawAmount());
    const D3DXVECTOR3 out(std::cos(theta), 0.0f, std::sin(theta));
    // The same rho * out is added to the target, so the blades come down in the pattern they
    // hovered in.
    const D3DXVECTOR3 base = p + 7.0f * n + rho * out;
    const D3DXVECTOR3 hold = base + D3DXVECTOR3(0.0f, 6.5f + 6.5f * DrawAmount(), 0.0f);
    StartSpear(new CFireSpear(RainBlade(i), p, hold, t + rho * out, 5.0f, even ? request.scale : 0.0f, even ? 1 : 0,
                              0.5, 1.25, 0.25, -1.0),
               0.01 * i);
  }
  PlayEffectSound("ef075", 100);
  PlayEffectSound("ef109b", 100);
  // The first blade is thrown at 1.75 s and arrives at 2.0; the last starts 0.59 s later and
  // arrives at 2.59, so the second round of sounds falls among the arrivals.
  for (const double delay : {1.75, 2.25}) {
    for (const char* name : {"ef060", "ef061", "ef803", "sb022"}) PlayEffectSound(name, 100, delay);
  }
  return nullptr;
}

// The first value is the burst's height.
CEffect* BladeBurstArm(const SEffectRequest& request) {
  PlayBladeBurst(request.position, request.param1.AsFloat(), request.scale);
  return nullptr;
}

constexpr library_arm_t kFireSpearArms[] = {
    {444, BladeBurstArm},
    {436, ShoulderSpearArm}, {438, SwordRainArm},          {439, SpearFanArm},
    {440, SwordRainAtTargetArm}, {448, SingleSpearArm<false>}, {449, SingleSpearArm<true>},
};

}  // namespace

bool RegisterFireSpearArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFireSpearArms); }

}  // namespace efEffect
