/*
 * Maps effect ids to cures and revivals: each arm reads position, scale and sometimes param1 from
 * the request, builds the effect and returns null, because these effects register themselves on
 * construction.
 */
#include <cmath>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/heal/area_healing.h"
#include "effect/library/arm_list.h"
#include "effect/library/heal/cure_revival.h"

namespace efEffect {
namespace {

template <uint32_t Color>
CEffect* CureArm(const SEffectRequest& request) {
  // The spread of 1.0 selects the narrow form, which needs a value above 1.0 to turn wide.
  std::make_unique<CCureBadStatus>(request.position, Color, 1.0f, request.scale).release();
  return nullptr;
}

CEffect* CureShowerArm(const SEffectRequest& request) {
  PlayCureShower(request.position, request.scale);
  return nullptr;
}

// Here param1 is the height of the blue healing, not a wave count as in the revival arms.
CEffect* HealingCureArm(const SEffectRequest& request) {
  PlayHealingBlue(request.position, request.scale, request.param1.AsFloat());
  return CureArm<0x78FFFFFF>(request);
}

// The wave count truncated; a value no int holds (NaN included) counts as none.
int WaveCount(float value) {
  // Written as a negated "less than" so that NaN, which fails every comparison, also lands here.
  // The bound is the largest float below 2^31, so the cast cannot overflow.
  if (!(std::fabs(value) < 2147483520.0f)) return 0;
  return static_cast<int>(value);
}

template <bool Bright, bool Flash>
CEffect* RequestedRevivalArm(const SEffectRequest& request) {
  const float s = request.scale;
  std::make_unique<CRevival>(request.position, WaveCount(request.param1.AsFloat()), Flash ? s : 0.0f, Bright, s)
      .release();
  return nullptr;
}

// The flash size comes in tenths because the template takes an int: 20 means 2.0, and 0 leaves the
// flash out.
template <int Waves, int FlashTenths>
CEffect* RevivalArm(const SEffectRequest& request) {
  const float flash = static_cast<float>(FlashTenths) / 10.0f;
  std::make_unique<CRevival>(request.position, Waves, flash, true, request.scale).release();
  return nullptr;
}

// Ids 25 and 317 let the request choose the wave count; 416 to 418 fix it at 3, 4 and 8.
constexpr library_arm_t kCureRevivalArms[] = {
    {25, RequestedRevivalArm<true, true>},
    {27, CureArm<0x78FFFFFF>},
    {28, CureShowerArm},
    {89, HealingCureArm},
    {317, RequestedRevivalArm<false, false>},
    {366, CureArm<0xA032C832>},
    {367, CureArm<0xA0C86496>},
    {368, CureArm<0xA0C86432>},
    {369, CureArm<0xA0969632>},
    {370, CureArm<0xA064FA14>},
    {371, CureArm<0x78FFFFFF>},
    {416, RevivalArm<3, 0>},
    {417, RevivalArm<4, 20>},
    {418, RevivalArm<8, 30>},
    {634, CureArm<0xA05050FF>},
    {635, CureArm<0xA0C83232>},
};

}  // namespace

bool RegisterCureRevivalArms(CEffectArmTable& arms) { return RegisterArmList(arms, kCureRevivalArms); }

}  // namespace efEffect
