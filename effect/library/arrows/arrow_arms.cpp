/*
 * Ties effect ids to arrow launches. Templated arms fix the level and the energy look, unpack the
 * request and call one of two launchers: shots take the plain midpoint as apex and add flashes and
 * rings at the start, arcs raise the midpoint and carry a hit level for the arrival. The public
 * launch functions reach the same two launchers without a request. The arms return null, because
 * the arrow registers itself with the effect list, which deletes it when it finishes.
 */
#include "effect/library/arrows/arrow_arms.h"

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/arrows/arrow.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

// Sizes for one shot level. `trail` and `spark` are multiplied by the launch scale; the two ring
// sizes, like the flash, are used as they stand.
struct shot_look_t {
  float trail;
  float spark;
  float flash;  // half size of the muzzle flashes, the same at every scale
  float ring;
  float wide_ring;
};

// Indexed by level - 1. The spark size of 0 at level 1 switches off the streaks along the flight.
constexpr shot_look_t kShotLooks[3] = {
    {0.7f, 0.0f, 4.0f, 10.0f, 20.0f},
    {0.7f, 4.0f, 6.0f, 15.0f, 30.0f},
    {2.1f, 6.0f, 8.0f, 20.0f, 40.0f},
};

struct arc_look_t {
  float trail;
  float spark;
};

constexpr arc_look_t kArcLooks[3] = {{0.2f, 0.0f}, {0.3f, 0.0f}, {0.4f, 3.0f}};

// `level` must be 1 to 3, as it indexes the table unchecked.
void LaunchArrowShot(int level, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy,
                     double flightTime) {
  const shot_look_t& look = kShotLooks[level - 1];
  // The level goes in as shot level with hit level 0, so the arrow sheds head glows and does
  // nothing on arrival. At level 3 and scale 2 the trail is 4.2 wide and the spark size 12.
  new CArrow(from, (from + to) / 2.0f, to, scale, look.trail * scale, look.spark * scale, level, 0, energy,
             flightTime);
  // The energy colour is the arrow's own blue glow with its alpha lowered from 0xFF to 0x64.
  const uint32_t muzzle = energy ? 0x646464C8 : 0x64C86432;
  for (int i = 0; i < 4; ++i) {
    // Drawn anew for each flash, as the four are otherwise identical and share one place.
    const float rotation = kFullTurn * DrawAmount();
    SpawnGrowingGlow("hit1", from, muzzle, rotation, EaseSqrt, look.flash, look.flash, kFlashLifetime, 0.0);
  }
  const D3DXVECTOR3 flight = to - from;
  D3DXVECTOR3 d;
  D3DXVec3Normalize(&d, &flight);
  SpawnPrimitive("circle_11", from, 0.4, look.ring, muzzle, &d);
  // The same ring again, delayed by 0.08 s so that it follows the first. SpawnPrimitive may give
  // null, hence the test.
  if (CPrimitive* late = SpawnPrimitive("circle_11", from, 0.4, look.ring, muzzle, &d)) DelayParticle(*late, 0.08);
  SpawnPrimitive("circle_04", from, 0.4, look.wide_ring, 0x64FFFFFF, &d);
}

// The level goes in as hit level with shot level 0, which gives the plain launch sounds, no head
// glows and a burst on arrival. The effect list deletes the arrow, so the returned pointer serves
// for settings made right after the launch.
CArrow* LaunchArcArrow(int level, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale,
                       bool energy, double flightTime) {
  const arc_look_t& look = kArcLooks[level - 1];
  // The height is added to the midpoint, not to the higher end: from y = 0 to y = 10 with a height
  // of 5 the apex lies at y = 10.
  const D3DXVECTOR3 apex = (from + to) / 2.0f + D3DXVECTOR3(0.0f, arcHeight, 0.0f);
  return new CArrow(from, apex, to, scale, look.trail * scale, look.spark * scale, 0, level, energy, flightTime);
}

double FlightTime(const SEffectRequest& request) { return request.param1.AsFloat(); }

