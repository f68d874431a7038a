#pragma once
// The fire shot: a bolt on an arc (or a straight line) to a landing point, with launch puffs at
// the muzzle and, on request, two rows of ground flames lit just before it lands.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/library/fire/fire_bolt.h"

namespace efEffect {

class CGroundFlame;
struct SEffectRequest;

class CFireShoot : public CFireBolt {
 public:
  // A speed of 0 is 20 units per second, a flight time of 0 one second; aim 0 shoots down,
  // 1 level towards +x, 2 up. A positive arc height lands the shot on the ground.
  CFireShoot(const D3DXVECTOR3& position, uint32_t color, float aim, float halfSize, float speed, double flightTime,
             float arcHeight, bool groundFlames, double startTime);
  ~CFireShoot() override;

  // Flies for its flight time, then lives as long as a ground flame does.
  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::vector<std::unique_ptr<CGroundFlame>> ground_flames;
};

// Eight puffs out of the muzzle, then the shot; the shot goes back to the requester, unlisted.
CFireShoot* LaunchFireShoot(const SEffectRequest& request, uint32_t color, bool arc, bool groundFlames);
// An orange shine flash, then a straight orange shot.
CFireShoot* LaunchFireShootFlash(const SEffectRequest& request);

}  // namespace efEffect
