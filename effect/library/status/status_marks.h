#pragma once
// The marks played over a unit whose status changes: balls, a puff of smoke above its head, a
// cloud that sinks onto it and bubbles that rise around it, in the status's colours.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Every 0.04 s: a sinking puff trio until 0.7 s, then a rising bubble; ends at 1.2 s.
class CBatStatus : public CEffect {
 public:
  CBatStatus(const D3DXVECTOR3& position, uint32_t smokeColor, uint32_t bubbleColor, int bubbleLayer);
  ~CBatStatus() override;

  bool Update(double dt) override;

  SEffectResources held;  // holds "smoke_00"
  D3DXVECTOR3 position;
  uint32_t smoke_color;
  uint32_t bubble_color;
  int32_t bubble_layer;

 private:
  void SpawnCloudPuffs();
  void SpawnBubble();
};

void SpawnStatusCloud(const D3DXVECTOR3& position, uint32_t smokeColor, float height, float scale,
                      uint32_t bubbleColor, int bubbleLayer);
void SpawnStatusMark(const D3DXVECTOR3& position, uint32_t smokeColor, float height, float scale,
                     uint32_t bubbleColor, int bubbleLayer);
void SpawnStatusMarkDark(const D3DXVECTOR3& position, float scale);
void SpawnStatusMarkYellow(const D3DXVECTOR3& position, float scale);
void SpawnStatusMarkRainbow(const D3DXVECTOR3& position, float scale);

// Ids 493 to 504 and 584.
bool RegisterStatusMarkArms(CEffectArmTable& table);

}  // namespace efEffect
