#pragma once
// Beams of lightning: the rail gun shot sideways with a fan of bolts at its muzzle and pulses
// along it, the thunder beam's two trails spiralling out from a centre, and the planet thunder
// of four thunder beams closing in a double lightning bomb.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

class CEffectBeam;
struct SEffectRequest;

// Flashes in over the first 5 %, holds, falls off over the last 10 %.
float EaseFlashHoldFall(double t);

// The texture repeat 0.25 length / width of a scrolling beam quad; none for a width of 0.
float BeamTextureRepeat(float length, float width);

// The beam drawn 2 x length long on the facing side (a negative facing towards -x), opening and
// closing with its carrier, with a ring and a spinning tube pulsing at the muzzle every 0.05 s
// until 90 % of the duration.
class CRailgun : public CEffect {
 public:
  CRailgun(const D3DXVECTOR3& position, float width, bool coolColors, double duration, float facing, float length);
  ~CRailgun() override;

  bool Update(double dt) override;
  // Twice the carrier's height.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  double duration;
  D3DXVECTOR3 position;
  float facing;
  float length;
  float width;
  bool cool_colors;

 private:
  void Pulse();
};

// The sounds, two shine flashes, volleys of eight muzzle bolts every 0.2 s, and the rail gun.
CRailgun* LaunchRailgun(const SEffectRequest& request);

// Two trails from the centre in opposite directions, turning one and a half times while they
// reach `length`, with bolts and glints along the way; the trails are its own, unlisted.
class CThunderBeam : public CEffect {
 public:
  CThunderBeam(const D3DXVECTOR3& position, float angle, bool coolColors, bool defaultBolts, double duration,
               float width, float length);
  ~CThunderBeam() override;

  bool Update(double dt) override;
  bool Draw() override;

  // The offset of arm 0's head at the fraction f of the duration; arm 1's is its negation.
  D3DXVECTOR3 SpiralOffset(float f) const;

  std::unique_ptr<CEffectBeam> arms[2];
  bool arm_ended[2] = {false, false};
  double duration;
  D3DXVECTOR3 position;
  float width;
  float length;
  float angle;
  bool cool_colors;
  bool default_bolts;
  bool finished = false;

 private:
  void AddTrailPoints(double from, uint64_t ticks);
  // Four bolts and five glint pairs; true once the last glint has reached the end.
  bool Crackle(double tickTime);
};

// Four thunder beams about 0.2 s apart at the camera's look-at point, then two lightning bombs
// and two explosions at 1.4 s; ends at 3.2 s. Unlisted: its requester runs it.
class CPlanetThunderSpark : public CEffect {
 public:
  CPlanetThunderSpark(const D3DXVECTOR3& center, double startElapsed);
  ~CPlanetThunderSpark() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  D3DXVECTOR3 position;
  int32_t beam_count = 0;

 private:
  void AddBeam();
};

// The planet thunder of a request: centred at the look-at point's x and y and the request's z - 1.
CPlanetThunderSpark* LaunchPlanetThunder(const SEffectRequest& request);

class CEffectArmTable;

// Ids 104, 105 and 384.
bool RegisterRailgunArms(CEffectArmTable& arms);

}  // namespace efEffect
