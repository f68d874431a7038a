/*
 * Runs a chanting aura as a controller that spawns separate billboards on two timers. Update
 * counts the ticks that fell in the last step and makes streaks for each, plus rings within a
 * narrower window, and reports the end once the lifetime is reached. The setters change the
 * position, scale and alpha used for later spawns. The launch functions below turn an element
 * number into three colours and differ in where they read it and the lifetime.
 */
#include "effect/library/auras/aria.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kAriaRingLayer = 5;
constexpr double kAriaRingPeriod = 0.2;
constexpr double kAriaRingLife = 0.6;
constexpr double kAriaStreakPeriod = 0.03;
constexpr double kDefaultAriaLifetime = 1.2;

struct aria_colours_t {
  uint32_t outer, inner_a, inner_b;
};

// Colours carry no alpha; it is added at each spawn from the aura's current level.
aria_colours_t ElementAriaColours(int element) {
  switch (element) {
    case 1: return {0xFF6446, 0xC83232, 0xC86432};
    case 2: return {0x6464C8, 0x3232C8, 0x643296};
    case 3: return {0x64F064, 0x64F064, 0x32C832};
    case 4: return {0x969632, 0xC89664, 0x3C3C14};
    case 5: return {0xC86496, 0x643296, 0x28143C};
    case 6: return {0xC86432, 0x502814, 0x502814};
    case 7: return {0x5FBEFF, 0x6464C8, 0x3232C8};
    default: return {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  }
}

// trunc(value), 0 (no element) for what no int holds.
int ElementOf(float value) {
  // NaN fails this comparison too and gives 0. The bound lies within the range of int, so the cast
  // is defined: 3.9 becomes 3.
  return std::fabs(value) < 1.0e9f ? static_cast<int>(value) : 0;
}

}  // namespace

CAria::CAria(const D3DXVECTOR3& positionIn, uint32_t outerColour, uint32_t innerColourA, uint32_t innerColourB,
             double lifetimeIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lifetime(lifetimeIn),
      position(positionIn.x, positionIn.y, positionIn.z - 1.0f),
      size(0.75f * sizeIn),
      outer_colour(outerColour & 0x00FFFFFFu),
      inner_colours{innerColourA & 0x00FFFFFFu, innerColourB & 0x00FFFFFFu} {
  PlayEffectSound("ef805", 100);
}

// Takes the point as given; the shift of one unit towards −z belongs to the constructor alone.
void CAria::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CAria::SetScale(float value) { scale = value; }
// An alpha outside a byte would spill into the colour.
void CAria::SetAlive(int level) { alpha = std::clamp(level, 0, 255); }
void CAria::SetFlag(int value, int) { rings = value != 0; }

bool CAria::Update(double dt) {
  // With the default 1.2 s, rings start between 0.3 and 1.1 s, and a lifetime of 0.4 s or less has
  // none. However many ticks a step holds, it makes one ring at most, while the streaks below make
  // up for every tick. A late ring lives 0.6 s and so outlasts the aura.
  if (rings && elapsed > 0.3 && elapsed < lifetime - 0.1 && TickCount(elapsed, dt, kAriaRingPeriod) != 0) SpawnRing();
  const uint64_t ticks = TickCount(elapsed, dt, kAriaStreakPeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    // The outer colour gets long, hair-thin streaks, the inner two shorter ones with ten times the
    // width factor.
    SpawnStreak(outer_colour, 3.0f, 0.005f);
    SpawnStreak(inner_colours[0], 1.6f, 0.05f);
    SpawnStreak(inner_colours[1], 1.6f, 0.05f);
  }
  return elapsed < lifetime;
}

void CAria::SpawnRing() {
  // The colour was masked to RGB when stored, so the alpha can simply be merged in.
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | outer_colour;
  CBillboard* ring = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, colour, 0.0f), kAriaRingLayer, kAriaRingLife),
      "circle_17");
  if (ring == nullptr) return;
  // `size` already holds 0.75 of the size asked, so at scale 1 a ring grows from nothing to 1.8
  // times that.
  const float grown = 2.4f * scale * size;
  SetSizeTrack(*ring, EaseSquare, grown, grown);
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.7f}};
  ring->depthTest = false;
}

void CAria::SpawnStreak(uint32_t rgb, float length, float widthFactor) {
  const float r = (length + DrawAmount()) * scale * size;
  // Width is a share of the streak's own length, so proportions hold at any scale.
  const float halfWidth = (widthFactor + widthFactor * DrawAmount()) * r;
  // Multiplying before dividing keeps the integer result from dropping to 0. The random part is
  // 160 to 254: alpha 128 gives 80 to 127, and even 255 stays within a byte, so the shift cannot
  // lose bits.
  const uint32_t level = (velkor::random_u32() % 95u + 160u) * static_cast<uint32_t>(alpha) / 255u;
  const float rotation = kFullTurn * DrawBelowOne();
  const float pivot = 1.8f + 0.6f * DrawAmount();
  // This is the spark's own lifetime and hides the aura's member of the same name.
  const double lifetime = 0.5 + 0.1 * RandomUnit();
  SpawnConvergingSpark(position, level << 24 | rgb, halfWidth, r, rotation, pivot, lifetime);
}

CAria* LaunchElementAria(const D3DXVECTOR3& position, int element, float size, double lifetime) {
  const aria_colours_t colours = ElementAriaColours(element);
  return new CAria(position, colours.outer, colours.inner_a, colours.inner_b, lifetime, size);
}

CAria* LaunchRequestAria(const SEffectRequest& request) {
  const float lifetime = request.param2.AsFloat();
  // Exactly 0 selects the default; a negative lifetime is passed on and ends the aura at its first
  // update.
  return LaunchElementAria(request.position, ElementOf(request.param1.AsFloat()), request.scale,
                           lifetime == 0.0f ? kDefaultAriaLifetime : lifetime);
}

namespace {

// The wrapper is needed because a function returning CAria* does not convert to a pointer to one
// returning CEffect*.
CEffect* RequestAriaArm(const SEffectRequest& request) { return LaunchRequestAria(request); }

CEffect* ElementAriaArm(const SEffectRequest& request) {
  // Here the element is the request's variant and the lifetime is the first value, with no default
  // for 0.
  return LaunchElementAria(request.position, request.variant, request.scale, request.param1.AsFloat());
}

constexpr library_arm_t kAriaArms[] = {
    {129, RequestAriaArm},
    {332, RequestAriaArm},
    {662, ElementAriaArm},
};

}  // namespace

bool RegisterAriaArms(CEffectArmTable& arms) { return RegisterArmList(arms, kAriaArms); }

}  // namespace efEffect
