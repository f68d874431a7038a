#pragma once
// Effects laid on the ground at a point: a spinning magic circle (CMagicSquare), a short aura of
// rising sparks and pulsing circles (CSkill), and one growing ground circle.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class CPrimitive;

namespace efEffect {

class CEffectArmTable;

// Lays a turning "s_ring0" quad every 0.1 s; ends once finished and past its duration.
class CMagicSquare : public CEffect {
 public:
  CMagicSquare(const D3DXVECTOR3& position, uint32_t color, float spinRate, double duration, float halfSize);

  void SetPosition(const D3DXVECTOR3& position) override;
  // 0 lets it end once its duration is over; any other level keeps it running.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  bool finish_flag = true;
  double duration;
  D3DXVECTOR3 position;
  float half_size;
  uint32_t color;
  float spin_rate;  // radians per second

 private:
  void SpawnRing();
};

// Four pulses of a ground circle and a sinking cylinder, with sparks rising around the point;
// every interval and lifetime is divided by `speed`. Only the colour's red, green and blue count.
class CSkill : public CEffect {
 public:
  CSkill(const D3DXVECTOR3& position, uint32_t color, double speed, float ringSize, float height);
  ~CSkill() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  // 0 ends the aura at its next update.
  void SetAlive(int level) override;
  bool Update(double dt) override;

  bool finish_flag = false;
  SEffectResources held;  // stays empty
  D3DXVECTOR3 position;
  float ring_size;
  float height;
  uint32_t pulse_count = 0;
  uint32_t color;
  double speed;

 private:
  void SpawnSpark();
  void SpawnPulse();
};

// A flat depth-tested "circle_18" growing linearly from `startHalfSize` to `endHalfSize`, fading
// over the last 30 %; null when not registered.
CPrimitive* SpawnGroundCircle(const D3DXVECTOR3& position, double lifetime, float startHalfSize, float endHalfSize,
                              uint32_t color, int layer);
// The same with the depth test as asked; false when not registered.
bool SpawnGroundRing(const D3DXVECTOR3& position, double lifetime, float startHalfSize, float endHalfSize,
                     uint32_t color, int layer, bool depthFlag);

// Ids 9, 511, 512 and 513.
bool RegisterMagicSquareArms(CEffectArmTable& table);

}  // namespace efEffect
