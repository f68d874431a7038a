#pragma once
// Ice needles: bursts of five crystal needles fanning out of the ground along x, 0.18 s apart,
// each shattering into triangles, cross streaks and shards after 0.8 s; and a column of eighteen
// such effects with an undrawn effect giving the column's rectangle.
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

// sqrt(t / 0.2) until 0.2, then 1.
float EaseRiseFifth(double t);
// sqrt(t / 0.4) until 0.4, then 1.
float EaseRiseTwoFifths(double t);

// Owned unlisted rectangles: advanced with the owner's gated step, deleted when they end.
using rect_billboards_t = std::vector<std::unique_ptr<CBillboard>>;
void RunRectBillboards(rect_billboards_t& rects, double step);
void AppendRectBillboards(const rect_billboards_t& rects, std::vector<platform::win::RECT>& out);

class CIceNeedle : public CEffect {
 public:
  CIceNeedle(const D3DXVECTOR3& position, int32_t count, bool listed, double startElapsed, float aim, float scale);
  ~CIceNeedle() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  double needle_lifetime = 0.8;
  double interval = 0.18;
  SEffectResources held;
  D3DXVECTOR3 position;
  float aim;
  D3DXVECTOR3 direction;
  float scale;
  int32_t bursts_spawned = 0;
  int32_t burst_count;
  rect_billboards_t needle_rects;

 private:
  void Burst();
};

// The column's rectangle; draws nothing.
class CIceSpecial : public CEffect {
 public:
  CIceSpecial(const D3DXVECTOR3& position, float height, float width, double startElapsed);
  ~CIceSpecial() override;

  bool Update(double dt) override;
  void GetScreenRects(std::vector<platform::win::RECT>& rects) override;

  double duration = 1.2;
  D3DXVECTOR3 position;
  float height;
  float width;
  rect_billboards_t column_rects;
  bool column_made = false;
};

// The needle's end: triangles, and for a callback value n > 0 two cross streaks and four
// "ice_01" shards thrown n far. False: the needle ends.
bool ShatterIceNeedle(CEffectModel& needle, uint32_t shardCount);

// Ids 99 and 145: |trunc(param1)| bursts (at most 64), aimed against the facing when negative.
CIceNeedle* LaunchIceNeedle(const SEffectRequest& request);
// Id 149: six rows of three needle effects from the top row down, 0.04 s apart.
CIceSpecial* LaunchIceSpecial(const SEffectRequest& request);

// The needle count a request float asks for: truncated in 64 bits, at most 64 either way, NaN
// as `nanCount`.
int32_t NeedleCountOf(float value, int32_t nanCount);

}  // namespace efEffect
