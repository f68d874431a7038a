/*
 * Hands out shared projects by path and loads those that no one holds any more. GetProject keeps
 * the lock through the whole load, so two threads asking for the same path do not both load it. A
 * new project is indexed and given its textures and UV scales while it is still mutable, and only
 * then becomes const and enters the cache. Textures have a map of their own under the same lock,
 * so projects naming the same image share it.
 */
#include "model/articulated/project_cache.h"

#include <cstdlib>
#include <unordered_map>

#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "model/articulated/articulated_paths.h"
#include "model/articulated/ss_project_index.h"
#include "model/articulated/ss_project_loader.h"
#include "platform/sync/recursive_lock.h"
#include "vlib/log.h"

namespace articulated::shared {

namespace {

// A purge runs once the project count has moved this far from the count at the last one.
constexpr long long kPurgeDrift = 15;

// The lock guards every member; AttachTextures and PurgeLocked do not take it themselves and rely
// on GetProject or PurgeCaches holding it.
struct Caches {
  platform::sync::RecursiveLock lock;
  std::unordered_map<std::string, std::weak_ptr<const SsProject>> projects;
  size_t projects_at_last_purge = 0;
  std::unordered_map<std::string, std::weak_ptr<D3DTexture>> textures;
};

Caches& caches() {
  static Caches state;
  return state;
}

// Takes over the caller's reference without adding one; the deleter gives it back with Release, as
// a counted COM-style object must not be deleted directly.
std::shared_ptr<D3DTexture> HoldTexture(D3DTexture* texture) {
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* held) { held->Release(); });
}

// Missing here is an ordinary outcome, since the caller has a second place to look, so logging is
// off for this one attempt and then put back to its earlier value.
D3DTexture* LoadTextureQuietly(const std::string& file) {
  const int saved = loggingEnabled;
  loggingEnabled = 0;
  D3DTexture* texture = nullptr;
  LoadTexture(file.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture);
  loggingEnabled = saved;
  return texture;
}

// An image is looked for directly in the image folder first, then where its path says.
std::shared_ptr<D3DTexture> LoadCellMapTexture(const std::string& image_folder, const std::string& texture_path) {
  MipLevelScope mip_levels(velkor::graphic::mipmap_enabled() ? 3 : 1);
  D3DTexture* texture = nullptr;
  const std::string file_name = path::FileNamePart(texture_path);
  // For "images/sub/a.png" with the folder "images" this first tries "images/a.png". A path that
  // is already a bare name goes straight to the normal load.
  if (file_name != texture_path) texture = LoadTextureQuietly(path::Combine(image_folder, file_name));
  if (!texture) LoadTexture(texture_path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture);
  return texture ? HoldTexture(texture) : nullptr;
}

// Maps source image pixels to texture coordinates, allowing for an image resized on loading. A
// file 200 wide, stored as 100 on a surface 128 wide, gives 100 / 200 / 128 = 0.00390625, so pixel
// 200 lands at 0.78125, which is 100 / 128.
float UvScale(uint32_t stored, uint32_t file, uint32_t surface) {
  if (file == 0 || surface == 0) return 0.0f;
  return static_cast<float>(stored) / static_cast<float>(file) / static_cast<float>(surface);
}

void AttachTextures(SsProject& project, const std::string& image_folder) {
  Caches& state = caches();
  for (const std::unique_ptr<SsCellMap>& cell_map : project.cellMaps) {
    const std::string texture_path = path::CanonicalForm(path::Combine(image_folder, cell_map->imagePath));
    // The lookup creates an empty entry when there is none. If the load fails the entry stays
    // empty, the next project naming the image tries again, and a purge removes it.
    std::weak_ptr<D3DTexture>& entry = state.textures[MakeCacheKey(texture_path)];
    cell_map->texture = entry.lock();
    if (!cell_map->texture) {
      cell_map->texture = LoadCellMapTexture(image_folder, texture_path);
      if (cell_map->texture) entry = cell_map->texture;
    }
    if (const D3DTexture* texture = cell_map->texture.get()) {
      cell_map->uvScale[0] = UvScale(texture->imageWidth, texture->sourceWidth, texture->texWidth);
      cell_map->uvScale[1] = UvScale(texture->imageHeight, texture->sourceHeight, texture->texHeight);
    } else {
      cell_map->uvScale[0] = cell_map->uvScale[1] = 0.0f;
    }
  }
}

void PurgeLocked(Caches& state) {
  std::erase_if(state.projects, [](const auto& entry) { return entry.second.expired(); });
  std::erase_if(state.textures, [](const auto& entry) { return entry.second.expired(); });
  state.projects_at_last_purge = state.projects.size();
}

}  // namespace

std::shared_ptr<const SsProject> GetProject(const std::string& path) {
  Caches& state = caches();
  platform::sync::LockGuard guard(state.lock);
  // References into an unordered_map survive insertions but not the erasing of their element, so
  // the entry is filled before any purge below. A failed load leaves it empty, and it counts as an
  // entry until a purge.
  std::weak_ptr<const SsProject>& entry = state.projects[MakeCacheKey(path)];
  if (std::shared_ptr<const SsProject> live = entry.lock()) return live;

  std::unique_ptr<SsProject> loaded = LoadSsProject(path);
  if (!loaded) {
    LogPrintf("%s: error: %s \"%s\"", "articulated::shared::GetProject", "Articulated project load error.",
              path.c_str());
    return nullptr;
  }
  const std::string image_folder =
      path::CanonicalForm(path::Combine(path::DirectoryPart(path), loaded->settings.imageBaseDirectory));
  IndexSsProject(*loaded);
  AttachTextures(*loaded, image_folder);
  std::shared_ptr<const SsProject> project = std::move(loaded);
  entry = project;

  const auto count = static_cast<long long>(state.projects.size());
  const auto at_last_purge = static_cast<long long>(state.projects_at_last_purge);
  // From a last count of 0, a load that leaves 16 entries purges and one that leaves 15 does not.
  // The new project survives because the local pointer still holds it.
  if (count - at_last_purge > kPurgeDrift || at_last_purge - count > kPurgeDrift) PurgeLocked(state);
  return project;
}

void PurgeCaches() {
  Caches& state = caches();
  platform::sync::LockGuard guard(state.lock);
  PurgeLocked(state);
}

size_t ProjectCacheEntries() {
  Caches& state = caches();
  platform::sync::LockGuard guard(state.lock);
  return state.projects.size();
}

}  // namespace articulated::shared
