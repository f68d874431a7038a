/*
 * Draws picture files onto part of a layer's texture, at once or by preloading patches that are
 * applied later by index. Each picture name goes through PicturePath, which refuses names outside
 * the data before a path is formed.
 */
#include "script/layer_patch_commands.h"

#include <cstring>

#include "device/sprite/frame_anime.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/texture_patches.h"
#include "script/data_name_check.h"
#include "script/title/title_flags.h"
#include "vlib/files/resource_names.h"

namespace {

CLayer* PatchTargetPlane(const char* layer) {
  return FindLayerPlane(layer && *layer ? layer : g_LastLayerName.c_str());
}

// The picture resource's path, or empty when the name would leave the data.
std::string PicturePath(const char* command, const char* file) {
  const std::string name = ScriptPictureName(file);
  if (!IsDataName(command, name.c_str())) return {};
  return GetResourcePathA(17, name.c_str());
}

}  // namespace

std::string ScriptPictureName(const char* file) {
  if (!file) return "visual\\";
  // One leading "..\" leaves the visual folder: "..\bg\a.png" becomes "bg\a.png", while "a.png"
  // becomes "visual\a.png".
  if (std::strncmp(file, "..\\", 3) == 0) return file + 3;
  return std::string("visual\\") + file;
}

void RunPatchCommand(const char* layer, const char* file, int32_t x, int32_t y) {
  const std::string path = PicturePath("_patch", file);
  if (path.empty()) return;
  // Set before the tests below, so the picture is marked even when nothing gets drawn.
  Title::SetMeFlag(file, true);
  if (DifferenceCGLimited(x, y)) return;
  CLayer* plane = PatchTargetPlane(layer);
  if (!plane) return;
  DifferenceCGMarker marker;
  EvictManagedResources();
  D3DTexture* target = LayerPatchTarget(*plane);
  // The copy is requested only when the patch went into the copy source.
  if (SUCCEEDED(PatchTextureFromFile(target, path.c_str(), x, y)) && target == plane->copySource.get()) {
    plane->pendingCopy = true;
  }
}

int32_t RunPreloadAnimePageCommand(const char* layer, const char* file, int32_t x, int32_t y) {
  CLayer* plane = PatchTargetPlane(layer);
  if (!plane) return -1;
  D3DTexture* target = LayerPatchTarget(*plane);
  const std::string path = PicturePath("_preload_animepage", file);
  if (!path.empty()) PreloadTexturePatch(target, path.c_str(), x, y);
  // The index of the last preloaded patch, as RunApplyAnimePageCommand takes it; -1 when there is
  // none.
  return PreloadedPatchCount(target) - 1;
}

void RunApplyAnimePageCommand(int32_t index, const char* layer) {
  if (CLayer* plane = PatchTargetPlane(layer)) ApplyPreloadedPatch(*plane, index);
}
