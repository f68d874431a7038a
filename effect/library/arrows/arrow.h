#pragma once
// An arrow flying along an arc to its target: the "arrow01" model laid along its path and
// spinning, a tapering trail with streak sparks and rings, a glowing head shedding crosses for
// shots, and a hit burst or impact at the target for plain arrows.
#include <cstdint>

#include "effect/effect.h"
#include "effect/library/arrows/arrow_path.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;
class D3DObject;

namespace efEffect {

class CEffectBeam;

class alignas(16) CArrow : public CEffect {
 public:
  CArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float size, float trailWidth,
         float sparkSize, int shotLevel, int hitLevel, bool energy, double flightTime);
  ~CArrow() override;
  CArrow(const CArrow&) = delete;
  CArrow& operator=(const CArrow&) = delete;

  bool Update(double dt) override;
  bool Draw() override;

  // The flight fraction at `time`: 1 from the arrival on, and at once for a flight of no time.
  float FlightFraction(double time) const;
  // The model's world matrix at flight fraction f.
  D3DXMATRIX WorldAt(float f) const;

  D3DObject* model = nullptr;  // one reference, shared under "arrow"
  double flight_time;
  arrow_path_t path;
  float size;
  float trail_width;
  float spark_size;
  bool energy;
  int32_t shot_level;
  int32_t hit_level;
  CEffectBeam* trail = nullptr;  // owned, kept off the effect list
  CBillboard* glow = nullptr;    // owned, drawn by the arrow
  D3DXMATRIX world;
  bool arrived = false;
  bool impact = false;
  bool leaf_burst = false;

 private:
  bool TrailAlive() const;
  void PlayLaunchSounds() const;
  void Arrive() const;
  void AddTrailPoints(double dt);
  void SpawnHead(const D3DXVECTOR3& direction);
};

}  // namespace efEffect
