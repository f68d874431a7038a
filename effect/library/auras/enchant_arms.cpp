/*
 * Turns requests into the enchantment glow and flashes, and lists the ids that start them.
 * RainbowEnchantArm returns an effect that the caller has to hold, whereas the other arms start
 * theirs and return null.
 */
#include <cmath>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/auras/enchant.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/auras/upper.h"

namespace efEffect {
namespace {

// A rainbow pillar unless `param1` is set; the glow is handed back unlisted.
CEffect* RainbowEnchantArm(const SEffectRequest& request) {
  // Used twice, as the pillar's rise and as a factor for the glow: a scale of 2 and a rise of 1.5
  // give a glow of size 3.
  const float rise = request.param2.AsFloat();
  if (request.param1.AsFloat() == 0.0f) new CUpper(request.position, request.scale, 0xc8000000, rise, true, 5);
  // The RGB of 0 is what puts the glow's sparks on the colour cycle; the alpha of 0x64 is kept.
  return new CEffectEnchant(request.position, 0x64000000, rise * request.scale);
}

CEffect* OrangeOliveSparksArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  // Here the scale is the radius of the ring and the first parameter the size of sparks and puffs.
  const float size = request.param1.AsFloat();
  SpawnEnchantSpark(p, 0x64C86432, request.scale, size);
  SpawnEnchantSpark(p, 0x64969632, request.scale, size);
  for (int i = 0; i < 6; ++i) {
    const float a = kFullTurn * DrawBelowOne();
    const D3DXVECTOR3 at(p.x + request.scale * std::cos(a), p.y, p.z + request.scale * std::sin(a));
    // Even turns are orange and odd ones olive, three puffs of each, at random points of the
    // circle.
    SpawnBallBillboard(at, 0.5f * size, i % 2 == 0 ? 0x5AC86432 : 0x3C969632, 0, 5, 1.0);
  }
  return nullptr;
}

template <uint32_t Color>
CEffect* SparkleFlashArm(const SEffectRequest& request) {
  SpawnSparkleFlash(request.position, Color, request.scale);
  return nullptr;
}

CEffect* RingConcentrateArm(const SEffectRequest& request) {
  SpawnRingConcentrate(request.position, request.variant);
  return nullptr;
}

// Ids 407 and 408 share one arm; the colour comes from the request's variant, not from the id.
constexpr library_arm_t kEnchantArms[] = {
    {177, SparkleFlashArm<0xC8FFFFFFu>},
    {372, RainbowEnchantArm},
    {407, RingConcentrateArm},
    {408, RingConcentrateArm},
    {560, SparkleFlashArm<0xC8FF4646u>},
    {561, SparkleFlashArm<0xC8DCDC28u>},
    {562, SparkleFlashArm<0xC8648CFFu>},
    {563, SparkleFlashArm<0xC8A028FFu>},
    {564, SparkleFlashArm<0xC8C8C8C8u>},
    {687, OrangeOliveSparksArm},
};

}  // namespace

bool RegisterEnchantArms(CEffectArmTable& arms) { return RegisterArmList(arms, kEnchantArms); }

}  // namespace efEffect
