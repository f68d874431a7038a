#pragma once
// Glaciation: 25 ice crystals shooting out of the ground in a fixed dome of directions within a
// quarter of a second, wrapped in swirls and sparkles, standing until the duration and then
// shattering together; and the stand-alone crystal with its own swirls, glows and sounds.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;
class CEffectModel;

// sqrt(t / 0.15) until 0.15, then 1.
float EaseQuickRise(double t);

class CGlaciation : public CEffect {
 public:
  static constexpr int kCrystalCount = 25;

  CGlaciation(const D3DXVECTOR3& position, double duration, double delay, float scale);
  ~CGlaciation() override;

  bool Update(double dt) override;
  // The carrier's rectangle while the crystals stand.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  SEffectResources held;
  double duration;
  D3DXVECTOR3 position;
  float scale;
  int32_t crystal_count = 0;

 private:
  void Crystal();
};

// The unit directions of the 25 crystals, upright first.
const D3DXVECTOR3* GlaciationDirections();

// A crystal's end: triangles, and for a callback value n > 0 two cross streaks reaching n far.
bool ShatterIceCrystal(CEffectModel& crystal, uint32_t shardCount);

// Ids 146 and 147: a glaciation 1 nearer in z, 1.3 s at the request's scale.
CGlaciation* LaunchGlaciation(const SEffectRequest& request);

// The crystal of 0.8 s tilted by `tilt` from upright; null when its mesh cannot be built.
CEffectModel* SpawnGlaciationCrystal(const D3DXVECTOR3& position, const D3DXVECTOR3& tilt, float size);

}  // namespace efEffect
