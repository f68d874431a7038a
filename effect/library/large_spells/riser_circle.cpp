/*
 * Lays out two ground patterns, a circle of risers and rings of fires, entirely within one call
 * each. No controller follows them: the loops compute points on the horizontal plane around the
 * centre and give each riser or fire a negative clock as its start delay. The apparent march
 * outwards and around the rim comes only from how those delays grow with the loop index, so
 * changing a step count also changes the timing.
 */
#include "effect/library/large_spells/riser_circle.h"

#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/fire/fire.h"
#include "effect/library/fire/flame_spiral.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/auras/upper.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kCircleLayer = 5;
constexpr int kRiserLayer = 5;
constexpr uint32_t kCircleRed = 0xC8C83232;
const D3DXVECTOR3 kCircleAxis(0.0f, 1.0f, 0.0f);
// In degrees 90, 306, 162, 378 and 234: successive entries are 216 degrees apart, which places the
// five spokes evenly, 72 degrees from neighbour to neighbour.
constexpr float kSpokeAngles[5] = {1.57079637f, 5.34070778f, 2.82743359f, 6.59734488f, 4.08407068f};
// A fiftieth of a full turn, 7.2 degrees; the rim loop's 50 steps depend on it to close the
// circle.
constexpr float kRimStep = 0.125663713f;
constexpr float kRimStart = 1.57079637f;

// Channels as floats of 0-255, packed by clamping and rounding.
uint32_t RiserColour(float red, float green) {
  // Blue 50 and alpha 200 are fixed. Red 200 with green 50 gives 0xC8C83232, the same colour as
  // the circle face starts with.
  return PackColor({red / 255.0f, green / 255.0f, 50.0f / 255.0f, 200.0f / 255.0f});
}

void SpawnRiser(const D3DXVECTOR3& at, float s, uint32_t colour, double delay) {
  std::make_unique<CUpper>(at, s, colour, 1.0f, false, kRiserLayer).release()->elapsed = -delay;
}

void SpawnCircleFace(const D3DXVECTOR3& P, float R) {
  CPrimitive* circle = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(P, R, R, kCircleRed, 0.0f), kCircleLayer, true, kCircleAxis, 2.5),
      "magic_00");
  if (circle == nullptr) return;
  const float_color_t green = UnpackColor(0xC832C832);
  circle->colorTrack = {MotionLerp4, EaseLinear, {green[0], green[1], green[2], green[3]}, {}};
  SetEnvelope(*circle, 0.4f, 0.8f);
  circle->depthTest = true;
}

CEffect* UpperCircleArm(const SEffectRequest& request) {
  SpawnUpperCircle(request.position, request.scale);
  return nullptr;
}

CEffect* FireRingsArm(const SEffectRequest& request) {
  SpawnFireRings(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kRiserCircleArms[] = {{423, UpperCircleArm}, {680, FireRingsArm}};

}  // namespace

void SpawnUpperCircle(const D3DXVECTOR3& P, float s) {
  const float R = 16.0f * s;
  SpawnCircleFace(P, R);
  // Eleven steps from the centre to the rim, inclusive. At i = 0 the five risers share the centre
  // point; at i = 5 they stand at 8 times s after 0.25 s, and the rim is reached at 0.5 s.
  for (int i = 0; i <= 10; ++i) {
    const float f = static_cast<float>(i) / 10.0f;
    const float r = f * R;
    const uint32_t c = RiserColour(200.0f, 50.0f + 3.0f * static_cast<float>(i));
    for (float angle : kSpokeAngles) {
      SpawnRiser(P + D3DXVECTOR3(r * std::cos(angle), 0.0f, r * std::sin(angle)), s, c, 0.5 * f);
    }
  }
  // Two fronts start at opposite points and each goes a full turn in 2 s, the last step landing on
  // its first point again. Red falls from 200 to 50 as green climbs from 50 to 200, so the step
  // limit also keeps the channels in range.
  for (int i = 0; i <= 50; ++i) {
    const float theta = static_cast<float>(i) * kRimStep + kRimStart;
    const D3DXVECTOR3 offset(R * std::cos(theta), 0.0f, R * std::sin(theta));
    const uint32_t c = RiserColour(200.0f - 3.0f * static_cast<float>(i), 50.0f + 3.0f * static_cast<float>(i));
    SpawnRiser(P + offset, s, c, 0.04 * i);
    SpawnRiser(P - offset, s, c, 0.04 * i);
  }
  for (int i = 0; i < 2; ++i) {
    for (const char* name : {"ef064", "ef109", "ef802"}) PlayEffectSound(name, 100, 0.15 * i);
  }
  PlayEffectSound("ef104", 100, 0.0);
  PlayEffectSound("ef104", 100, 0.5);
}

void SpawnFireRings(const D3DXVECTOR3& P, float s) {
  SpawnFlameSpiral(P, s, 2.0f);
  for (int j = 1; j <= 3; ++j) {
    const float radius = 6.0f * s * static_cast<float>(j);
    for (int i = 0; i < 8; ++i) {
      // Eight fires 45 degrees apart. The middle ring is shifted by 22.5 degrees, so its fires
      // stand between those of the inner and outer rings.
      const float a = static_cast<float>(i) * 0.785398185f + (j == 2 ? 0.392699093f : 0.0f);
      const D3DXVECTOR3 at = P + D3DXVECTOR3(radius * std::cos(a), 0.0f, radius * std::sin(a));
      // Smoke and heat waves only: no flame blobs.
      auto fire = std::make_unique<CFire>(at, 2.4f * s, 3.0f * s, 0.0f, 0.0f, 24, 0xA0C85032, 0xC8F0321F, false,
                                          0.04, 0.8);
      // The rings start at 1.35, 1.5 and 1.65 s, after the spiral has begun and the sounds at 1.0
      // s have led in.
      fire.release()->elapsed = -(1.2 + 0.15 * j);
    }
  }
  PlayEffectSound("ef078b", 100, 1.0);
  PlayEffectSound("ef079", 100, 1.0);
}

bool RegisterRiserCircleArms(CEffectArmTable& arms) { return RegisterArmList(arms, kRiserCircleArms); }

}  // namespace efEffect
