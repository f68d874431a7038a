#include "effect/resources/effect_texture.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/kept_textures.h"
#include "effect/resources/effect_texture_paths.h"
#include "effect/resources/effect_texture_reduce.h"
#include "effect/resources/missing_effect_files.h"
#include "effect/resources/texture_format_choice.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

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
  efEffect::CMissingEffectFiles& missing = efEffect::MissingEffectTextures();
  if (!FindFileInfo(path, nullptr, nullptr)) {
    if (missing.FirstMiss(path)) LogPrintf("LoadEffectTexture: \"%s\" not found; effects draw without it", path);
    return false;
  }
  missing.Found(path);
  EffectTextureReduceScope reduce;
  return SUCCEEDED(LoadTexture(path, 0, 0, SelectTextureFormat(path), D3DPOOL_MANAGED, slot));
}

void ReleaseEffectTexture(D3DTexture** slot) {
  if (slot == nullptr) return;
  D3DTexture* texture = *slot;
  *slot = nullptr;
  ReleaseKeepingTexture(texture);
}
