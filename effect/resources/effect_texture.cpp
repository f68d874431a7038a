#include "effect/resources/effect_texture.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/kept_textures.h"
#include "effect/resources/effect_texture_paths.h"
#include "effect/resources/effect_texture_reduce.h"
#include "effect/resources/texture_format_choice.h"

bool LoadEffectTexture(D3DTexture** slot, const char* name) {
  if (slot == nullptr) return false;
  *slot = nullptr;
  const char* path = EffectTexturePath(name);
  if (path == nullptr) return false;
  ForgetKeptTexturesOfOldDevices();
  if (D3DTexture* loaded = D3DTexture::Find(path, true, D3DFMT_UNKNOWN)) {
    loaded->AddRef();
    *slot = loaded;
    return true;
  }
  EffectTextureReduceScope reduce;
  return SUCCEEDED(LoadTexture(path, 0, 0, SelectTextureFormat(path), D3DPOOL_MANAGED, slot));
}

void ReleaseEffectTexture(D3DTexture** slot) {
  if (slot == nullptr) return;
  D3DTexture* texture = *slot;
  *slot = nullptr;
  ReleaseKeepingTexture(texture);
}
