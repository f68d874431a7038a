#include <cmath>
#include <memory>

#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/character_skills/light_pillars.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"

namespace efEffect {
namespace {

// A pillar whose opening and own start both wait `delay`.
void StartDelayedPillar(const D3DXVECTOR3& at, float size, bool blue, double delay) {
  auto* pillar = std::make_unique<CYayoiSkill7>(at, size, blue, delay).release();
  pillar->elapsed = -delay;
}

CEffect* BluePillarArm(const SEffectRequest& request) {
  std::make_unique<CYayoiSkill7>(request.position, request.scale, true, 0.0).release();
  return nullptr;
}

CEffect* DelayedOrangePillarArm(const SEffectRequest& request) {
  // A delay that is no number at all would hold the pillar back for ever.
  const double delay = std::isfinite(request.param1.AsFloat()) ? request.param1.AsFloat() : 0.0;
  StartDelayedPillar(request.position, request.scale * 7.0f * 0.25f, false, delay);
  return nullptr;
}

// Seven pillars on a circle of 15 units round the point and one on it, a second late.
CEffect* PillarCircleArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  for (int k = 0; k < 7; ++k) {
    const float a = kFullTurn * static_cast<float>(k) / 7.0f;
    StartDelayedPillar(p + D3DXVECTOR3(15.0f * std::cos(a), 0.0f, 15.0f * std::sin(a)), request.scale, true, 1.0);
  }
  StartDelayedPillar(p, request.scale, true, 1.0);
  PlayEffectSound("ef077", 100);
  PlayEffectSound("ef146b", 100, 1.0);
  PlayEffectSound("ef930b", 100, 1.0);
  return nullptr;
}

// Five pillars round the point 0.2 s late, and a large one on it.
CEffect* OrangePillarRingArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = ScaleForZero(request.id, request.scale);
  SpawnRingTrio(p, 3.0f * s, 0x64C86432, false);
  for (int k = 0; k < 5; ++k) {
    const float a = static_cast<float>(k) * 1.256637f;
    std::make_unique<CYayoiSkill7>(p + s * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)), s, false, 0.2).release();
  }
  std::make_unique<CYayoiSkill7>(p, 1.5f * s, false, 0.0).release();
  return nullptr;
}

CEffect* HoumeizanLargeArm(const SEffectRequest& request) {
  SpawnRingTrio(request.position, 18.0f, 0x646464C8, false);
  std::make_unique<CHoumeizan>(request.position, 6.0f).release();
  return nullptr;
}

CEffect* HoumeizanArm(const SEffectRequest& request) {
  std::make_unique<CHoumeizan>(request.position, ScaleForZero(request.id, request.scale)).release();
  return nullptr;
}

constexpr library_arm_t kLightPillarArms[] = {
    {196, BluePillarArm},        {344, DelayedOrangePillarArm}, {463, PillarCircleArm}, {548, HoumeizanLargeArm},
    {629, HoumeizanArm}, {630, OrangePillarRingArm},
};

}  // namespace

bool RegisterLightPillarArms(CEffectArmTable& arms) { return RegisterArmList(arms, kLightPillarArms); }

}  // namespace efEffect
