/*
 * Spawns the puffs of six kinds of ring at random points of a horizontal circle. An arm unpacks a
 * request, taking its scale as the circle's radius and its first parameter as the puffs' half
 * size, and calls the public spawner for that ring. The spawner settles colours, layers and
 * height, and ends in SpawnRing, directly or through SpawnColouredRing. Arms return null because
 * the puffs run by themselves once spawned and leave the caller nothing to hold.
 */
#include "effect/library/auras/aura_rings.h"

#include <cmath>

#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"

namespace efEffect {
namespace {

constexpr int kRingPoints = 10;
constexpr double kRingPuffLifetime = 1.0;
constexpr float kSmokeHeight = 0.6f;
constexpr int kRingOverLayer = 5;
constexpr int kRingUnderLayer = 2;

// One puff to spawn at each point: its colour runs from start to end, and the layer is handed on
// to the billboard.
struct puff_kind_t {
  uint32_t start;
  uint32_t end;
  int layer;
};

// Each point draws its angle, then spawns its puffs there.
template <size_t N>
void SpawnRing(const D3DXVECTOR3& centre, float height, float radius, float halfSize, const puff_kind_t (&puffs)[N]) {
  for (int point = 0; point < kRingPoints; ++point) {
    // The angles are independent draws, not steps of a tenth of a turn, so points can bunch up and
    // two rings differ. Drawing once per point, outside the inner loop, keeps both puffs of a
    // smoke ring on the same spot.
    const float a = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 at(centre.x + radius * std::cos(a), centre.y + height, centre.z + radius * std::sin(a));
    for (const puff_kind_t& puff : puffs) SpawnBallBillboard(at, halfSize, puff.start, puff.end, puff.layer, kRingPuffLifetime);
  }
}

void SpawnColouredRing(const D3DXVECTOR3& centre, float radius, float halfSize, uint32_t colour, int layer) {
  // An end colour of 0 has no alpha either, so 0x3CC85032 runs from alpha 0x3C down to nothing.
  const puff_kind_t puffs[] = {{colour, 0, layer}};
  SpawnRing(centre, 0.0f, radius, halfSize, puffs);
}

constexpr uint32_t kPulseColours[] = {0x00000000, 0xB43232C8, 0x64C86432, 0x78643296,
                                      0x6432C832, 0x64000000, 0x64969632, 0x78C85032};
// Has to equal entry 5 of the table above, since SpawnAuraPulseRing finds the black ring by
// comparing colours. Change both together.
constexpr uint32_t kPulseUnderColour = 0x64000000;

uint32_t ElementColour(int32_t element) {
  switch (element) {
    case 1: return 0x3CC85032;
    case 2:
    case 7: return 0x503232C8;
    case 3: return 0x3232C832;
    case 4: return 0x32969632;
    case 5: return 0x46643296;
    case 6: return 0x3CC86432;
    case 12: return 0x3C000000;
    default: return 0x32FFFFFF;
  }
}

CEffect* RedRingArm(const SEffectRequest& request) {
  SpawnAuraRedRing(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}
CEffect* SmokeRingArm(const SEffectRequest& request) {
  SpawnAuraSmokeRing(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}
CEffect* WateryRingArm(const SEffectRequest& request) {
  SpawnAuraWateryRing(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}
CEffect* BlueSmokeRingArm(const SEffectRequest& request) {
  SpawnAuraBlueSmokeRing(request.position, request.scale, request.param1.AsFloat());
  return nullptr;
}
CEffect* PulseRingArm(const SEffectRequest& request) {
  // This ring takes a second parameter, turned into a whole number, as its index into the pulse
  // colours.
  SpawnAuraPulseRing(request.position, WholeParam(request.param2), request.scale, request.param1.AsFloat());
  return nullptr;
}
CEffect* ElementRingArm(const SEffectRequest& request) {
  SpawnAuraElementRing(request.position, request.variant, request.scale, request.param1.AsFloat());
  return nullptr;
}

}  // namespace

void SpawnAuraRedRing(const D3DXVECTOR3& centre, float radius, float halfSize) {
  SpawnColouredRing(centre, radius, halfSize, 0x3CC85032, kRingOverLayer);
}

void SpawnAuraSmokeRing(const D3DXVECTOR3& centre, float radius, float halfSize) {
  // The first puff runs to black at alpha 0x32 rather than to nothing, which gives the dark edge;
  // the second, at alpha 0x1E, does run out to nothing.
  const puff_kind_t puffs[] = {{0x646464C8, 0x32000000, kRingUnderLayer}, {0x1E6464C8, 0, kRingOverLayer}};
  SpawnRing(centre, kSmokeHeight, radius, halfSize, puffs);
}

void SpawnAuraWateryRing(const D3DXVECTOR3& centre, float radius, float halfSize) {
  SpawnColouredRing(centre, radius, halfSize, 0x506464C8, kRingOverLayer);
}

void SpawnAuraBlueSmokeRing(const D3DXVECTOR3& centre, float radius, float halfSize) {
  const puff_kind_t puffs[] = {{0x643232C8, 0x32000000, kRingUnderLayer}, {0x1E3232C8, 0, kRingOverLayer}};
  SpawnRing(centre, kSmokeHeight, radius, halfSize, puffs);
}

void SpawnAuraPulseRing(const D3DXVECTOR3& centre, int32_t colourIndex, float radius, float halfSize) {
  // The 8 is the length of kPulseColours and must follow it. An index of -1 or 8 takes entry 0, so
  // ten puffs are still spawned, with alpha 0.
  const uint32_t colour = colourIndex >= 0 && colourIndex < 8 ? kPulseColours[colourIndex] : kPulseColours[0];
  SpawnColouredRing(centre, radius, halfSize, colour, colour == kPulseUnderColour ? kRingUnderLayer : kRingOverLayer);
}

void SpawnAuraElementRing(const D3DXVECTOR3& centre, int32_t element, float radius, float halfSize) {
  // The test for 12 goes with the black case in ElementColour: black puffs belong on the under
  // layer, coloured ones on the over layer.
  SpawnColouredRing(centre, radius, halfSize, ElementColour(element), element == 12 ? kRingUnderLayer : kRingOverLayer);
}

bool RegisterAuraRingArms(CEffectArmTable& arms) {
  bool registered = arms.Register(570, RedRingArm);
  // Register stands to the left of && so that it runs even after an earlier id has failed; the
  // result is true only if all six succeeded.
  registered = arms.Register(571, SmokeRingArm) && registered;
  registered = arms.Register(572, WateryRingArm) && registered;
  registered = arms.Register(573, BlueSmokeRingArm) && registered;
  registered = arms.Register(574, PulseRingArm) && registered;
  return arms.Register(699, ElementRingArm) && registered;
}

}  // namespace efEffect
