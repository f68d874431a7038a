/*
 * Connects dispatcher ids to flashes that run unattended. The table pairs an id with an arm; the
 * arm unpacks position and scale (and the variant for the combo) and calls a Play function, which
 * layers a hit effect with a circle flash. Arms return null because the caller has no effect to
 * hold on to.
 */
#include "effect/library/flashes/hit_flashes.h"

#include <memory>

#include "effect/dispatch/attached_group_scope.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/library/arm_list.h"
#include "effect/library/bursts/combo.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/glow_bursts.h"
#include "effect/library/spawners/spark_streak_bursts.h"

namespace efEffect {
namespace {

constexpr uint32_t kBlueFlash = 0xC85A5AE6;
constexpr uint32_t kOrangeFlash = 0xDCC85032;

void SpawnImpactBurstRed(const D3DXVECTOR3& position, float scale) {
  SpawnHitSparkBurst(position, 0xC8C83232, 0.15f, 1.4f * scale, 0.6, 0.0);
  SpawnHitSparkBurst(position, 0xC8C86432, 0.1f, scale, 1.0, 0.0);
  SpawnShineFlash(position, 0xC86432, 1.5f * scale, 0x00C83232, 0.2, 0.0);
  SpawnShineFlash(position, 0xC86432, 2.0f * scale, 0x00C83232, 0.2, 0.0);
  SpawnHitSparksAround(position, 0xF0C83232, 1.2f * scale, 12, 1.0f, 0.8, 0.0);
}

CEffect* ComboFlashArm(const SEffectRequest& request) {
  PlayComboFlash(request.position, request.scale, request.variant);
  return nullptr;
}

// Taking the Play function as a template argument gives each flash its own plain function of the
// arm signature, so the table needs no captured state. Play must match (position, scale) exactly.
template <void (*Play)(const D3DXVECTOR3&, float)>
CEffect* FlashArm(const SEffectRequest& request) {
  Play(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kHitFlashArms[] = {
    {5, ComboFlashArm},
    {13, FlashArm<PlayHitFlashBlue>},
    {14, FlashArm<PlayHitBurstBlue>},
    {15, FlashArm<PlayHitFlashOrange>},
    {16, FlashArm<PlayHitBurstOrange>},
    {17, FlashArm<PlayImpactFlashRed>},
};

}  // namespace

combo_flash_colors_t ComboFlashColors(int32_t variant) {
  constexpr combo_flash_colors_t kVariants[] = {
      {0x64C85050, 0x78C83232}, {0x646464C8, 0x783232C8}, {0x5064FA14, 0x60145014}, {0x64969632, 0x783C3C14},
      {0x78643296, 0x9028143C}, {0x64C86432, 0x78502814}, {0x646464C8, 0x783232C8},
  };
  // The range check guards the index below, since variants count from 1: variant 3 reads entry 2,
  // the pair 0x5064FA14 and 0x60145014. Variants 2 and 7 hold the same colours.
  if (variant < 1 || variant > 7) return {0x46A0A0A0, 0x54808080};
  return kVariants[variant - 1];
}

void PlayComboFlash(const D3DXVECTOR3& position, float scale, int32_t variant) {
  const combo_flash_colors_t colors = ComboFlashColors(variant);
  // Must be declared before the CCombo is made: the scope stays open until the function returns
  // and so covers its construction.
  const attached_group_scope_t attached;
  std::make_unique<CCombo>(position, colors.first, colors.second, true, 5, scale).release();
}

void PlayHitFlashBlue(const D3DXVECTOR3& position, float scale) {
  SpawnBlueFlashHit(position, scale, 0.0f);
  SpawnCircleFlash(position, kBlueFlash, scale, 1, 1.0f, 0.0);
}

void PlayHitBurstBlue(const D3DXVECTOR3& position, float scale) {
  // The burst differs from the plain flash in its spark hit and in a ring count of 2, which yields
  // two rings of each texture instead of one.
  SpawnBlueFlashSparkHit(position, scale, 0.0f);
  SpawnCircleFlash(position, kBlueFlash, scale, 2, 1.0f, 0.0);
}

void PlayHitFlashOrange(const D3DXVECTOR3& position, float scale) {
  SpawnRedFlashHit(position, scale, 0.0f);
  SpawnCircleFlash(position, kOrangeFlash, scale, 1, 1.0f, 0.0);
}

void PlayHitBurstOrange(const D3DXVECTOR3& position, float scale) {
  SpawnRedFlashSparkHit(position, scale, 0.0f, 0.0);
  SpawnCircleFlash(position, kOrangeFlash, scale, 2, 1.0f, 0.0);
}

void PlayImpactFlashRed(const D3DXVECTOR3& position, float scale) {
  // The circle flash brings its own two shines at 1.5 and 2.0 times the scale in the same colours
  // as those of the burst, so they overlap and the centre looks brighter.
  SpawnImpactBurstRed(position, scale);
  SpawnCircleFlash(position, 0xF0C85032, scale, 1, 1.0f, 0.0);
}

bool RegisterHitFlashArms(CEffectArmTable& arms) { return RegisterArmList(arms, kHitFlashArms); }

}  // namespace efEffect
