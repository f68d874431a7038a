#pragma once
// Lightning built from the engine's bolts: a rain of strikes over a 6 x 6 grid, a single strike
// announced by a glow, the sixteen-strike storm, a fan of running bolts with a sweeping carrier,
// an undrawn flare area, the crawling lightning bomb and the cross sparkle many effects share.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct SEffectRequest;

// 35 strikes, one per 0.01 s, each on a free cell of the grid (the centre cell never), with three
// bolts from `bolt_height` above, a flash after every second strike and a ball of bolts.
class CThunder : public CEffect {
 public:
  CThunder(const D3DXVECTOR3& position, float boltScale, float flashScale, float boltHeight);

  bool Update(double dt) override;

  static constexpr int kCellCount = 36;
  static constexpr int kReservedCell = 21;  // row 3, column 3

  D3DXVECTOR3 position;
  float bolt_scale;
  float flash_scale;
  int32_t cells[kCellCount] = {};
  int32_t strike_count = 1;
  float bolt_height;

 private:
  // The offset of a free cell's centre, or a point of the 18-unit disc when none is found.
  D3DXVECTOR3 PickStrikeOffset();
  void Strike();
};

// A "circle_11" ring on layer 5 growing to the half size; false when it could not be registered.
bool SpawnThunderFlash(const D3DXVECTOR3& position, uint32_t colour, float halfSize, double lifetime);

// "ef153" and a cool ball of bolts.
void SpawnThunderBall(const D3DXVECTOR3& position, float scale);

// One strike `delay` seconds after its own start: three bolts from 40 units up, a flash, a ball
// and, for a positive delay, a glow on the ground that announces it. It lives delay + 1 s.
class CThunderVolt : public CEffect {
 public:
  CThunderVolt(const D3DXVECTOR3& position, bool coolColors, double delay, double startElapsed, float scale);
  ~CThunderVolt() override;

  bool Update(double dt) override;
  // Twice the carrier's width, none before the strike.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  D3DXVECTOR3 position;
  float scale;
  bool cool_colors;
  double delay;
};

// Sixteen volts at fixed random points of a disc of 5 x scale, each held back by up to 1.2 s; the
// global random engine is left as it was found, however the construction ends.
void LaunchThunderStorm(const D3DXVECTOR3& position, float scale, double delay);

// Ease of the sweeping carrier: opens to 1 by half time, holds, closes after 85 %.
float EaseRiseHoldDrop(double t);

// A carrier sweeping `length` along the angle while it opens and closes, and three running
// bolts along the same line. (The engine's fading bolt takes the name CLightningVolt.)
class CVoltSweep : public CEffect {
 public:
  CVoltSweep(const D3DXVECTOR3& position, float width, bool listed, double startElapsed, float angle, float length);
  ~CVoltSweep() override;

  bool Update(double dt) override;
  // Twice the carrier's height.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
  bool listed;
};

// A shine flash, eight short running bolts fanning down and sideways, then the sweep, unlisted
// unless `listed`.
CVoltSweep* LaunchLightningVolt(const SEffectRequest& request, bool listed);

// An undrawn, unlisted area the size of a flare that its owner runs.
class CFlareBurst : public CEffect {
 public:
  CFlareBurst(const D3DXVECTOR3& position, double lifetime, double startElapsed, float facing, float scale);
  ~CFlareBurst() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  std::unique_ptr<CBillboard> carrier;
};

// 0.7 s of arcs crawling over a growing sphere, arcs shooting out from the centre and sparkles
// flying off, over a camera-facing ring.
class CThunderBomb : public CEffect {
 public:
  CThunderBomb(const D3DXVECTOR3& center, float scale);

  bool Update(double dt) override;

  double duration = 0.7;
  D3DXVECTOR3 center;
  float scale;

 private:
  void SphereArc(double tickTime);
  void RadialArc();
  void Sparkle(uint64_t tickInUpdate);
};

// A "cross_01" sparkle growing and shrinking back, over a faint "circle_01" halo.
void SpawnCrossSparkle(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float halfSize, float rotation,
                       double delay);

class CEffectArmTable;

// Ids 102, 103, 127, 342, 343, 489, 510, 538 to 540 and 677.
bool RegisterThunderArms(CEffectArmTable& arms);

}  // namespace efEffect
