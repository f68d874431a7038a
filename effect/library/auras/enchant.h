#pragma once
// Light effects of a strengthened unit or a sparkling skill: the enchantment glow that keeps
// throwing coloured streak sparks (CEffectEnchant), its single spark, a four-pointed star flash
// and a flash of rings with converging lines coloured by kind.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Where the sparks whose colour has an RGB of 0 stand in the seven-colour cycle; shared by every
// caller, advanced only by such sparks.
extern int enchant_colour_index;

// Built unlisted for its holder; never ends by itself.
class CEffectEnchant : public CEffect {
 public:
  CEffectEnchant(const D3DXVECTOR3& position, uint32_t color, float size);

  void SetPosition(const D3DXVECTOR3& position) override;
  // A spark per 0.05 s passed; always true.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float size;
  uint32_t color;  // an RGB of 0 takes the colour cycle
};

// t / 0.15 until 15 %, 1 until 60 %, then falling linearly to 0 at the end.
float EaseRiseHoldFall(double t);

// A "ball_02" streak flying up and out of a ring of `reach` round the point, stretched along its
// flight and turned to the camera.
void SpawnEnchantSpark(const D3DXVECTOR3& position, uint32_t color, float reach, float size);
// A four-pointed star of a cross, two crossed rays, a glow and a late ring, with "ef906".
void SpawnSparkleFlash(const D3DXVECTOR3& position, uint32_t color, float size);
// Six expanding rings in three waves and three converging-line effects coloured by `kind`, with
// "ef906" and "ef802".
void SpawnRingConcentrate(const D3DXVECTOR3& position, int kind);

// Ids 177, 372, 407, 408, 560 to 564 and 687; 671 comes with the combos.
bool RegisterEnchantArms(CEffectArmTable& arms);

}  // namespace efEffect
