#pragma once
// Fire burst: a bolt flies down from its start and, where its flight ends, bursts into a flat
// ring wave and eight smaller bolts flying outwards 30 units.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;

// Unlisted: the requester owns it and runs it with the raw step; it applies the update gate.
class CFireBurst : public CEffect {
 public:
  CFireBurst(const D3DXVECTOR3& start, float halfSize, uint32_t color, double startTime);
  ~CFireBurst() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  D3DXVECTOR3 start;
  float half_size;
  uint32_t color;
  std::unique_ptr<CBillboard> carrier;  // the first bolt's; null after the burst
  std::vector<std::unique_ptr<CBillboard>> bolts;

 private:
  void Burst();
  bool AdvanceBolts(double step);
};

// The carrier of a bolt from `start` at `angle` (radians, in the x-y plane) over `distance`, with
// its smoke ball; no sound.
std::unique_ptr<CBillboard> SpawnFireBolt(const D3DXVECTOR3& start, uint32_t color, float angle, float distance,
                                          double lifetime, float halfSize);

// The burst goes back to the requester, unlisted; a level shot bursts at once where it starts.
CFireBurst* LaunchFireBurst(const SEffectRequest& request, uint32_t color);

}  // namespace efEffect
