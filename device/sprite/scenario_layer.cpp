/*
 * Makes texture handles that take over the caller's reference, and clears a layer's own state
 * before its base plane goes.
 */
#include "device/sprite/scenario_layer.h"

#include "device/graphics/resources/d3d_texture.h"

std::shared_ptr<D3DTexture> ShareTexture(D3DTexture* texture) {
  if (!texture) return nullptr;
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* held) { D3DTexture::ReleaseSlot(&held); });
}

CLayer::~CLayer() {
  pages.clear();
  workTexture.reset();
  animeName.clear();
  animeSets.clear();
}
