#pragma once
// Ground flames: a row of flames appearing one after another along x, 0.1 s apart. Each flame
// sends up smoke puffs for 0.4 s (CFlame), lays two pairs of wind swirls and may raise a pillar.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;

// Puffs of "smoke_00" every `interval` while `duration` lasts. Listed on layer 16.
class CFlame : public CEffect {
 public:
  CFlame(double duration, double puffLifetime, double interval, const D3DXVECTOR3& position, float halfSize,
         float rise, uint32_t color);

  bool Update(double dt) override;

  double duration;
  double puff_lifetime;
  double interval;  // 0 emits nothing
  D3DXVECTOR3 position;
  float half_size;
  float rise;
  uint32_t color;
};

// Unlisted: its requester owns it and runs it with the raw step; it applies the update gate itself.
class CGroundFlame : public CEffect {
 public:
  CGroundFlame(const D3DXVECTOR3& position, float aim, float scale, uint32_t color, int flameCount, bool pillars,
               double start);
  ~CGroundFlame() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  double flame_duration = 0.8;
  double interval = 0.1;
  SEffectResources held;
  D3DXVECTOR3 position;
  float aim;
  float scale;
  uint32_t color;
  int32_t flames_spawned = 0;
  int32_t flame_count;
  bool pillars;
  // One per flame, never drawn: the flame's extent for the screen rectangles; null once ended.
  std::vector<std::unique_ptr<CBillboard>> flame_rects;

 private:
  void SpawnFlame();
};

inline constexpr int kMostGroundFlames = 64;

// |trunc(param1)| flames (at most 64; none for NaN), aimed along `facing`, the other way for a
// negative count.
CGroundFlame* CreateGroundFlame(const SEffectRequest& request, uint32_t color, bool pillars);

void SpawnFlameSmoke(const D3DXVECTOR3& position, uint32_t color, float halfSize, float rise, double lifetime);

}  // namespace efEffect
