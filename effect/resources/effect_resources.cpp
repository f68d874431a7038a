/*
 * Gives back the references an effect's lists hold. Textures go through ReleaseEffectTexture,
 * which may keep them loaded, while models are released directly; the lists are cleared afterwards
 * so that no reference is dropped twice.
 */
#include "effect/resources/effect_resources.h"

#include "device/graphics/resources/d3d_texture.h"
#include "effect/resources/effect_texture.h"
#include "model/object/d3d_object.h"

void ReleaseEffectResources(SEffectResources& resources) {
  for (D3DTexture*& texture : resources.textures) ReleaseEffectTexture(&texture);
  for (D3DObject* model : resources.models) {
    if (model != nullptr) model->Release();
  }
  resources.textures.clear();
  resources.models.clear();
}

void DestroyEffectResources(SEffectResources& resources) {
  ReleaseEffectResources(resources);
  resources.textures.shrink_to_fit();
  resources.models.shrink_to_fit();
}
