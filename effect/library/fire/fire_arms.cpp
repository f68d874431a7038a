/*
 * Binds effect ids to standing fires, molotovs and moving fires. The arms are templates whose
 * colours, looks, launchers or fixed scales are filled in by the table, so ids that share an arm
 * differ only there. Each arm starts its effect at the request's position and returns null,
 * leaving the requester nothing to hold. The fixed and the blue molotovs ignore the request's
 * scale.
 */
#include "effect/library/fire/fire_arms.h"

#include <memory>

#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/library/arm_list.h"
#include "effect/library/fire/fire.h"
#include "effect/library/fire/molotov.h"

namespace efEffect {
namespace {

using molotov_fn = void (*)(const D3DXVECTOR3& position, float scale);

struct fire_look_t {
  uint32_t smoke;
  uint32_t flame;
  const char* sounds[2];
};

constexpr fire_look_t kBlueFire = {0xA06464C8, 0xC83232C8, {"ef064", "ef228"}};
constexpr fire_look_t kOrangeFire = {0xA0C85032, 0xC8F0321F, {"ef063", "ef064"}};

// Looks are passed by reference as template arguments, so they must stay constants at namespace
// scope.
template <const fire_look_t& Look>
CEffect* FireArm(const SEffectRequest& request) {
  // Scale 6 is the unit: it gives smoke and waves of 3 and a flame spread of 9, and scale 12
  // doubles them.
  const float s = request.scale / 6.0f;
  std::make_unique<CFire>(request.position, 3.0f * s, 3.0f * s, 0.45f * s, 9.0f * s, 13, Look.smoke, Look.flame, true,
                          0.035, 1.4)
      .release();
  for (const char* sound : Look.sounds) PlayArmSound(request.id, sound);
  PlaySizeSounds(request.id, request.scale);
  return nullptr;
}

template <molotov_fn Launch>
CEffect* ScaledMolotovArm(const SEffectRequest& request) {
  Launch(request.position, request.scale);
  return nullptr;
}

template <molotov_fn Launch, int Scale>
CEffect* FixedMolotovArm(const SEffectRequest& request) {
  // Ids 46 and 530 both launch at 3 through this arm, while id 334 runs the same launcher at the
  // scale sent.
  Launch(request.position, static_cast<float>(Scale));
  return nullptr;
}

constexpr uint32_t kBlueSmoke = 0x786464C8;
constexpr uint32_t kBlueFlame = 0xC83232C8;
constexpr molotov_look_t kSmallBlue = {0.4f, 6.0f, 12, 0.04, 1.2, 2.0f, 1.8f, kBlueSmoke, kBlueFlame, 2};
constexpr molotov_look_t kBlue = {0.45f, 9.0f, 15, 0.035, 1.4, 3.0f, 3.0f, kBlueSmoke, kBlueFlame, 3};
constexpr molotov_look_t kLargeBlue = {0.5f, 12.0f, 18, 0.03, 1.6, 4.0f, 4.0f, kBlueSmoke, kBlueFlame, 4};

template <const molotov_look_t& Look>
CEffect* BlueMolotovArm(const SEffectRequest& request) {
  // Compares addresses, so only the arm made from kLargeBlue itself passes; a copy with equal
  // numbers would get no flashes.
  if (&Look == &kLargeBlue) SpawnMolotovGroundFlashes(request.position, 16.8f, 24.0f, 0x646464C8);
  LaunchMolotovLook(request.position, Look);
  return nullptr;
}

template <uint32_t Color>
CEffect* MoveFireArm(const SEffectRequest& request) {
  // Here param1 is the travel time in seconds.
  std::make_unique<CMoveFire>(request.position, request.target, Color, request.param1.AsFloat(), request.scale)
      .release();
  return nullptr;
}

constexpr library_arm_t kFireArms[] = {
    {46, FixedMolotovArm<LaunchMolotov, 3>},
    {60, FireArm<kBlueFire>},
    {215, FireArm<kOrangeFire>},
    {333, ScaledMolotovArm<LaunchSmallMolotov>},
    {334, ScaledMolotovArm<LaunchMolotov>},
    {335, ScaledMolotovArm<LaunchLargeMolotov>},
    {527, MoveFireArm<0xA0C85032>},
    {528, MoveFireArm<0x786464C8>},
    {529, FixedMolotovArm<LaunchSmallMolotov, 2>},
    {530, FixedMolotovArm<LaunchMolotov, 3>},
    {531, FixedMolotovArm<LaunchLargeMolotov, 4>},
    {532, BlueMolotovArm<kSmallBlue>},
    {533, BlueMolotovArm<kBlue>},
    {534, BlueMolotovArm<kLargeBlue>},
};

}  // namespace

bool RegisterFireArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFireArms); }

}  // namespace efEffect
