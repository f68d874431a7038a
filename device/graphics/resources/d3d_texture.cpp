#include "device/graphics/resources/d3d_texture.h"

#include <unordered_map>

#include "vlib/text/cp932_case.h"
#include "device/graphics/application/device_lock.h"

uint32_t g_TextureMipLevels = 1;
uint32_t g_TextureReduce = 1;

namespace {

// Several textures may share a key (force-new loads, other formats); one entry per texture.
using NameIndex = std::unordered_multimap<std::string, D3DTexture*>;

NameIndex& TextureNameIndex() {
  static NameIndex index;
  return index;
}

void RemoveFromIndex(const std::string& key, D3DTexture* texture) {
  if (key.empty()) return;
  NameIndex& index = TextureNameIndex();
  auto [first, last] = index.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second == texture) {
      index.erase(it);
      return;
    }
  }
}

}  // namespace

D3DTexture::D3DTexture() { RegisterD3DResource(D3DResourceKind::Texture, this); }

D3DTexture::~D3DTexture() {
  DeviceLockGuard lock(g_DeviceLock);
  texture.reset();
  backup.reset();
  fileName.reset();
  displayName.reset();
  RemoveFromIndex(key, this);
  key.clear();
  UnregisterD3DResource(D3DResourceKind::Texture, this);
  pieces.clear();
}

D3DTexture* D3DTexture::Find(const char* name, bool skipPrivate, D3DFORMAT format) {
  if (!name || !*name) return nullptr;
  // Effects look textures up by the thousand a second: the key's storage is kept per thread.
  thread_local std::string wanted;
  UpperCaseCp932Into(name, wanted);
  DeviceLockGuard lock(g_DeviceLock);
  auto [first, last] = TextureNameIndex().equal_range(wanted);
  for (auto it = first; it != last; ++it) {
    D3DTexture* candidate = it->second;
    if (skipPrivate && (candidate->flags & kFlagPrivate)) continue;
    if (format != D3DFMT_UNKNOWN && candidate->format != format) continue;
    return candidate;
  }
  return nullptr;
}

D3DTexture* D3DTexture::FindByDisplayName(const char* name) {
  if (!name) return nullptr;
  const std::string wanted = UpperCaseCp932(name);
  DeviceLockGuard lock(g_DeviceLock);
  for (D3DDeviceResource* resource : D3DTextureSet()) {
    auto* candidate = static_cast<D3DTexture*>(resource);
    if (candidate->displayName && UpperCaseCp932(*candidate->displayName) == wanted) {
      return candidate;
    }
  }
  return nullptr;
}

int D3DTexture::Release() {
  // Under the lock, so that a name lookup never hands out a texture on its way out.
  DeviceLockGuard lock(g_DeviceLock);
  const int left = --refCount;
  if (left == 0) delete this;
  return left;
}

void D3DTexture::ReleaseSlot(D3DTexture** slot) {
  if (!slot || !*slot) return;
  D3DTexture* texture = *slot;
  *slot = nullptr;
  texture->Release();
}

bool D3DTexture::SetName(const char* name) {
  if (!name) return false;
  fileName = name;
  IndexUnderKey(UpperCaseCp932(name));
  return true;
}

void D3DTexture::IndexUnderKey(std::string newKey) {
  DeviceLockGuard lock(g_DeviceLock);
  if (newKey == key) return;
  RemoveFromIndex(key, this);
  key = std::move(newKey);
  if (!key.empty()) TextureNameIndex().emplace(key, this);
}

const char* D3DTexture::NameForLog() const {
  return displayName ? displayName->c_str() : "no name";
}

void D3DTexture::ReleaseForReset() {
  if (pool != D3DPOOL_DEFAULT || !texture) return;
  Backup();
  texture.reset();
}

HRESULT D3DTexture::RestoreAfterReset() {
  // A texture that was never made has nothing to rebuild and must not stop the reset.
  if (pool != D3DPOOL_DEFAULT || texWidth == 0 || texHeight == 0) return D3D_OK;
  return Restore();
}
