/*
 * Frees what a loaded sprite file holds and answers lookups on it. A name goes through
 * SpriteAnimationKey into animationIndex, the resulting index goes through the bounds check of
 * GetAnimation(int), and a miss (-1) so ends as null. The returned animation and anchor pointers
 * point into this object's own vectors and last no longer than it does.
 */
#include "device/sprite/sprite_data.h"

#include <cstring>

#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sprite/sprite_script.h"

namespace {

constexpr size_t kLookupNameMax = 255;

}  // namespace

std::string SpriteAnimationKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    // Lookups and the index built at load must both use this folding, or names stop matching: 'a'
    // (0x61) becomes 'A' (0x41).
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return key;
}

SpriteData::~SpriteData() { ReleaseResources(); }

void SpriteData::ReleaseResources() {
  {
    // The application's teardown destroys every texture whatever its count; only those still
    // registered are ours to release.
    DeviceLockGuard lock(g_DeviceLock);
    for (D3DTexture*& texture : textures) {
      if (texture && D3DTextureSet().count(texture)) texture->Release();
      texture = nullptr;
    }
  }
  SoundLockGuard lock(g_SoundLock);
  for (DSSound*& sound : sounds) {
    // Without a sound device, or once it no longer lists the buffer as live, the pointer is only
    // cleared.
    if (sound && g_DirectSound && g_DirectSound->IsLive(sound)) sound->Release();
    sound = nullptr;
  }
}

int SpriteData::FindAnimation(const char* wanted, int length) const {
  if (!wanted) return -1;
  const size_t size = length < 0 ? std::strlen(wanted) : static_cast<size_t>(length);
  if (size > kLookupNameMax) return -1;
  const auto found = animationIndex.find(SpriteAnimationKey(std::string_view(wanted, size)));
  return found == animationIndex.end() ? -1 : found->second;
}

const SpriteAnimation* SpriteData::GetAnimation(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= animations.size()) return nullptr;
  return &animations[index];
}

const SpriteAnimation* SpriteData::GetAnimation(const char* wanted) const {
  return GetAnimation(FindAnimation(wanted, -1));
}

const SpriteAnimation* SpriteData::GetAnimation(const char* wanted, int length) const {
  return GetAnimation(FindAnimation(wanted, length));
}

SpriteAnchors SpriteData::GetAnchors(int frame) const {
  if (frame < 0 || static_cast<size_t>(frame) >= anchorLists.size()) return {};
  const SpriteAnchorList& list = anchorLists[frame];
  // An empty list gives null points instead of an address at the end of the array.
  if (list.count == 0) return {};
  return {list.count, anchorPoints.data() + list.first};
}

uint16_t SpriteData::Word(uint32_t index) const {
  return index < script.size() ? script[index] : kSpriteCodeEnd;
}
