/*
 * Turns a texture into a slot's picture file and back. Saving encodes the texture as a BMP in
 * memory, inserts a block with the slot number, flag and label, and writes the result; loading
 * parses that block, checks it for the slot and makes a texture from the BMP. A save that fails
 * deletes the slot's picture, so that a new body is not shown with an older image.
 */
#include "save/snapshot_file.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/gfx/d3d9/unknown.h"
#include "save/save_files.h"
#include "save/slot_file_ops.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/safe_save.h"

namespace velkor::save {
namespace {

std::wstring SnapshotPath(int kind, int slot) { return GetSaveFilePath(kind, slot, L".bmp"); }

}  // namespace

bool WriteSnapshotFile(const wchar_t* path, int slot, const char* label, const uint8_t* bmp, uint32_t size,
                       bool flag) {
  if (!path || !*path) return false;
  const std::vector<uint8_t> file = InsertSnapshotBlock(bmp, size, slot, flag, label);
  // An empty result means the block could not be inserted. The file is then removed just as after
  // a failed write, because either way it would not match the slot.
  if (file.empty() || !SaveFile(path, StandardWriter(file.data(), static_cast<uint32_t>(file.size())), false)) {
    DeleteFileWithRetry(path);
    return false;
  }
  return true;
}

namespace {

// The scenario's thumbnail is a render target, whose memory the encoder cannot read: it is
// stretched into a 32-bit render target and read back into system memory first.
ComPtr<ID3DXBuffer> EncodeThroughCopy(IDirect3DTexture9* texture) {
  if (!g_D3DApplication || !g_D3DApplication->device) return nullptr;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  D3DSURFACE_DESC desc{};
  ComPtr<IDirect3DTexture9> copy;
  ComPtr<IDirect3DSurface9> from, to, memory;
  // The order matters, as each call uses what an earlier one produced and the first failure skips
  // the rest. The intermediate target has the source's size, and the system memory surface matches
  // it in size and format, which GetRenderTargetData requires.
  if (FAILED(texture->GetLevelDesc(0, &desc)) ||
      FAILED(device->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                   D3DPOOL_DEFAULT, copy.put(), nullptr)) ||
      FAILED(texture->GetSurfaceLevel(0, from.put())) || FAILED(copy->GetSurfaceLevel(0, to.put())) ||
      FAILED(device->StretchRect(from.get(), nullptr, to.get(), nullptr, D3DTEXF_NONE)) ||
      FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 memory.put(), nullptr)) ||
      FAILED(device->GetRenderTargetData(to.get(), memory.get()))) {
    return nullptr;
  }
  ID3DXBuffer* raw = nullptr;
  if (FAILED(D3DXSaveSurfaceToFileInMemory(&raw, D3DXIFF_BMP, memory.get(), nullptr, nullptr))) return nullptr;
  return ComPtr<ID3DXBuffer>::Adopt(raw);
}

// Direct encoding is tried first; the detour through a copy is needed only when that fails or
// yields no buffer.
ComPtr<ID3DXBuffer> EncodeBmp(IDirect3DTexture9* texture) {
  ID3DXBuffer* raw = nullptr;
  if (SUCCEEDED(D3DXSaveTextureToFileInMemory(&raw, D3DXIFF_BMP, texture, nullptr)) && raw) {
    return ComPtr<ID3DXBuffer>::Adopt(raw);
  }
  return EncodeThroughCopy(texture);
}

}  // namespace

// A null texture, or one with no 2D surface, is treated like a failed encoding: the slot's picture
// is deleted and the answer is 2.
int SaveSnapshot(int slot, D3DTexture* texture, bool flag, const char* label) {
  const std::wstring path = SnapshotPath(1, slot);
  IDirect3DTexture9* surface = texture ? texture->Texture2D() : nullptr;
  ComPtr<ID3DXBuffer> buffer = surface ? EncodeBmp(surface) : nullptr;
  if (!buffer) {
    DeleteFileWithRetry(path);
    return 2;
  }
  const bool written = WriteSnapshotFile(path.c_str(), slot, label,
                                         static_cast<const uint8_t*>(buffer->GetBufferPointer()),
                                         buffer->GetBufferSize(), flag);
  return written ? 0 : 2;
}

int LoadSnapshot(int kind, int slot, D3DTexture*& out, bool& flag, std::string& label) {
  out = nullptr;
  label.clear();
  const std::wstring path = SnapshotPath(kind, slot);
  FileFindData found;
  // The size is checked before loading, so an oversized file is refused rather than read in part.
  if (!FindFileInfoW(path.c_str(), &found, nullptr) || found.size > kMaxSnapshotFile) return 1;
  uint32_t size = 0;
  void* file = LoadWholeFile(path.c_str(), &size, kMaxSnapshotFile);
  if (!file) return 1;
  SnapshotContents contents;
  // The slot is passed to the parser along with the bytes, which is why a copied picture must be
  // renumbered first. When the file is refused, `flag` keeps the caller's value.
  const bool valid = ParseSnapshotFile(static_cast<const uint8_t*>(file), size, slot, contents);
  std::free(file);
  if (!valid) return 1;
  label = contents.label;
  flag = contents.flag;
  // This object lives until the function returns, so its mip setting covers every attempt in the
  // loop below.
  MipLevelScope mip_levels(3);
  std::vector<D3DFORMAT> formats;
  // Formats are tried in order until one gives a texture. A 16-bit back buffer puts a 16-bit
  // format first, then come 24-bit and, last, no stated preference.
  const D3DFORMAT display = g_D3DApplication ? g_D3DApplication->present.BackBufferFormat : D3DFMT_UNKNOWN;
  if (display == D3DFMT_R5G6B5 || display == D3DFMT_X1R5G5B5 || display == D3DFMT_A1R5G5B5)
    formats.push_back(D3DFMT_X1R5G5B5);
  formats.push_back(D3DFMT_R8G8B8);
  formats.push_back(D3DFMT_UNKNOWN);
  for (D3DFORMAT format : formats) {
    D3DTexture* texture = nullptr;
    if (SUCCEEDED(CreateTextureFromMemory(contents.bmp.data(), static_cast<uint32_t>(contents.bmp.size()), 0,
                                          format, D3DPOOL_MANAGED, &texture)) &&
        texture) {
      // The usable height is capped at a 16:9 share of the width, leaving out rows below the
      // picture. A 256 by 256 image gets 256 * 720 / 1280 = 144 rows; one already lower keeps its
      // height.
      texture->imageHeight = std::min(texture->imageHeight, texture->imageWidth * 720 / 1280);
      out = texture;
      return 0;
    }
  }
  return 1;
}

bool DeleteSnapshot(int slot) { return DeleteFileWithRetry(SnapshotPath(1, slot)) == 0; }

}  // namespace velkor::save
