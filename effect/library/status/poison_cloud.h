#pragma once
// The poison cloud of a status attack: for 0.6 s puffs of coloured smoke are thrown up and out
// from a point, then for another 0.6 s bubbles rise from it; it ends by itself at 1.2 s. Also
// the field of bubbles over a disc, and the poison launchers built on both.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CEffectArmTable;

class CBatPoison : public CEffect {
 public:
  // Listed at once; keeps "smoke_00" loaded while it lives.
  CBatPoison(const D3DXVECTOR3& centre, uint32_t smokeColour, uint32_t bubbleColour, int layer, float size,
             float riseFactor);
  ~CBatPoison() override;

  // Every 0.04 s boundary crossed is a smoke trio while the frame's elapsed is below 0.6, else a
  // bubble; false from 1.2 s on.
  bool Update(double dt) override;

  SEffectResources held;
  D3DXVECTOR3 centre;
  float size;
  float riseFactor;
  uint32_t smokeColour;
  uint32_t bubbleColour;
  int layer;
};

// A smoke trio thrown up and out from `centre` (s the size, f the vertical factor), drifting back
// and down as it rises.
void ThrowSmokeTrio(const D3DXVECTOR3& centre, float s, float f, uint32_t colour);

// The most bubbles one field makes; a larger count is held to it.
inline constexpr int kMostPoisonBubbles = 60;

// `count` bubbles over a disc of radius 4 z / 3, bubble i starting 0.02 i s late, then a smoke
// cluster and four smoke columns already 0.4 s into their lives.
void SpawnPoisonBubbles(const D3DXVECTOR3& position, uint32_t colour, float z, int count);

// The green cloud of size k / 3 with its sounds.
void PlayPoisonGreen(const D3DXVECTOR3& position, float k);

// Ids 29 to 34, 92, 360 to 363, 395 and 583.
bool RegisterPoisonCloudArms(CEffectArmTable& arms);

}  // namespace efEffect
