#pragma once
// The flaming column sword technique: a tall pillar of light with three ground glows, then for
// 0.6 s a widening, turning tube every 0.1 s and a tongue of red smoke every 0.01 s round the foot.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSwordSkill04 : public CEffect {
 public:
  // Makes the pillar and glows and plays the eight sounds.
  CSwordSkill04(const D3DXVECTOR3& position, float scale);

  // A tube per 0.1 s passed, false at once with the sixth; then a smoke tongue per 0.01 s.
  bool Update(double dt) override;

  double lifetime = 1.0;
  D3DXVECTOR3 position;
  float scale;
  int32_t tube_count = 0;

 private:
  void SpawnTube() const;
  void SpawnTongue() const;
};

// The ground rings, then the technique (id 197).
CSwordSkill04* LaunchSwordSkill04(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
