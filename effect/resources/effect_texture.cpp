#include "effect/resources/effect_texture.h"

#include <optional>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/resources/effect_resource_path.h"
#include "effect/resources/effect_texture_reduce.h"
#include "effect/resources/texture_format_choice.h"

namespace {

constexpr int kEffectBitmapKind = 19;

}  // namespace

bool LoadEffectTexture(D3DTexture** slot, const char* name) {
  if (slot == nullptr) return false;
  *slot = nullptr;
  const std::optional<std::string> path = EffectResourcePath("LoadEffectTexture", kEffectBitmapKind, name);
  if (!path) return false;
  if (D3DTexture* loaded = D3DTexture::Find(path->c_str(), true, D3DFMT_UNKNOWN)) {
    loaded->AddRef();
    *slot = loaded;
    return true;
  }
  EffectTextureReduceScope reduce;
  return SUCCEEDED(LoadTexture(path->c_str(), 0, 0, SelectTextureFormat(path->c_str()), D3DPOOL_MANAGED, slot));
}
