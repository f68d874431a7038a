#pragma once
// Short flashes where a blow lands: the combo burst in one of seven colour sets, blue and
// orange glow flashes and hit bursts, and the red impact; none keeps a handle.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

struct combo_flash_colors_t {
  uint32_t first;
  uint32_t second;
};

// Variants 1 to 7 pick their pair; any other the grey pair.
combo_flash_colors_t ComboFlashColors(int32_t variant);

void PlayComboFlash(const D3DXVECTOR3& position, float scale, int32_t variant);
void PlayHitFlashBlue(const D3DXVECTOR3& position, float scale);
void PlayHitBurstBlue(const D3DXVECTOR3& position, float scale);
void PlayHitFlashOrange(const D3DXVECTOR3& position, float scale);
void PlayHitBurstOrange(const D3DXVECTOR3& position, float scale);
void PlayImpactFlashRed(const D3DXVECTOR3& position, float scale);

// Ids 5 and 13 to 17.
bool RegisterHitFlashArms(CEffectArmTable& arms);

}  // namespace efEffect
