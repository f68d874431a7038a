#pragma once
// Effects that preload their textures keep them in their resource lists while they live, so that
// what they spawn later finds them loaded.
#include "effect/resources/effect_resources.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {

// A texture that fails to load is not added.
inline void HoldEffectTexture(SEffectResources& held, const char* name) {
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
}

}  // namespace efEffect
