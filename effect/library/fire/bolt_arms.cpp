/*
 * Binds effect ids to the launchers of fire balls, shots, bursts and breaths. Each arm unpacks the
 * request into a constructor or launcher call, while colours and switches that differ between ids
 * are template arguments filled in by the table. Arms that make a bolt, shot or burst return what
 * they launched to the requester; the breath line and the breath fan return null.
 */
#include "effect/library/fire/bolt_arms.h"

#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/fire/fire_breath.h"
#include "effect/library/fire/fire_burst.h"
#include "effect/library/fire/fire_shoot.h"
#include "effect/library/flashes/flashes.h"

namespace efEffect {
namespace {

// Every bolt goes back to the requester, unlisted.
template <uint32_t Color>
CEffect* FireBallArm(const SEffectRequest& request) {
  // After release the requester holds a raw pointer; nothing here keeps or frees the ball.
  return std::make_unique<CFireBall>(request.position, request.direction.x, request.param1.AsFloat(), request.scale,
                                     Color, request.start)
      .release();
}

template <uint32_t Color>
CEffect* FireBreathArm(const SEffectRequest& request) {
  return std::make_unique<CFireBreath2>(request.position, request.direction.x, request.param1.AsFloat(),
                                        request.scale, Color, request.start)
      .release();
}

CEffect* RotateFireBallArm(const SEffectRequest& request) {
  return std::make_unique<CRotateFireBall>(request.position, request.param1.AsFloat(), request.scale, request.start)
      .release();
}

CEffect* FireShootFlashArm(const SEffectRequest& request) { return LaunchFireShootFlash(request); }

// Ids 116 and 117 differ only in GroundFlames, 116 and 158 only in Arc.
template <uint32_t FlashColor, uint32_t FlashEndColor, uint32_t ShotColor, bool Arc, bool GroundFlames>
CEffect* FlashShotArm(const SEffectRequest& request) {
  // The flash colours have a zero top byte, as a shine uses just red, green and blue. The flash is
  // twice the request's scale and is not returned; only the shot is.
  SpawnShineFlash(request.position, FlashColor, 2.0f * request.scale, FlashEndColor, 0.5, 0.0);
  return LaunchFireShoot(request, ShotColor, Arc, GroundFlames);
}

template <uint32_t Color>
CEffect* FireBurstArm(const SEffectRequest& request) {
  return LaunchFireBurst(request, Color);
}

template <uint32_t Color>
CEffect* BreathLineArm(const SEffectRequest& request) {
  LaunchFireBreathLine(request, Color);
  return nullptr;
}

CEffect* BreathFanArm(const SEffectRequest& request) {
  // The fan alone is handed the request's target and variant as separate arguments, and it gets no
  // colour from the table.
  LaunchFireBreathFan(request.position, request.target, request.scale, request.variant, request.param1.AsFloat());
  return nullptr;
}

// Ids 96 and 142 run the same arm, so a change to it reaches both.
constexpr library_arm_t kBoltArms[] = {
    {96, FireShootFlashArm},
    {110, FireBallArm<0xc8c85032>},
    {111, FireBallArm<0xc86464c8>},
    {112, FireBallArm<0xc8969632>},
    {113, FireBallArm<0xc8643296>},
    {114, FlashShotArm<0x6464c8, 0x3232c8, 0xc86464c8, true, false>},
    {115, FlashShotArm<0x969632, 0xc86432, 0xc8969632, true, false>},
    {116, FlashShotArm<0xc86496, 0x643296, 0xc8643296, true, false>},
    {117, FlashShotArm<0xc86496, 0x643296, 0xc8643296, true, true>},
    {118, RotateFireBallArm},
    {119, FireBreathArm<0xc8969632>},
    {120, FireBreathArm<0xc8643296>},
    {142, FireShootFlashArm},
    {158, FlashShotArm<0xc86496, 0x643296, 0xc8643296, false, false>},
    {121, FireBurstArm<0xc832c832>},
    {122, FireBurstArm<0xc8c85032>},
    {123, FireBurstArm<0xc86464c8>},
    {124, FireBurstArm<0xc8969632>},
    {125, FireBurstArm<0xc8643296>},
    {216, BreathLineArm<0xc8c85032>},
    {217, BreathLineArm<0xc86464c8>},
    {218, BreathLineArm<0xc8969632>},
    {219, BreathLineArm<0xc832c832>},
    {462, BreathFanArm},
};

}  // namespace

bool RegisterBoltArms(CEffectArmTable& arms) { return RegisterArmList(arms, kBoltArms); }

}  // namespace efEffect
