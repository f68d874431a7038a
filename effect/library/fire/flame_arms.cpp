/*
 * Ties three effect ids to one ground flame function template, whose colour and pillar flag are
 * fixed at compile time for each table entry.
 */
#include "effect/library/fire/flame_arms.h"

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/fire/ground_flame.h"

namespace efEffect {
namespace {

// The ground flame goes back to the requester, unlisted.
template <uint32_t Color, bool Pillars>
CEffect* GroundFlameArm(const SEffectRequest& request) {
  return CreateGroundFlame(request, Color, Pillars);
}

// Ids 97 and 143 share a colour and differ only in the pillars.
constexpr library_arm_t kFlameArms[] = {
    {97, GroundFlameArm<0xc8c85032, false>},
    {126, GroundFlameArm<0xc8643296, false>},
    {143, GroundFlameArm<0xc8c85032, true>},
};

}  // namespace

bool RegisterFlameArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFlameArms); }

}  // namespace efEffect
