#pragma once
// Markers that stay on screen while their owner wants them, steered through the setters:
// rising twinkles, a smoke emitter, a column of smoke rings and a barrier of growing bubbles.
// All are built unlisted on the controller layer and never end by themselves; the requester
// (a puppet's effect holder) lists them, keeps them and deletes them.
#include <cstdint>

#include "effect/library/common/steered_emitter.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

// Flickering "cross_00" sparkles rising from a disc, one per 0.2 s.
class CTwinkle : public CSteeredEmitter {
 public:
  CTwinkle(const D3DXVECTOR3& position, float scale);
  bool Update(double dt) override;
};

// Grey puff trios thrown out from around a point and drifting up, one per 0.06 s / rate.
class CSmokeTest : public CSteeredEmitter {
 public:
  CSmokeTest(const D3DXVECTOR3& position, float scale);
  bool Update(double dt) override;

  double rate = 1.0;
};

// Four stacked rings of smoke puffs; the intensity is kept but not consulted.
class CEncount : public CSteeredEmitter {
 public:
  CEncount(const D3DXVECTOR3& position, float scale);

  // The rings keep their own colours: nothing is stored.
  void SetColor(uint32_t argb) override;
  bool Update(double dt) override;
};

// "mag_deff" bubbles swelling above the point, one per 0.3 s, 1.6 s each.
class CMagicBarrier : public CSteeredEmitter {
 public:
  // Without bubbles; the id's arm adds the steady state.
  CMagicBarrier(const D3DXVECTOR3& position, float scale);
  bool Update(double dt) override;
};

// New unlisted markers; the caller owns them.
CTwinkle* LaunchTwinkle(const D3DXVECTOR3& position, float scale);
CSmokeTest* LaunchSmokeTest(const D3DXVECTOR3& position, float scale);

// One bubble of the barrier, `startAge` seconds into its life.
void SpawnBarrierBubble(const CMagicBarrier& barrier, double startAge);

// Ids 709 to 712, each handing its marker back.
bool RegisterMarkerArms(CEffectArmTable& arms);

}  // namespace efEffect
