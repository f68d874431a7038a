/*
 * Loads the numbers and textures that menu frames are built from and settles who owns them. The
 * metrics are read on the first GetFrameMetrics call and kept from then on. Frame images are
 * loaded on request and live as long as a caller holds the shared pointer, while the old-style
 * slots own plain references that stay until they are released or another frame is loaded.
 * Failures come back as zeros, false, empty or null, so callers need a fallback.
 */
#include "menu2/frame_images.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace menu2 {
namespace {

constexpr int kDataResourceKind = 4;
constexpr int kImageResourceKind = 17;

// The weak pointer lets the table find a texture that is in use without keeping it loaded.
struct SFrameImageEntry {
  std::string name;
  std::weak_ptr<D3DTexture> cached;
};

std::array<SFrameImageEntry, 6>& FrameImageTable() {
  static std::array<SFrameImageEntry, 6> table = {{{"frame0", {}},
                                                   {"frame1", {}},
                                                   {"frame2", {}},
                                                   {"frame3", {}},
                                                   {"frame4", {}},
                                                   {"frame5", {}}}};
  return table;
}

// Each filled slot owns one reference; a null slot means that no texture is held.
std::array<D3DTexture*, kOldFrameTextureCount>& OldSlots() {
  static std::array<D3DTexture*, kOldFrameTextureCount> slots{};
  return slots;
}

// A single leading slash or a drive prefix such as "C:" counts. The lead byte test keeps the first
// half of a double-byte character from passing as a drive letter.
bool IsAbsolutePath(const char* name) {
  return name[0] == '\\' || name[0] == '/' ||
         (name[0] != '\0' && name[1] == ':' && !IsCp932LeadByte(static_cast<unsigned char>(name[0])));
}

// Reads the whole file; null when missing.
void* LoadFile(const char* path, uint32_t* size) {
  *size = 0;
  // The buffer belongs to the caller, who releases it with std::free.
  return LoadWholeFile(path, size, 0);
}

// Where the extension of the file part starts (at its '.'), or the end when there is none;
// double-byte characters never split.
size_t ExtensionOffset(const char* path) {
  const size_t length = std::strlen(path);
  size_t dot = length;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // The second byte of a CP932 character can equal a backslash, so the pair is skipped whole.
    if (IsCp932LeadByte(c) && i + 1 < length) {
      ++i;
      continue;
    }
    // A dot seen before a separator or space belongs to an earlier part: "skin.v2/frame" has no
    // extension and yields its full length.
    if (c == '\\' || c == '/' || c == ' ') {
      dot = length;
    } else if (c == '.') {
      dot = i;
    }
  }
  return dot;
}

}  // namespace

std::array<int32_t, 16> LoadFrameMetrics() {
  std::array<int32_t, 16> block{};
  uint32_t size = 0;
  void* data = LoadFile(GetResourcePathA(kDataResourceKind, "mainFrame"), &size);
  if (data != nullptr) {
    if (size == kFrameMetricsSize) {
      std::memcpy(block.data(), data, kFrameMetricsSize);
    } else {
      LogPrintf("error: mainFrame size error. %d != %d", kFrameMetricsSize,
                static_cast<int>(size));
    }
    std::free(data);
  }
  return block;
}

const int32_t* GetFrameMetrics() {
  static const std::array<int32_t, 16> metrics = LoadFrameMetrics();
  return metrics.data();
}

// `metrics` is left untouched whenever this returns false.
bool ReadOldStyleFrameMetrics(std::array<int32_t, 16>& metrics) {
  const std::string path = GetResourcePathA(kDataResourceKind, "mainFrame.dat");
  FileFindDataA info;
  if (!FindFileInfo(path.c_str(), &info, nullptr)) return false;
  uint32_t size = 0;
  void* data = LoadFile(path.c_str(), &size);
  if (data == nullptr) return false;
  const bool fits = size == kFrameMetricsSize;
  if (fits) std::memcpy(metrics.data(), data, kFrameMetricsSize);
  std::free(data);
  return fits;
}

// Takes over the caller's reference without adding one, so the caller must not release the texture
// afterwards.
std::shared_ptr<D3DTexture> ShareTexture(D3DTexture* texture) {
  if (texture == nullptr) return {};
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) { t->Release(); });
}

std::shared_ptr<D3DTexture> GetFrameImage(int index) {
  if (index < 0 || index >= 6) return {};
  SFrameImageEntry& entry = FrameImageTable()[index];
  if (std::shared_ptr<D3DTexture> alive = entry.cached.lock()) return alive;
  std::shared_ptr<D3DTexture> loaded = ShareTexture(LoadMenuTexture(entry.name.c_str()));
  // A failure is not remembered, so the next request for this image tries the load again.
  if (loaded) entry.cached = loaded;
  return loaded;
}

D3DTexture* LoadMenuTexture(const char* name) {
  if (name == nullptr) return nullptr;
  const char* path = IsAbsolutePath(name) ? name : GetResourcePathA(kImageResourceKind, name);
  const std::string path_copy = path;
  D3DTexture* texture = nullptr;
  {
    DeviceLockGuard lock(g_DeviceLock);
    // The mip level count is a global that LoadTexture works under, so it is changed and restored
    // inside the lock. A saved 0 is put back as 1.
    const uint32_t saved = g_TextureMipLevels;
    g_TextureMipLevels = 1;
    LoadTexture(path_copy.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture);
    g_TextureMipLevels = saved == 0 ? 1 : saved;
  }
  // A wrapper without a texture inside counts as a failed load and is released, so callers can
  // rely on a non-null result having one.
  if (texture != nullptr && !texture->texture) {
    texture->Release();
    texture = nullptr;
  }
  return texture;
}

D3DTexture* const* OldFrameTextures() { return OldSlots().data(); }

void ReleaseOldFrameTextures() {
  for (D3DTexture*& slot : OldSlots()) D3DTexture::ReleaseSlot(&slot);
}

// Without an extension the number goes at the end: "menu/frame" and slot 2 give "menu/frame2".
std::string NumberedFrameName(const char* path, int slot) {
  const size_t dot = ExtensionOffset(path);
  std::string name(path, dot);
  name += std::to_string(slot);
  name += path + dot;
  return name;
}

// The old textures go first, so a null path just unloads them. Missing files leave their slots
// unloaded, and the result is 1 either way.
int LoadMenuFrame(const char* path) {
  ReleaseOldFrameTextures();
  if (path == nullptr) return 1;
  for (int i = 0; i < kOldFrameTextureCount; ++i) {
    const std::string name = NumberedFrameName(path, i);
    FileFindDataA info;
    if (!FindFileInfo(name.c_str(), &info, nullptr)) continue;
    LoadTexture(name.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &OldSlots()[i]);
  }
  return 1;
}

}  // namespace menu2
