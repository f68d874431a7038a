#pragma once
// The base of the lasting markers that a requester steers through the setters: each setter only
// stores its value, which shapes what the following updates spawn; intensity 0 stops the
// spawning without ending the effect. Built unlisted on the controller layer; the requester
// lists it, keeps it and deletes it.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {

class CSteeredEmitter : public CEffect {
 public:
  // Keeps `heldTexture` (none when null) loaded while the emitter lives.
  CSteeredEmitter(const D3DXVECTOR3& position, float scale, uint32_t color, const char* heldTexture);
  ~CSteeredEmitter() override;

  void SetPosition(const D3DXVECTOR3& position) override;
  void SetScale(float scale) override;
  void SetColor(uint32_t argb) override;
  void SetAlive(int level) override;

  SEffectResources held;
  D3DXVECTOR3 position;
  float scale;
  uint32_t color;
  int intensity = 255;
};

// floor(alpha × intensity / 255), held to 0..255 so that an intensity outside 0..255 cannot
// spill into the colour bits.
uint32_t IntensityAlpha(uint32_t argb, int intensity);

}  // namespace efEffect
