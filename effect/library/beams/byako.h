#pragma once
// Element beams: a head of light running straight from one point to another in a given time,
// leaving a glowing trail and dropping sparks; the launchers that fire them in pairs, rain them
// from the sky or end them in element bursts, and the element cross of flashes.
#include <cstdint>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;
class CEffectBeam;

struct byako_colours_t {
  uint32_t trail;
  uint32_t head;
  uint32_t sparkRgb;
};

// Elements 1, 4, 5 and 7 have their sets; any other the green set.
byako_colours_t ByakoColours(int element);

class CByako : public CEffect {
 public:
  // Listed at once with head = start; a negative elapsed set afterwards delays it.
  CByako(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, int element, double travelTime,
         double lingerTime);

  // Makes the trail and its head sprite on the first update, moves the head, adds a trail point
  // and at most one spark; false in the update in which the head arrives.
  bool Update(double dt) override;

  bool arrived = false;
  double lingerTime;
  double travelTime;
  D3DXVECTOR3 head;
  D3DXVECTOR3 startPoint;
  D3DXVECTOR3 endPoint;
  float size;
  int element;
  CEffectBeam* beam = nullptr;  // owned by the effect list; alive while points are added

 private:
  void MakeTrail(const byako_colours_t& colours);
  void Arrive();
  void SpawnSpark(uint32_t sparkRgb);
};

void SpawnElementBurst(const D3DXVECTOR3& point, int kind, float size, double delay);
void LaunchByako(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int kind, double travelTime, float size);
void PlayElementCross(const D3DXVECTOR3& position, float size);
void LaunchByakoRain(const D3DXVECTOR3& centre, float size);

// Ids 77, 400, 401 and 429.
bool RegisterByakoArms(CEffectArmTable& arms);

}  // namespace efEffect
