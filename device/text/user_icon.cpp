/*
 * Loads a texture as a grid of square icons, draws single icons from it and keeps a default sheet
 * behind the font lock. Both constructors fill info_ before loading, and Draw returns E_FAIL while
 * texture_ is null. The default is held by a shared_ptr, so code that has copied the pointer keeps
 * its sheet alive after a replacement.
 */
#include "device/text/user_icon.h"

#include <memory>

#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/resources/mip_level_scope.h"

D3DFont_UserIcon::D3DFont_UserIcon(const char* textureName, int cellSize) {
  info_ = {1, 1, cellSize};
  Load(textureName);
  if (texture_ && cellSize > 0) {
    // Only whole cells count: an image 260 wide with cells of 32 gives 8 columns and leaves 4
    // pixels unused. An image narrower than one cell gives 0, which Draw treats as one column.
    info_.div_x = static_cast<int32_t>(texture_->imageWidth) / cellSize;
    info_.div_y = static_cast<int32_t>(texture_->imageHeight) / cellSize;
  }
}

D3DFont_UserIcon::D3DFont_UserIcon(const char* textureName, int columns, int rows,
                                   int cellSize) {
  info_ = {columns, rows, cellSize};
  Load(textureName);
}

D3DFont_UserIcon::~D3DFont_UserIcon() { D3DTexture::ReleaseSlot(&texture_); }

void D3DFont_UserIcon::Load(const char* textureName) {
  if (!textureName || !*textureName) return;
  MipLevelScope mips(velkor::graphic::mipmap_enabled() ? 3 : g_TextureMipLevels);
  LoadTexture(textureName, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture_);
}

HRESULT D3DFont_UserIcon::Draw(const float* dest, uint32_t index, D3DCOLOR color) const {
  if (!texture_) return E_FAIL;
  const int size = info_.size;
  // A sheet without columns still draws: every icon is then in the first column.
  const uint32_t columns = info_.div_x > 0 ? static_cast<uint32_t>(info_.div_x) : 1u;
  // With 16 columns and cells of 32, index 35 is column 3 of row 2, so left is 96 and top is 64.
  const float left = static_cast<float>(index % columns) * static_cast<float>(size);
  const float top = static_cast<float>(index / columns) * static_cast<float>(size);
  const float src[4] = {left, top, left + static_cast<float>(size), top + static_cast<float>(size)};

  // Only the width is compared. At its own size an icon is point sampled, which keeps its pixels
  // sharp; at another width it is filtered linearly.
  const bool oneCell = dest[2] - dest[0] == static_cast<float>(size);
  const uint32_t filter = oneCell ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  const uint32_t mip =
      !oneCell && velkor::graphic::mipmap_enabled() ? D3DTEXF_LINEAR : D3DTEXF_NONE;
  const SavedSamplerState saved[] = {
      velkor::graphic::save_and_set(0, D3DSAMP_MINFILTER, filter),
      velkor::graphic::save_and_set(0, D3DSAMP_MAGFILTER, filter),
      velkor::graphic::save_and_set(0, D3DSAMP_MIPFILTER, mip),
  };
  const HRESULT hr = texture_->Draw(dest, src, color, 0.0f);
  for (const auto& state : saved) velkor::graphic::restore(state);
  return hr;
}

bool SetDefaultIconSheet(const char* textureName, int columns, int rows, int cellSize) {
  // The sheet is built before the lock is taken, so loading the texture does not hold up other
  // users of the font lock.
  auto sheet = std::make_shared<D3DFont_UserIcon>(textureName, columns, rows, cellSize);
  const bool loaded = sheet->Texture() != nullptr;
  platform::sync::LockGuard guard(FontLock());
  DefaultIconSheet() = std::move(sheet);
  return loaded;
}

void ClearDefaultIconSheet() {
  // Declared before the guard and therefore destroyed after it: if this is the last owner, the
  // texture is released once the lock is free.
  std::shared_ptr<D3DFont_UserIcon> old;
  platform::sync::LockGuard guard(FontLock());
  old = std::move(DefaultIconSheet());
  DefaultIconSheet().reset();
}

USERICONINF DefaultIconSheetInfo() {
  platform::sync::LockGuard guard(FontLock());
  const auto& sheet = DefaultIconSheet();
  return sheet ? sheet->Info() : USERICONINF{};
}
