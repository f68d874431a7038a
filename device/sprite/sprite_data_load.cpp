/*
 * Turns a sprite file into a ready SpriteData: the file is read whole, parsed into plain records,
 * and its textures, cells and scripts are then built from those in that order. A failing step
 * returns false and leaves what was already created in the members, where the destructor releases
 * it. Sounds are created while the scripts compile, through a callback that hands out slot
 * numbers.
 */
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "vlib/text/cp932_file_part.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/mip_level_scope.h"
#include "device/sprite/sprite_data.h"
#include "device/sprite/sprite_file.h"
#include "device/sprite/sprite_script.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

constexpr int kSpriteResourceKind = 5;
constexpr int kSoundResourceKind = 8;
constexpr uint32_t kSoundCreationFlags = 0x88;  // volume control, software buffer

// The block from LoadWholeFile is given back with free, so unique_ptr needs its own deleter.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

bool SpriteData::Load(const char* resourceName, uint32_t mipLevels) {
  const std::string path = GetResourcePathA(kSpriteResourceKind, resourceName ? resourceName : "");
  uint32_t size = 0;
  // Must outlive `file`: the script views of the parsed animations point into this block until
  // CompileAnimations has run.
  std::unique_ptr<void, FreeBlock> image(LoadWholeFile(path.c_str(), &size, 0));
  if (!image) {
    LogPrintf("SpriteData::Load:LoadWholeFile: error. \"%s\"", path.c_str());
    return false;
  }
  try {
    SpriteFileContents file;
    // ReadSpriteFile writes its own log line on failure, so none is added here.
    if (!ReadSpriteFile(static_cast<const uint8_t*>(image.get()), size, path.c_str(), &file)) {
      return false;
    }
    family = file.family;
    textureCount = static_cast<int>(file.textures.size());
    cellCount = static_cast<int>(file.cells.size());
    anchorListCount = static_cast<int>(file.anchorLists.size());
    animationCount = static_cast<int>(file.animations.size());
    if (!LoadTextures(file, path, mipLevels)) return false;
    anchorLists = std::move(file.anchorLists);
    anchorPoints = std::move(file.anchorPoints);
    cells = BuildSpriteCells(file);
    if (!CompileAnimations(file, path)) return false;
    script.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    LogPrintf("SpriteData::Load:alloc: error. \"%s\"", path.c_str());
    return false;
  }
  return true;
}

bool SpriteData::LoadTextures(const SpriteFileContents& file, const std::string& path,
                              uint32_t mipLevels) {
  // Texture names are relative to the animation file's folder.
  const std::string folder = path.substr(0, path.size() - FilePartCp932(path.c_str()).size());
  // Lives until the function returns, so the loads in the loop run under it; with mipmaps switched
  // off it asks for 1 level whatever the caller passed.
  MipLevelScope levels(velkor::graphic::mipmap_enabled() ? mipLevels : 1);
  for (size_t i = 0; i < file.textures.size(); ++i) {
    const std::string texturePath = folder + file.textures[i].name;
    const HRESULT hr = LoadTexture(texturePath.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                   &textures[i]);
    if (FAILED(hr) || textures[i] == nullptr) {
      // The failed slot is cleared so that the release loop skips it; the earlier slots stay
      // filled and are released by the destructor.
      textures[i] = nullptr;
      LogPrintf("SpriteData::Load:LoadTexture: error. \"%s\" of \"%s\"", texturePath.c_str(),
                path.c_str());
      return false;
    }
    blends[i] = file.textures[i].blend;
  }
  return true;
}

std::vector<SpriteCell> BuildSpriteCells(const SpriteFileContents& file) {
  std::vector<SpriteCell> cells(file.cells.size());
  std::unordered_map<uint16_t, size_t> firstOfFrame;
  for (size_t i = 0; i < file.cells.size(); ++i) {
    const SpriteFileCell& in = file.cells[i];
    SpriteCell& cell = cells[i];
    cell.frame = in.frame;
    cell.texture = in.texture;
    cell.x = in.x;
    cell.y = in.y;
    cell.source = {in.left, in.top, in.left + in.width, in.top + in.height};
    // emplace keeps an existing entry, so the map holds the lowest cell index of each frame.
    firstOfFrame.emplace(in.frame, i);
  }
  // An entry names a cell by its place after the first cell of its frame; it applies only when
  // that cell belongs to the same frame.
  for (const SpriteFileTransform& entry : file.transforms) {
    // Cells store unsigned frame numbers; -1 would turn into 65535 as a lookup key.
    if (entry.frame < 0) continue;
    const auto first = firstOfFrame.find(static_cast<uint16_t>(entry.frame));
    if (first == firstOfFrame.end()) continue;
    // With cells of frames 0, 0, 1, 1, the entry (frame 1, ordinal 1) gives 2 + 1 = 3 and applies.
    // (0, 2) gives 2, a cell of frame 1, and (1, 2) gives 4, past the end; both are skipped.
    const size_t index = first->second + entry.ordinal;
    if (index >= cells.size() || cells[index].frame != entry.frame) continue;
    for (int k = 0; k < 3; ++k) {
      cells[index].angle[k] = entry.angle[k];
      cells[index].scale[k] = entry.scale[k];
    }
  }
  return cells;
}

// Returns the slot in `sounds`, or -1 when the slots are full, there is no sound device or the
// buffer cannot be made. Earlier slots are not searched, so a name asked for twice takes two
// slots.
int SpriteData::CreateSound(const std::string& soundName) {
  SoundLockGuard lock(g_SoundLock);
  if (soundCount >= kSpriteMaxSounds || g_DirectSound == nullptr) return -1;
  const char* soundPath = GetResourcePathA(kSoundResourceKind, soundName.c_str());
  DSSound* sound = nullptr;
  if (FAILED(g_DirectSound->CreateWaveBuffer(soundPath, &sound, kSoundCreationFlags, 0, 1.0f)) ||
      sound == nullptr) {
    return -1;
  }
  sounds[soundCount] = sound;
  return soundCount++;
}

bool SpriteData::CompileAnimations(const SpriteFileContents& file, const std::string& path) {
  const SpriteSoundSlotFn soundSlot = [this](const std::string& soundName) {
    return CreateSound(soundName);
  };
  animations.reserve(file.animations.size());
  for (const SpriteFileAnimation& entry : file.animations) {
    SpriteAnimation animation;
    animation.name = entry.name;
    // The animations share one script buffer, so the block start must be taken before compiling:
    // if the first script fills 40 words, the second block starts at 40.
    animation.block = static_cast<uint32_t>(script.size());
    SpriteScriptTotals totals;
    std::string error;
    if (!CompileSpriteScript(family, entry.name, entry.script, soundSlot, &script, &totals,
                             &error)) {
      LogPrintf("SpriteData::Load:script: error. %s in \"%s\" \"%s\"", error.c_str(),
                entry.name.c_str(), path.c_str());
      return false;
    }
    animation.durationMs = totals.durationMs;
    animation.frameCount = totals.frameCount;
    // The index is taken before push_back, so it equals the place the animation is about to get.
    // When two names fold to the same key the first stays in the map, and the later one can be
    // reached only by index.
    animationIndex.emplace(SpriteAnimationKey(entry.name), static_cast<int>(animations.size()));
    animations.push_back(std::move(animation));
  }
  return true;
}