template <int kLevel, int kEnergy>
CEffect* ShotArm(const SEffectRequest& request) {
  // kEnergy -1: energy when the request's second value is not 0.
  const bool energy = kEnergy < 0 ? request.param2.AsFloat() != 0.0f : kEnergy != 0;
  LaunchArrowShot(kLevel, request.position, request.target, request.scale, energy, FlightTime(request));
  return nullptr;
}

// Here the request's second value is the arc height, whereas a ShotArm with kEnergy -1 reads it as
// the energy switch.
template <int kLevel, bool kEnergy>
CArrow* ArcArrowOf(const SEffectRequest& request) {
  return LaunchArcArrow(kLevel, request.position, request.target, request.param2.AsFloat(), request.scale, kEnergy,
                        FlightTime(request));
}

template <int kLevel, bool kEnergy>
CEffect* ArcArm(const SEffectRequest& request) {
  ArcArrowOf<kLevel, kEnergy>(request);
  return nullptr;
}

CEffect* ImpactArcArm(const SEffectRequest& request) {
  // Set before the arrow's first update, so Arrive sees it and spawns the impact in place of the
  // level 3 burst.
  ArcArrowOf<3, false>(request)->impact = true;
  return nullptr;
}

CEffect* LeafArcArm(const SEffectRequest& request) {
  ArcArrowOf<2, false>(request)->leaf_burst = true;
  return nullptr;
}

// Several ids may share one arm. Only 69 to 71 let the request choose energy; 274 to 276 and 271
// to 273 have it fixed on. Rows name no `reads`, so each keeps the default as_given.
constexpr library_arm_t kArrowArms[] = {
    {69, ShotArm<1, -1>},        {70, ShotArm<2, -1>},        {71, ShotArm<3, -1>},        {237, ShotArm<1, 0>},
    {327, ShotArm<1, 0>},        {238, ShotArm<2, 0>},        {328, ShotArm<2, 0>},        {239, ShotArm<3, 0>},
    {329, ShotArm<3, 0>},        {274, ShotArm<1, 1>},        {275, ShotArm<2, 1>},        {276, ShotArm<3, 1>},
    {74, ArcArm<1, false>},      {225, ArcArm<1, false>},     {265, ArcArm<1, false>},     {324, ArcArm<1, false>},
    {75, ArcArm<2, false>},      {226, ArcArm<2, false>},     {245, ArcArm<2, false>},     {266, ArcArm<2, false>},
    {325, ArcArm<2, false>},     {76, ArcArm<3, false>},      {227, ArcArm<3, false>},     {267, ArcArm<3, false>},
    {326, ArcArm<3, false>},     {379, ArcArm<3, false>},     {615, ImpactArcArm},         {271, ArcArm<1, true>},
    {272, ArcArm<2, true>},      {273, ArcArm<3, true>},      {593, LeafArcArm},
};

}  // namespace

void LaunchArrowShot1(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime) {
  LaunchArrowShot(1, from, to, scale, energy, flightTime);
}
void LaunchArrowShot2(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime) {
  LaunchArrowShot(2, from, to, scale, energy, flightTime);
}
void LaunchArrowShot3(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float scale, bool energy, double flightTime) {
  LaunchArrowShot(3, from, to, scale, energy, flightTime);
}

// The public arc launches pass energy as false; in this table energy arcs come only from ids 271
// to 273.
CArrow* LaunchArcArrow1(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale,
                        double flightTime) {
  return LaunchArcArrow(1, from, to, arcHeight, scale, false, flightTime);
}
CArrow* LaunchArcArrow2(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale,
                        double flightTime) {
  return LaunchArcArrow(2, from, to, arcHeight, scale, false, flightTime);
}
// With `impact` false the arrow keeps the ordinary level 3 burst.
CArrow* LaunchArcArrow3(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float arcHeight, float scale, bool impact,
                        double flightTime) {
  CArrow* arrow = LaunchArcArrow(3, from, to, arcHeight, scale, false, flightTime);
  arrow->impact = impact;
  return arrow;
}

bool RegisterArrowArms(CEffectArmTable& arms) { return RegisterArmList(arms, kArrowArms); }

}  // namespace efEffect
