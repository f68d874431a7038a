/*
 * Creates and fills the pair of textures that holds glyph pixels. Write normally puts glyphs into
 * a system-memory work texture, and Upload copies the changed regions to the default-pool video
 * texture used for drawing. If no work texture can be made, a dynamic video texture is written
 * directly and Upload has nothing to do. Create tries pixel formats in order of preference until
 * one gives a usable pair.
 */
#include <algorithm>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font.h"
#include "device/graphics/resources/d3d_texture.h"

namespace {

bool DeviceSupports(D3DFORMAT format) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->d3d) return false;
  return SUCCEEDED(app->d3d->CheckDeviceFormat(app->adapter, app->devType,
                                                app->present.BackBufferFormat, 0,
                                                D3DRTYPE_TEXTURE, format));
}

// Antialiased fonts try A8L8, with 8 alpha bits, before A4L4, with 4; for others the two are
// swapped. A8 is tested here, so Create does not ask about it again.
std::vector<D3DFORMAT> FormatOrder(bool antialiased) {
  std::vector<D3DFORMAT> order;
  if (DeviceSupports(D3DFMT_A8)) order.push_back(D3DFMT_A8);
  if (antialiased) {
    order.insert(order.end(), {D3DFMT_A8L8, D3DFMT_A4L4});
  } else {
    order.insert(order.end(), {D3DFMT_A4L4, D3DFMT_A8L8});
  }
  order.insert(order.end(),
               {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5});
  return order;
}

// A texture of exactly `format`, or none.
D3DTexture* MakeTexture(uint32_t size, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                        HRESULT* hr) {
  D3DTexture* texture = nullptr;
  *hr = CreateTexture(size, size, usage, format, pool, &texture);
  if (FAILED(*hr) || !texture) return nullptr;
  D3DSURFACE_DESC desc{};
  IDirect3DTexture9* plain = texture->Texture2D();
  // Glyph pixels are converted for one exact format, so the real format is read back and a texture
  // of another one is released.
  if (!plain || FAILED(plain->GetLevelDesc(0, &desc)) || desc.Format != format) {
    texture->Release();
    *hr = D3DERR_NOTAVAILABLE;
    return nullptr;
  }
  return texture;
}

}  // namespace

GlyphTexturePair::~GlyphTexturePair() {
  D3DTexture::ReleaseSlot(&work_);
  D3DTexture::ReleaseSlot(&video_);
}

// The old textures go first, so a failed call leaves the pair empty rather than unchanged. The
// result is then that of the last attempt, or E_FAIL if no format was supported.
HRESULT GlyphTexturePair::Create(uint32_t size, bool antialiased, const char* workName,
                                 const char* videoName) {
  D3DTexture::ReleaseSlot(&work_);
  D3DTexture::ReleaseSlot(&video_);
  HRESULT hr = E_FAIL;
  for (D3DFORMAT format : FormatOrder(antialiased)) {
    if (format != D3DFMT_A8 && !DeviceSupports(format)) continue;
    video_ = MakeTexture(size, 0, format, D3DPOOL_DEFAULT, &hr);
    if (!video_) continue;
    work_ = MakeTexture(size, 0, format, D3DPOOL_SYSTEMMEM, &hr);
    // A default-pool texture without dynamic usage cannot be locked, so the one made above is
    // replaced by one that can be written directly.
    if (!work_) {
      D3DTexture::ReleaseSlot(&video_);
      video_ = MakeTexture(size, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &hr);
      if (!video_) continue;
    }
    format_ = format;
    size_ = size;
    if (work_) work_->displayName = workName;
    video_->displayName = videoName;
    // A fresh texture holds no glyphs: clear it to transparent so stale memory never shows.
    D3DTexture* target = work_ ? work_ : video_;
    if (IDirect3DTexture9* plain = target->Texture2D()) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(plain->LockRect(0, &locked, nullptr, 0))) {
        const size_t row = static_cast<size_t>(size) * GlyphPixelBytes(format);
        // Rows are cleared one by one, because the pitch may be larger than the bytes a row uses.
        for (uint32_t y = 0; y < size; ++y)
          std::memset(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                      0, row);
        plain->UnlockRect(0);
      }
    }
    // This makes the first Upload carry the cleared pixels to the video texture.
    MarkAllDirty();
    return D3D_OK;
  }
  return hr;
}

HRESULT GlyphTexturePair::Write(const platform::win::RECT& rect, const uint8_t* coverage,
                                int stride, const GlyphPixelTable& pixels) {
  D3DTexture* target = work_ ? work_ : video_;
  IDirect3DTexture9* plain = target ? target->Texture2D() : nullptr;
  if (!plain || pixels.bytes == 0) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  // Locking a rectangle makes pBits point at its top-left corner, so rows count from 0 below;
  // coverage likewise starts at the glyph's own corner.
  HRESULT hr = plain->LockRect(0, &locked, &rect, 0);
  if (FAILED(hr)) return hr;
  const int width = rect.right - rect.left;
  for (int y = 0; y < rect.bottom - rect.top; ++y)
    pixels.Convert(coverage + static_cast<size_t>(y) * stride, width,
                   static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
  plain->UnlockRect(0);
  if (work_) plain->AddDirtyRect(&rect);
  return D3D_OK;
}

void GlyphTexturePair::MarkAllDirty() {
  // A null rectangle stands for the whole texture.
  if (work_)
    if (IDirect3DTexture9* plain = work_->Texture2D()) plain->AddDirtyRect(nullptr);
}

HRESULT GlyphTexturePair::Upload() {
  // Without a work texture, Write has already gone to the video texture and there is nothing to
  // copy.
  if (!work_ || !video_) return D3D_OK;
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->device) return E_FAIL;
  return app->device->UpdateTexture(work_->texture.get(), video_->texture.get());
}
