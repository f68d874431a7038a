/*
 * Shrinks the game area of the back buffer into a small render target and hands it to the save
 * snapshot. The target is kept between captures and the snapshot shares it, so a new capture draws
 * over the pixels of the last one. ReleaseSaveThumbnail therefore has to drop both references to
 * let the texture go.
 */
#include "script/save_thumbnail.h"

#include <algorithm>
#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scenario_layer.h"
#include "device/sprite/scene_layers.h"
#include "platform/gfx/d3d9/unknown.h"
#include "script/scenario_reset.h"
#include "script/system_flags.h"

namespace {

struct KeptTarget {
  std::shared_ptr<D3DTexture> texture;
  bool mosaic = false;
};

KeptTarget& Kept() {
  static KeptTarget kept;
  return kept;
}

std::shared_ptr<D3DTexture> CreateTarget(uint32_t width, uint32_t height) {
  // The second format is tried only when the first cannot be created; a texture that failed is
  // released before the next try.
  for (D3DFORMAT format : {D3DFMT_X1R5G5B5, static_cast<D3DFORMAT>(0)}) {
    auto* texture = new D3DTexture();
    if (SUCCEEDED(texture->Create(width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT))) {
      return ShareTexture(texture);
    }
    texture->Release();
  }
  return nullptr;
}

}  // namespace

bool CaptureSaveThumbnail() {
  KeptTarget& kept = Kept();
  const bool mosaic = SystemFlagWord(kThumbnailMosaic) != 0;
  // Cleared first, so each failure below leaves no thumbnail instead of an outdated one.
  g_SaveSnapshot.thumbnail.reset();
  // The two settings need different target sizes, so a change of setting forces a new target.
  if (kept.texture && kept.mosaic != mosaic) kept.texture.reset();
  const uint32_t width = mosaic ? 32 : 256;
  const uint32_t height = mosaic ? 18 : 144;
  if (!g_D3DApplication || !g_D3DApplication->device) return false;
  if (!kept.texture) {
    kept.texture = CreateTarget(width, height);
    kept.mosaic = mosaic;
    if (!kept.texture) return false;
  }
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  IDirect3DTexture9* target = kept.texture->Texture2D();
  ComPtr<IDirect3DSurface9> from, to;
  if (target == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, from.put())) ||
      FAILED(target->GetSurfaceLevel(0, to.put()))) {
    return false;
  }
  const auto back_width = static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth);
  const auto back_height = static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight);
  // Clipped to the back buffer: a game area from -10 to 1290 on a buffer 1280 wide is copied from
  // 0 to 1280.
  const platform::win::RECT source{std::max(g_SceneGameArea.left, 0), std::max(g_SceneGameArea.top, 0),
                                   std::min(g_SceneGameArea.right, back_width),
                                   std::min(g_SceneGameArea.bottom, back_height)};
  // The height follows 16:9: 256 * 720 / 1280 = 144 and 32 * 720 / 1280 = 18, so both sizes fill
  // their target.
  const platform::win::RECT dest{0, 0, static_cast<int32_t>(width),
                                 static_cast<int32_t>(std::min(height, width * 720 / 1280))};
  if (FAILED(device->StretchRect(from.get(), &source, to.get(), &dest, D3DTEXF_NONE))) return false;
  g_SaveSnapshot.thumbnail = kept.texture;
  g_SaveSnapshot.thumbnail_mosaic = mosaic;
  return true;
}

void ReleaseSaveThumbnail() {
  g_SaveSnapshot.thumbnail.reset();
  Kept().texture.reset();
}
