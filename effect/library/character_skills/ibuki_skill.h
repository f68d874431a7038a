#pragma once
// The hit marks of a quick triple slash: a flash, rings and sparks at the point of impact, and a
// glowing line drawn three times across the target at a fixed screen angle.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// A "ball_03" line per 0.04 s tick; ends in the update that makes the third (a line that could
// not be registered counts).
class CIbukiSkill1 : public CEffect {
 public:
  CIbukiSkill1(const D3DXVECTOR3& position, uint32_t color, float rotation, float length);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float length;
  uint32_t color;
  float rotation;
  int32_t slash_count = 0;

 private:
  void SpawnLine();
};

// The request's scale is not used: the size is fixed at 6.
void SpawnIbukiSlashHit(const D3DXVECTOR3& position, float rotation);
void SpawnIbukiSkillHit(const D3DXVECTOR3& position, bool variant, float scale, float length, float rotation);
// A scale of 0 means 6.
void SpawnIbukiSkillHitSmall(const D3DXVECTOR3& position, bool variant, float scale);
// A scale of 0 means 12.
void SpawnIbukiSkillHitLarge(const D3DXVECTOR3& position, bool variant, float scale);

// Ids 541, 542, 543, 547, 627 and 628.
bool RegisterIbukiSkillArms(CEffectArmTable& arms);

}  // namespace efEffect
