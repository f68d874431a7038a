#pragma once
// A 3D object dropped onto a point: a field map that falls 25 units in 0.5 s, squashes and
// springs back for 0.5 s after the impact, and fades out over the last 0.5 s, while the impact
// raises two smoke columns and two ground shock waves. Beside it, the burst of sky-blue light
// columns, ground waves and smoke of ids 180 and 222.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_field_map.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class COstrelanStrike : public CEffect {
 public:
  // Loads the object (shared with a loaded map of the same name), hides it at its drop height
  // and plays "ef70z". Without the object it ends at its first update.
  COstrelanStrike(const D3DXVECTOR3& position, float scale, float facing, const char* fieldMapName);
  ~COstrelanStrike() override;

  bool Update(double dt) override;

  SEffectFieldMap stage;
  double fall_time = 0.5;
  double hold_time = 0.5;
  double fade_time = 0.5;
  float base_scale;
  float size;
  D3DXVECTOR3 position;  // the point of impact
  float drop_height = 25.0f;
  float yaw;
  float spin = 0.0f;  // extra yaw reached at the impact

 private:
  void Place(const D3DXVECTOR3& scaling, const D3DXVECTOR3& at, float turn);
  void Impact(const D3DXVECTOR3& at);
};

void SpawnLightColumnBurst(const D3DXVECTOR3& position, float scale);

// What both leave on the ground: two shock waves 0.07 s apart widening to `finalScale`, and two
// smoke columns starting `startElapsed` into their run.
void SpawnStrikeWaves(const D3DXVECTOR3& position, float finalScale);
void SpawnStrikeSmokes(const D3DXVECTOR3& position, float scale, uint32_t colour, double emitInterval,
                       double startElapsed);

class CEffectArmTable;

// Ids 180, 208 and 222.
bool RegisterFallingStrikeArms(CEffectArmTable& arms);

}  // namespace efEffect
