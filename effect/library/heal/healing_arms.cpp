/*
 * Maps effect ids to heals and point cures by way of function templates, one instance per look.
 * Colour, strength and the source of the height are template arguments, so a table row says all
 * that sets one id apart, while position and scale come from the request. Two kinds of arm drop
 * the pointer to the new effect and return null; the raised point cures return theirs.
 * RegisterHealingArms passes the whole table on in one call.
 */
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/heal/healing.h"

namespace efEffect {
namespace {

enum class spiral_height_t { param1, twice_scale };

// Weak heals (size 0.9) end at the burst; 4 after ticks; strong ones add the cross sparkle.
enum class heal_strength_t { weak, after, cross };

// Strength sets three values together. At scale 2 a cross heal gets size factor 1.0, 6 after ticks
// and a cross of 7.2, while a weak one gets 0.9, 0 and 0.
template <spiral_height_t Height, heal_strength_t Strength, uint32_t Color>
CEffect* HealingArm(const SEffectRequest& request) {
  const float s = request.scale;
  const float height = Height == spiral_height_t::param1 ? request.param1.AsFloat() : 2.0f * s;
  const float sizeFactor = Strength == heal_strength_t::weak ? 0.9f : 1.0f;
  const int afterTicks = Strength == heal_strength_t::weak ? 0 : (Strength == heal_strength_t::after ? 4 : 6);
  const float crossSize = Strength == heal_strength_t::cross ? 3.6f * s : 0.0f;
  // The pointer is not kept, so the requester gets no handle to move or dim this heal.
  new CHealing(request.position, s, height, sizeFactor, Color, afterTicks, crossSize);
  return nullptr;
}

// Raised by the scale and handed back to the requester.
template <uint32_t Color, bool Star>
CEffect* RaisedPointCureArm(const SEffectRequest& request) {
  const D3DXVECTOR3 at = request.position + D3DXVECTOR3(0.0f, request.scale, 0.0f);
  return new CPointCure(at, request.scale, Color, Star, 1.0f);
}

// The cross scale comes in tenths, as an integer template argument: 12 becomes 1.2.
template <uint32_t Color, bool Star, int CrossTenths>
CEffect* PointCureArm(const SEffectRequest& request) {
  new CPointCure(request.position, request.scale, Color, Star, static_cast<float>(CrossTenths) / 10.0f);
  return nullptr;
}

constexpr spiral_height_t kP = spiral_height_t::param1;
constexpr spiral_height_t k2S = spiral_height_t::twice_scale;
constexpr heal_strength_t kWeak = heal_strength_t::weak;
constexpr heal_strength_t kAfter = heal_strength_t::after;
constexpr heal_strength_t kCross = heal_strength_t::cross;

// The top byte of each colour is its alpha, which the effects take as their intensity: 0xC8 is
// 200, and only 692 and 693 start at 255.
constexpr library_arm_t kHealingArms[] = {
    {21, HealingArm<kP, kAfter, 0xC86464C8u>},
    {22, HealingArm<kP, kCross, 0xC86464C8u>},
    {91, HealingArm<kP, kWeak, 0xC8C86496u>},
    {213, RaisedPointCureArm<0xC8C86496u, false>},
    {214, RaisedPointCureArm<0xC8C85032u, true>},
    {515, HealingArm<k2S, kWeak, 0xC8969632u>},
    {516, HealingArm<k2S, kAfter, 0xC8969632u>},
    {517, HealingArm<k2S, kCross, 0xC8969632u>},
    {518, HealingArm<k2S, kWeak, 0xC86464C8u>},
    {519, HealingArm<k2S, kAfter, 0xC86464C8u>},
    {520, HealingArm<k2S, kCross, 0xC86464C8u>},
    {521, HealingArm<k2S, kWeak, 0xC8643296u>},
    {522, HealingArm<k2S, kAfter, 0xC8643296u>},
    {523, HealingArm<k2S, kCross, 0xC8643296u>},
    {524, HealingArm<k2S, kWeak, 0xC8C83296u>},
    {525, HealingArm<k2S, kAfter, 0xC8C83296u>},
    {526, HealingArm<k2S, kCross, 0xC8C83296u>},
    {618, HealingArm<kP, kAfter, 0xC8A050F0u>},
    {619, HealingArm<kP, kCross, 0xC8A050F0u>},
    {689, PointCureArm<0xC864FA14u, false, 10>},
    {690, PointCureArm<0xC864FA14u, true, 12>},
    {691, PointCureArm<0xC8FFD700u, false, 10>},
    {692, PointCureArm<0xFFFF6446u, false, 10>},
    {693, PointCureArm<0xFFFF6446u, true, 12>},
    {694, HealingArm<kP, kWeak, 0xC850C810u>},
    {695, HealingArm<kP, kAfter, 0xC850C810u>},
    {696, HealingArm<kP, kCross, 0xC850C810u>},
};

}  // namespace

bool RegisterHealingArms(CEffectArmTable& arms) { return RegisterArmList(arms, kHealingArms); }

}  // namespace efEffect
