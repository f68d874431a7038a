/*
 * Holds the state that derived emitters read when they spawn: the setters store values and start
 * nothing themselves. A texture named at construction is held until the destructor releases it.
 */
#include "effect/library/common/steered_emitter.h"

#include <algorithm>

#include "effect/effect_globals.h"
#include "effect/library/common/controller_layer.h"
#include "effect/resources/held_texture.h"

namespace efEffect {

CSteeredEmitter::CSteeredEmitter(const D3DXVECTOR3& positionIn, float scaleIn, uint32_t colorIn,
                                 const char* heldTexture)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      scale(scaleIn),
      color(colorIn) {
  if (heldTexture != nullptr) HoldEffectTexture(held, heldTexture);
}

CSteeredEmitter::~CSteeredEmitter() { DestroyEffectResources(held); }

void CSteeredEmitter::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CSteeredEmitter::SetScale(float value) { scale = value; }
void CSteeredEmitter::SetColor(uint32_t argb) { color = argb; }
void CSteeredEmitter::SetAlive(int level) { intensity = level; }

uint32_t IntensityAlpha(uint32_t argb, int intensity) {
  // Widened to 64 bits because alpha times an arbitrary int can overflow 32. Alpha 200 at
  // intensity 128 gives 100; alpha 255 at intensity 300 gives 300, which the clamp brings down to
  // 255.
  const int64_t alpha = static_cast<int64_t>(argb >> 24) * intensity / 255;
  return static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255));
}

}  // namespace efEffect
