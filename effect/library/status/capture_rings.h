#pragma once
// The capture effect: two flat rings spinning against each other over the target and two
// waves of sparks falling and streaking onto it, tinted by a colour kind.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CHokaku : public CEffect {
 public:
  CHokaku(const D3DXVECTOR3& position, uint32_t colour, float spin, double duration, float radius);

  // A ring for every 0.1 s crossed, the ending update included; false once `duration` is reached.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 position;
  float radius;
  uint32_t colour;
  float spin;
};

// Sixty sparks falling onto the ground around the point, each with a streak flying in,
// 0.01 s apart after the delay, at 60 % of the colour's alpha.
void SpawnCaptureSparks(const D3DXVECTOR3& position, uint32_t colour, float size, double delay);

// The ring colour of a capture by its kind 1 to 7; grey for any other.
uint32_t CaptureColour(int32_t kind);

// Id 604.
bool RegisterCaptureArms(CEffectArmTable& arms);

}  // namespace efEffect
