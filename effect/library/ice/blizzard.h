#pragma once
// Blizzard streams: every 0.01 s four slanting snow streaks and a glow sweeping out and back
// across a point, alone for a requester that owns the stream, or in sets of two and four listed
// streams of 3 s; and the frost vortex, rings closing in on a point under spiralling smoke arms.
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/math/ease_functions.h"

class CBillboard;

namespace efEffect {

class CBlizzard : public CEffect {
 public:
  // Listed on the controller layer, or unlisted on layer 5 with a carrier giving its rectangle.
  CBlizzard(const D3DXVECTOR3& position, bool listed, bool noRing, double lifetime, double startElapsed, float size,
            float spread);
  ~CBlizzard() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  double lifetime;
  D3DXVECTOR3 position;
  float size;
  float spread;

 private:
  void Streak(uint64_t index);
  void Glow();
};

// Listed streams of 3 s without sounds: two, or with `storm` four, of growing spread.
void MakeBlizzardSet(const D3DXVECTOR3& position, float scale, bool storm, bool ring);
// Two, four (storm) and four ringless (streams) listed streams of 3 s; the first two with sounds.
void LaunchBlizzard(const D3DXVECTOR3& position, float scale);
void LaunchBlizzardStorm(const D3DXVECTOR3& position, float scale);
void LaunchBlizzardStreams(const D3DXVECTOR3& position, float scale);

// A puff pulled in to the axis from radius P[1] at the angle P[0], turning twice and rising P[2].
bool TrackSpiralIn(float* out, const float* start, double elapsed, double duration, EaseFn ease, const float* p,
                   const float* q);

void LaunchFrostVortex(const D3DXVECTOR3& position, float scale);

}  // namespace efEffect
