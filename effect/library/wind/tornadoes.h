#pragma once
// Tornadoes: columns of flat spinning "wind_00" swirls stacked along a vertical axis, narrowest
// at mid height. CTornado grows its column from the ground up while "wind_03" rings shrink round
// its middle; CMoveTornado builds its whole column at once and lets it drift along x.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/billboard/billboard.h"
#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CTornado : public CEffect {
 public:
  // Holds "wind_00" and "wind_03" while the column grows.
  CTornado(const D3DXVECTOR3& position, float radius, float height);
  ~CTornado() override;

  // Five swirls per 0.02 / speed s until the column is whole, a ring per 0.2 / speed s; false
  // once every swirl is out and 1 / speed s have passed.
  bool Update(double dt) override;

  SEffectResources held;
  double speed = 1.5;
  D3DXVECTOR3 base;
  D3DXVECTOR3 center;
  float radius;
  float height;
  int32_t spawned = 0;
  int32_t swirl_count;
  int32_t play_sounds = 1;

 private:
  void SpawnSwirl();
};

class CMoveTornado : public CEffect {
 public:
  // Lives 15 / speed s from `startTime` (negative: later), drifting 15 × drift units along x.
  CMoveTornado(const D3DXVECTOR3& position, float drift, float halfSize, double speed, double startTime);

  // Lives as long as its carrier, on the gated step.
  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  float half_size;
  uint32_t color = 0xA06464C8;
  std::unique_ptr<CBillboard> carrier;
};

// A flat swirl orbiting `center` half a turn per second and spinning a turn per second.
bool SpawnTornadoSwirl(const D3DXVECTOR3& center, uint32_t colour, float startHalfSize, float endHalfSize,
                       float orbitRadius, float phase, int layer, double lifetime);
// A tilted swirl on layer 2 orbiting a turn per second while it drifts `drift` units along x.
bool SpawnDriftingSwirl(const D3DXVECTOR3& center, float startHalfSize, float endHalfSize, float orbitRadius,
                        float phase, float drift, double lifetime);
// A "wind_03" ring turning once a second, growing fast first or shrinking fast last.
CBillboard* SpawnWindRing(const D3DXVECTOR3& position, float startHalfSize, float endHalfSize, uint32_t colour,
                          int layer, double lifetime);

// A position track: A and B hold (azimuth, drift, radius), each eased from A to B;
// out = start + (radius cos azimuth + drift, 0, radius sin azimuth).
bool TrackSwirlDrift(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                     const float* stateA, const float* stateB);

}  // namespace efEffect
