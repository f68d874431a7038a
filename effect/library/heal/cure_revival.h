#pragma once
// A unit cured or brought back: sparkles spraying up round a point for 7/17 s in one tint
// (CCureBadStatus); two light columns, falling crosses, a star burst at 1.2 s and ten waves of
// wind rings (CRevival); and the blue drops of the cure shower.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CCureBadStatus : public CEffect {
 public:
  // Holds "ball_03" and "cross_00"; plays "ef109". A spread above 1.0 is the wide form.
  CCureBadStatus(const D3DXVECTOR3& centre, uint32_t color, float spread, float size);
  ~CCureBadStatus() override;

  // Ends at 7/17 s.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 centre;
  float size;  // a quarter of the given size
  float spread;
  uint32_t color;
  bool tinted;

 private:
  void Burst();
};

class CRevival : public CEffect {
 public:
  // Raises the two columns and plays "ef107".
  CRevival(const D3DXVECTOR3& centre, int sparkleWaves, float flashSize, bool bright, float size);

  // Ends in the frame of the tenth wind wave.
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float size;
  int wind_waves = 0;
  int sparkle_waves;
  float flash_size;
  bool bright;

 private:
  void SpawnColumn(float scroll);
  void SpawnFallingCross();
  void Burst();
  void SpawnWindWave();
};

// Sixty drops falling onto a disc of the scale, then a wide cure 0.6 s late.
void PlayCureShower(const D3DXVECTOR3& position, float scale);

// Ids 25, 27, 28, 89, 317, 366 to 371, 416 to 418, 634 and 635.
bool RegisterCureRevivalArms(CEffectArmTable& arms);

}  // namespace efEffect
