#pragma once
// The marker on a floor cell that holds a trap: a dark disc, turning rings and either rising
// sparkles or rising light domes, with twinkling crosses for some kinds, in the trap kind's
// colour. It never ends by itself; its holder lists it, keeps it and deletes it. Level 0 stops
// every spawn while what was spawned fades; a later level resumes.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

struct trap_marker_look_t {
  uint32_t colour;
  bool twinkle;
  bool pillar;
};

class CTrap : public CEffect {
 public:
  // A colour without RGB draws white on layer 6 instead of layer 5.
  CTrap(const D3DXVECTOR3& position, uint32_t colour, bool twinkle, bool pillar, float size);
  ~CTrap() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  void SetScale(float scale) override;
  // The layer stays what the first colour made it.
  void SetColor(uint32_t argb) override;
  void SetAlive(int level) override;
  bool Update(double dt) override;

  SEffectResources resources;
  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  int level = 255;
  int layer = 5;
  bool twinkle;
  bool pillar;
};

// Spawns the marker's parts for the period boundaries an update from e - dt to e crosses.
void EmitTrapMarker(const D3DXVECTOR3& position, int level, int layer, bool twinkle, bool pillar, double e, double dt,
                    float s, uint32_t colour);

// The look of trap marker ids 469 to 480; null for other ids.
const trap_marker_look_t* TrapMarkerLook(int32_t id);

// Ids 469 to 480 (each handing its marker back) and the charm cards 658 to 660.
bool RegisterTrapMarkerArms(CEffectArmTable& arms);

}  // namespace efEffect
