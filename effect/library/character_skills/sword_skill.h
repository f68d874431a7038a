#pragma once
// The sword technique: three vertical slash sheets 0.1 s apart in front of the attacker, each
// with a glow and a ring on the ground, streaks rising from the slash line and, for the strong
// form, three lightning arcs across it at 0.1 s. It lasts 0.6 s.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSwordSkill : public CEffect {
 public:
  CSwordSkill(const D3DXVECTOR3& position, float scale, float slashSize, float yaw, bool withLightning);

  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;
  float slash_size;
  float yaw;
  bool with_lightning;
  uint32_t slash_count = 0;

 private:
  D3DXVECTOR3 Forward() const;
  void Slash() const;
  void Streak() const;
  void Lightning() const;
};

class CEffectArmTable;

// Ids 194 and 195.
bool RegisterSwordSkillArms(CEffectArmTable& arms);

}  // namespace efEffect
