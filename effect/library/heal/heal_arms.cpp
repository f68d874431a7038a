/*
 * Maps effect ids to the heals, with the colour fixed for each id and the size, spread and, for
 * crosses, the sparkle count taken from the request. Arms differ in what they return: null, or the
 * new effect for the requester.
 */
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/heal/heal.h"
#include "effect/library/common/request_count.h"

namespace efEffect {
namespace {

float HealSpread(const SEffectRequest& request) {
  const float spread = request.param2.AsFloat();
  // An unset param2 reads as 0, which would shrink the helix to a point, so it stands for 1.
  return spread == 0.0f ? 1.0f : spread;
}

template <uint32_t Color>
CEffect* BallHealArm(const SEffectRequest& request) {
  // The zero tick count has no effect on a ball heal, which ends with its helix.
  new CHeal(request.position, Color, 0, false, HealSpread(request), request.scale);
  return nullptr;
}

template <uint32_t Color>
CEffect* CrossHealArm(const SEffectRequest& request) {
  // Registered by its constructor and also returned, so the requester has a pointer to it.
  return new CHeal(request.position, Color, CountFromRequest(request.param1.AsFloat()), true, HealSpread(request),
                   request.scale);
}

// Handed back unlisted: the requester lists it.
CEffect* SimpleHealArm(const SEffectRequest& request) {
  return new CSimpleHeal(request.position, request.scale, 0x5050F0, 200, 2);
}

constexpr library_arm_t kHealArms[] = {
    {281, SimpleHealArm},
    {318, BallHealArm<0xC828C828u>},
    {319, BallHealArm<0xC85014F0u>},
    {348, CrossHealArm<0xC85050F0u>},
    {349, CrossHealArm<0xC89664F0u>},
};

}  // namespace

bool RegisterHealArms(CEffectArmTable& arms) { return RegisterArmList(arms, kHealArms); }

}  // namespace efEffect
