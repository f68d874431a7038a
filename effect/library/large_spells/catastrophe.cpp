/*
 * Starts four large spells from requests and runs one of them, a rain of stones, itself.
 * CCatastrophe::Update drops stones, sets off ground impacts and plays sounds, each at its own
 * rate and in its own window of the same clock. Stones and impacts are not linked: an impact is
 * placed at random and not where a stone lands. What is spawned lives on its own, while the
 * controller keeps a texture and the effect camera until it is destroyed.
 */
#include "effect/library/large_spells/catastrophe.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/large_spells/effect_camera_user.h"
#include "effect/library/fire/flame_spiral.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/period_count.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/crush/stone_impact.h"
#include "effect/library/large_spells/tempest.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

bool CatastropheBit() { return (velkor::random_u32() & 1u) != 0; }

// The constructor registers the spell with the effect list, so release() does not lose it and null
// can be returned.
CEffect* CatastropheArm(const SEffectRequest& request) {
  std::make_unique<CCatastrophe>(request.position, 0.4f * request.scale).release();
  return nullptr;
}

CEffect* TempestArm(const SEffectRequest& request) {
  std::make_unique<CTempest>(request.position, 0.6f * request.scale).release();
  return nullptr;
}

CEffect* FlameSpiralArm(const SEffectRequest& request) {
  SpawnFlameSpiral(request.position, request.scale, 1.0f);
  return nullptr;
}

CEffect* FastFlameSpiralArm(const SEffectRequest& request) {
  SpawnFlameSpiral(request.position, request.scale, 2.0f);
  return nullptr;
}

constexpr library_arm_t kCatastropheArms[] = {
    {426, CatastropheArm},
    {427, TempestArm},
    {428, FlameSpiralArm},
    {679, FastFlameSpiralArm},
};

}  // namespace

void DropSpaceStone(const D3DXVECTOR3& landing, float a, float b, float drop, double lifetime) {
  const char* model = CatastropheBit() ? "effect\\space_stone02" : "effect\\space_stone01";
  // The constant taken away is half the factor, which centres the spin on zero so stones turn
  // either way. The sound further down draws a bit of its own and does not depend on the model
  // chosen.
  const float spin = DrawAmount() * 7.53982306f - 3.76991153f;
  std::make_unique<CCatasStone>(model, D3DXVECTOR3(a, b, a), landing, drop, spin, lifetime).release();
  PlayEffectSound(CatastropheBit() ? "ef060" : "ef073", 100);
}

CCatastrophe::CCatastrophe(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn) {
  D3DTexture* texture = nullptr;
  // Only a texture that loaded is stored, so the destructor's clean-up has no empty entry to deal
  // with.
  if (LoadEffectTexture(&texture, "explo_16")) resources.textures.push_back(texture);
  TakeEffectCamera();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXPlaneFromPointNormal(&ground, &position, &up);
}

CCatastrophe::~CCatastrophe() {
  GiveBackEffectCamera();
  DestroyEffectResources(resources);
}

bool CCatastrophe::Update(double dt) {
  const double t = elapsed;
  const double prev = t - dt;
  // One stone per 0.03 s until 4.4 s is about 146 stones. Impacts start later and go on longer,
  // and the controller outlasts both.
  if (t < 4.4) {
    for (int n = PeriodsCrossed(t, dt, 0.03); n > 0; --n) DropStone();
  }
  if (t >= 0.55 && t < 6.0) {
    for (int n = PeriodsCrossed(t, dt, 0.1); n > 0; --n) Impact();
  }
  // Tests the time before the step, so at ordinary frame lengths the period mark at 6 s stays
  // silent.
  if (prev < 4.5) {
    for (int n = PeriodsCrossed(t, dt, 2.0); n > 0; --n) {
      for (const char* sound : {"ef077b", "ef147", "ef148"}) PlayEffectSound(sound, 100);
    }
  }
  return t < 7.5;
}

void CCatastrophe::DropStone() {
  const double life = (0.8 + 0.39999999999999991 * RandomUnit()) * 3.0;
  const float a = (0.599999905f * DrawAmount() + 1.2f) * size;
  const float b = (0.7f * DrawAmount() + 0.7f) * a;
  const float h = 22.5f * b;
  const float theta = DrawBelowOne() * kFullTurn;
  // The square root spreads landings evenly over the disc; a plain draw would crowd them at the
  // centre.
  const float r = std::sqrt(DrawAmount()) * 45.0f * size;
  const D3DXVECTOR3 landing = position + D3DXVECTOR3(r * std::cos(theta), -h, r * std::sin(theta));
  // The stone's h sinks the landing point and is added back to the drop, so the two sum to 112.5
  // above the position for any stone. With size 0.4 and shape draws of 0.5, b is 0.63 and h about
  // 14.2, so the landing is at -14.2 and the drop is 126.7.
  DropSpaceStone(landing, a, b, h + 112.5f, life);
}

void CCatastrophe::Impact() {
  const double life = 0.5 + 0.4 * RandomUnit();
  const float size1 = (0.2f * DrawAmount() + 0.2f) * 45.0f * size;
  const float size2 = (0.4f * DrawAmount() + 0.4f) * 45.0f * size;
  const float theta = DrawBelowOne() * kFullTurn;
  // Unlike the flashes below, which take a square root, the bursts favour the centre.
  const float r = DrawAmount() * 45.0f * size;
  // The odd impacts throw stones, the even ones sparks.
  SpawnStoneBurst(position + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta)), (impact_count & 1) != 0,
                  life, size1, size2, true);
  for (int i = 0; i < 3; ++i) {
    const float angle = DrawBelowOne() * kFullTurn;
    const float distance = std::sqrt(DrawAmount()) * 54.0000038f * size;
    const float half = (0.2f * DrawAmount() + 0.2f) * 45.0f * size;
    SpawnExplosionFlash(position + D3DXVECTOR3(distance * std::cos(angle), 0.0f, distance * std::sin(angle)), true,
                        1.0, half, 0.0);
  }
  // Moved on only after the burst has read it, so successive impacts alternate between the two
  // kinds.
  ++impact_count;
  PlayEffectSound(CatastropheBit() ? "ef803" : "ef061", 100);
}

bool RegisterCatastropheArms(CEffectArmTable& arms) { return RegisterArmList(arms, kCatastropheArms); }

}  // namespace efEffect
