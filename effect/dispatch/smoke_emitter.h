#pragma once
// The smoke emitter: a persistent effect that an owner keeps and steers through the setters
// (position, size, colour and the intensity that scales its puffs, 0 stopping them). It is made
// unlisted and never finishes by itself.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSmokeTest : public CEffect {
 public:
  CSmokeTest(const D3DXVECTOR3& position, float scale);

  void SetPosition(const D3DXVECTOR3& position) override;
  void SetScale(float scale) override;
  void SetColor(uint32_t argb) override;
  void SetAlive(int level) override;
  // Always true. The puffs themselves come with the smoke particles of the effect library.
  bool Update(double dt) override;

  D3DXVECTOR3 position;
  float scale;
  uint32_t color = 0x80808080;
  int intensity = 255;
  double rate = 1.0;
};

// A new unlisted emitter; the caller owns it.
CSmokeTest* LaunchSmokeTest(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
