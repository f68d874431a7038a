#pragma once
// Lasting ground seals their holder switches on and off: a square trap mark and a yellow flower
// of light with rising sparks. Hidden, a seal emits nothing while its clocks run on; told to
// stop (SetAlive(0)), its next update ends it, hidden or not.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CGroundSeal : public CEffect {
 public:
  CGroundSeal(const D3DXVECTOR3& centre, float scale, int registerKind);

  void SetPosition(const D3DXVECTOR3& position) override;
  void SetScale(float scale) override;
  void SetAlive(int level) override;
  void SetFlag(int value, int unused) override;
  // False once a stop was asked; emits only while visible.
  bool Update(double dt) override;

  D3DXVECTOR3 centre;
  float scale;
  bool visible = true;
  bool stopRequested = false;

 protected:
  virtual void Emit(double step) = 0;
};

class CSquareTrap : public CGroundSeal {
 public:
  CSquareTrap(const D3DXVECTOR3& centre, float scale, uint32_t colour);

  uint32_t colour;

 private:
  void Emit(double step) override;
};

class CFlowerLight : public CGroundSeal {
 public:
  CFlowerLight(const D3DXVECTOR3& centre, float scale);

 private:
  void Emit(double step) override;
};

// Ids 402, 598, 599 and 719, each handing its seal back.
bool RegisterHeldSealArms(CEffectArmTable& arms);

}  // namespace efEffect
