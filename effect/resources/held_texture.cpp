/*
 * Loads a texture and hands its one reference to the effect's list, which releases it later.
 */
#include "effect/resources/held_texture.h"

#include "effect/resources/effect_texture.h"

bool HoldEffectTexture(SEffectResources& resources, const char* name) {
  D3DTexture* texture = nullptr;
  if (!LoadEffectTexture(&texture, name)) return false;
  resources.textures.push_back(texture);
  return true;
}
