#pragma once
// Fire bolts: an unseen carrier billboard whose position track is the path, a shrinking smoke
// ball flying the same path and smoke puffs dropped where the carrier is every 0.025 s. The
// classes differ in their paths. All but CSpFire are unlisted: the requester owns and runs them
// with the raw step, and they apply the update gate themselves.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/billboard/billboard_track.h"
#include "effect/effect.h"
#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

// pi in single precision.
inline constexpr float kHalfTurn = 3.1415927f;
// A bolt drops its smoke puffs every this many seconds of its time.
inline constexpr double kBoltPuffPeriod = 0.025;

// The unseen carrier of a bolt on `path`, and its smoke ball (when the manager takes it):
// "smoke", shrinking to nothing, with after-images; `ballDepth` keeps its depth test.
std::unique_ptr<CBillboard> MakeBoltCarrier(const D3DXVECTOR3& start, const SBillboardTrack<3>& path, float halfSize,
                                            uint32_t carrierColor, uint32_t ballColor, double lifetime,
                                            bool ballDepth);
// `count` smoke puffs of a bolt at `at`, 0.7 to 0.8 of the half size.
void DropBoltPuffs(const D3DXVECTOR3& at, uint32_t color, float halfSize, uint64_t count, bool depthTest);
// The carrier's rectangle shrunk by a fifth on every side.
void AppendShrunkRect(const CBillboard& carrier, std::vector<platform::win::RECT>& rects);

class CFireBolt : public CEffect {
 public:
  ~CFireBolt() override;

  // False once the carrier's flight is over.
  bool Update(double dt) override;
  // The carrier's rectangle shrunk by a fifth on every side.
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  double duration = 0.0;
  D3DXVECTOR3 start{};
  D3DXVECTOR3 end{};
  float half_size;
  uint32_t color;
  std::unique_ptr<CBillboard> carrier;

 protected:
  CFireBolt(int layer, double elapsed, int registerKind, float halfSize, uint32_t color);
  // The carrier and the smoke ball on `path`, then the launch sounds.
  void Build(const SBillboardTrack<3>& path, uint32_t carrierColor, bool smokeBallDepth);
  // Advances the carrier by `step`; false when its flight is over.
  bool AdvanceCarrier(double step);
  void DropPuffs(double step, bool depthTest);
  // `start` lowered by 1 in z, straight along `direction` until it meets the ground at 20 units
  // per second; a path that never comes down ends where it starts.
  void FlyToGround(const D3DXVECTOR3& position, const D3DXVECTOR3& direction);
};

class CFireBall : public CFireBolt {
 public:
  CFireBall(const D3DXVECTOR3& position, float directionX, float directionY, float halfSize, uint32_t color,
            double startTime);
};

class CFireBreath2 : public CFireBolt {
 public:
  // Only the sign of `mirror` counts.
  CFireBreath2(const D3DXVECTOR3& position, float mirror, float angleFraction, float halfSize, uint32_t color,
               double startTime);
};

// One turn of a spiral in the x-y plane, its radius growing to 5 half sizes in 3 s.
class CRotateFireBall : public CFireBolt {
 public:
  CRotateFireBall(const D3DXVECTOR3& centre, float startTurn, float halfSize, double startTime);
};

// Onto the target from `distance` away at `angle` from straight above. Listed on layer 16.
class CSpFire : public CFireBolt {
 public:
  CSpFire(const D3DXVECTOR3& target, float halfSize, float angle, float distance, double flightTime);
};

}  // namespace efEffect
