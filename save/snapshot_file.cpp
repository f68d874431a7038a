#include "save/snapshot_file.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "device/graphics/d3d_application.h"
#include "device/graphics/d3d_texture.h"
#include "device/graphics/mip_level_scope.h"
#include "platform/gfx/d3dx_effect.h"
#include "platform/gfx/d3dx_image.h"
#include "platform/gfx/unknown.h"
#include "save/little_endian.h"
#include "save/save_files.h"
#include "save/slot_file_ops.h"
#include "save/snapshot_label.h"
#include "vlib/crc32.h"
#include "vlib/file_layer.h"
#include "vlib/log.h"
#include "vlib/safe_save.h"

namespace velkor::save {
namespace {

constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kInfoHeaderOffset = 14;
constexpr size_t kLabelOffset = 20;
constexpr size_t kLabelField = 108;


std::wstring SnapshotPath(int kind, int slot) { return GetSaveFilePath(kind, slot, L".bmp"); }

}  // namespace

bool LocateSnapshotBlock(const uint8_t* bytes, size_t size, size_t& offset) {
  if (!bytes || size <= kBmpHeaderSize) return false;
  const uint32_t info_size = ReadU32(bytes + kInfoHeaderOffset);
  const uint16_t bit_count = static_cast<uint16_t>(bytes[28] | (bytes[29] << 8));
  if (info_size < 40 || info_size > size) return false;
  if (bit_count == 0 || bit_count > 32) return false;
  const uint64_t palette = bit_count <= 8 ? 4ull << bit_count : 0;
  const uint64_t at = kInfoHeaderOffset + static_cast<uint64_t>(info_size) + palette;
  if (at + kSnapshotBlockSize > size) return false;
  offset = static_cast<size_t>(at);
  return true;
}

bool CheckSnapshotBlock(const uint8_t* block, int slot) {
  return std::memcmp(block, "VRKF", 4) == 0 && ReadU32(block + 8) == kSnapshotBlockVersion &&
         ReadU32(block + 4) == kSnapshotBlockSize && ReadU32(block + 12) == static_cast<uint32_t>(slot) &&
         ReadU32(block + 128) == ComputeCrc32(block, 128);
}

void SealSnapshotBlock(uint8_t* block) { WriteU32(block + 128, ComputeCrc32(block, 128)); }

std::vector<uint8_t> InsertSnapshotBlock(const uint8_t* bmp, size_t size, int slot, bool flag, const char* label) {
  if (!bmp || size <= kBmpHeaderSize) return {};
  const uint32_t pixels = ReadU32(bmp + kPixelOffsetField);
  if (pixels < kBmpHeaderSize || pixels > size) return {};
  uint8_t block[kSnapshotBlockSize] = {};
  std::memcpy(block, "VRKF", 4);
  WriteU32(block + 4, kSnapshotBlockSize);
  WriteU32(block + 8, kSnapshotBlockVersion);
  WriteU32(block + 12, static_cast<uint32_t>(slot));
  WriteU32(block + 16, flag ? 1u : 0u);
  if (label) std::strncpy(reinterpret_cast<char*>(block + kLabelOffset), label, kSnapshotLabelLimit);
  SealSnapshotBlock(block);
  std::vector<uint8_t> out;
  out.reserve(size + kSnapshotBlockSize);
  out.insert(out.end(), bmp, bmp + pixels);
  out.insert(out.end(), block, block + kSnapshotBlockSize);
  out.insert(out.end(), bmp + pixels, bmp + size);
  WriteU32(out.data() + kPixelOffsetField, pixels + kSnapshotBlockSize);
  return out;
}

bool ParseSnapshotFile(const uint8_t* bytes, size_t size, int slot, SnapshotContents& out) {
  out = SnapshotContents{};
  size_t at = 0;
  if (!LocateSnapshotBlock(bytes, size, at) || !CheckSnapshotBlock(bytes + at, slot)) return false;
  const uint32_t pixels = ReadU32(bytes + kPixelOffsetField);
  if (pixels < kSnapshotBlockSize + kBmpHeaderSize || pixels > size) return false;
  const char* label = reinterpret_cast<const char*>(bytes + at + kLabelOffset);
  const void* end = std::memchr(label, 0, kLabelField);
  out.label = CleanSnapshotLabel(
      std::string(label, end ? static_cast<const char*>(end) - label : kLabelField).c_str());
  out.flag = (ReadU32(bytes + at + 16) & 1) != 0;
  const uint32_t plain = pixels - kSnapshotBlockSize;
  out.bmp.reserve(size - kSnapshotBlockSize);
  out.bmp.insert(out.bmp.end(), bytes, bytes + plain);
  out.bmp.insert(out.bmp.end(), bytes + pixels, bytes + size);
  WriteU32(out.bmp.data() + kPixelOffsetField, plain);
  return true;
}

bool WriteSnapshotFile(const wchar_t* path, int slot, const char* label, const uint8_t* bmp, uint32_t size,
                       bool flag) {
  if (!path || !*path) return false;
  const std::vector<uint8_t> file = InsertSnapshotBlock(bmp, size, slot, flag, label);
  if (file.empty() || !SaveFile(path, StandardWriter(file.data(), static_cast<uint32_t>(file.size())), false)) {
    DeleteFileWithRetry(path);
    return false;
  }
  return true;
}

int SaveSnapshot(int slot, D3DTexture* texture, bool flag, const char* label) {
  const std::wstring path = SnapshotPath(1, slot);
  IDirect3DTexture9* surface = texture ? texture->Texture2D() : nullptr;
  ID3DXBuffer* raw = nullptr;
  if (!surface || FAILED(D3DXSaveTextureToFileInMemory(&raw, D3DXIFF_BMP, surface, nullptr)) || !raw) {
    DeleteFileWithRetry(path);
    return 2;
  }
  ComPtr<ID3DXBuffer> buffer = ComPtr<ID3DXBuffer>::Adopt(raw);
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
  if (!FindFileInfoW(path.c_str(), &found, nullptr) || found.size > kMaxSnapshotFile) return 1;
  uint32_t size = 0;
  void* file = LoadWholeFile(path.c_str(), &size, kMaxSnapshotFile);
  if (!file) return 1;
  SnapshotContents contents;
  const bool valid = ParseSnapshotFile(static_cast<const uint8_t*>(file), size, slot, contents);
  std::free(file);
  if (!valid) return 1;
  label = contents.label;
  flag = contents.flag;
  MipLevelScope mip_levels(3);
  std::vector<D3DFORMAT> formats;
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
      texture->imageHeight = std::min(texture->imageHeight, texture->imageWidth * 720 / 1280);
      out = texture;
      return 0;
    }
  }
  return 1;
}

bool DeleteSnapshot(int slot) { return DeleteFileWithRetry(SnapshotPath(1, slot)) == 0; }

}  // namespace velkor::save
