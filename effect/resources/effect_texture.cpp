#include "effect/resources/effect_texture.h"

#include <string>
#include <unordered_set>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/resources/kept_textures.h"
#include "effect/resources/effect_texture_paths.h"
#include "effect/resources/effect_texture_reduce.h"
#include "effect/resources/missing_effect_files.h"
#include "effect/resources/texture_format_choice.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

// Paths searched for and not found. A search matches each folder of the path without regard to
// case, a directory read each, and particles ask for their texture as each one is made: an absent
// file is searched for once until the effect list is cleared or the program folder changes.
constexpr size_t kMostAbsentTextures = 1024;

struct absent_textures_t {
  std::wstring programFolder;
  std::unordered_set<std::string> paths;
};

absent_textures_t& AbsentTextures() {
  static absent_textures_t absent;
  return absent;
}

bool KnownAbsent(const char* path) {
  absent_textures_t& absent = AbsentTextures();
  const std::wstring& folder = GetProgramFolder();
  if (folder != absent.programFolder) {
    absent.paths.clear();
    absent.programFolder = folder;
  }
  return absent.paths.count(path) != 0;
}

void NoteAbsent(const char* path) {
  absent_textures_t& absent = AbsentTextures();
  if (absent.paths.size() >= kMostAbsentTextures) absent.paths.clear();
  absent.paths.emplace(path);
}

}  // namespace

void ForgetAbsentEffectTextures() { AbsentTextures().paths.clear(); }

bool LoadEffectTexture(D3DTexture** slot, const char* name) {
  if (slot == nullptr) return false;
  *slot = nullptr;
  const char* path = EffectTexturePath(name);
  if (path == nullptr) return false;
  ForgetKeptTexturesOfOldDevices();
  if (D3DTexture* loaded = D3DTexture::Find(path, true, D3DFMT_UNKNOWN)) {
    loaded->AddRef();
    *slot = loaded;
    return true;
  }
  if (KnownAbsent(path)) return false;
  efEffect::CMissingEffectFiles& missing = efEffect::MissingEffectTextures();
  if (!FindFileInfo(path, nullptr, nullptr)) {
    NoteAbsent(path);
    if (missing.FirstMiss(path)) LogPrintf("LoadEffectTexture: \"%s\" not found; effects draw without it", path);
    return false;
  }
  missing.Found(path);
  EffectTextureReduceScope reduce;
  return SUCCEEDED(LoadTexture(path, 0, 0, SelectTextureFormat(path), D3DPOOL_MANAGED, slot));
}

void ReleaseEffectTexture(D3DTexture** slot) {
  if (slot == nullptr) return;
  D3DTexture* texture = *slot;
  *slot = nullptr;
  ReleaseKeepingTexture(texture);
}
