#pragma once
// Two held effects that run until their holder deletes them, following it by SetPosition: a
// bubbling lava pool throwing up drops (id 685) and a ball of gathering energy with turning
// discs in one of five palettes (id 683). And four counter-turning magic circles at a point
// (id 415).
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CMagma : public CEffect {
 public:
  CMagma(const D3DXVECTOR3& position, float size);

  // A ring pair and eight drops per 0.1 s boundary; always true.
  bool Update(double dt) override;
  void SetPosition(const D3DXVECTOR3& value) override { position = value; }

  D3DXVECTOR3 position;
  float size;

 private:
  void ThrowDrop();
};

class CEnergyBall : public CEffect {
 public:
  CEnergyBall(const D3DXVECTOR3& position, float size, int32_t kind);

  // A converging glow per 0.02 s and four discs per 0.25 s boundary; always true.
  bool Update(double dt) override;
  void SetPosition(const D3DXVECTOR3& value) override { position = value; }

  D3DXVECTOR3 position;
  float size;
  int32_t kind;  // 1, 4, 5 and 7 have palettes of their own; any other is green
};

void SpawnMagicCircle(const D3DXVECTOR3& p, float s);

class CEffectArmTable;

// Ids 415, 683 and 685.
bool RegisterMagmaPoolArms(CEffectArmTable& arms);

}  // namespace efEffect
