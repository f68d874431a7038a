#pragma once
// What one sprite animation file becomes in memory: its textures, sounds, cells, anchor points
// and compiled animations, shared by every sprite that names the file and counted by them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "device/sprite/sprite_file.h"
#include "platform/win/types.h"

class D3DTexture;
class DSSound;

inline constexpr int kSpriteMaxSounds = 64;

struct SpriteCell {
  uint16_t frame = 0;
  uint16_t texture = 0;
  int32_t x = 0;  // offset of the top-left corner from the sprite's position
  int32_t y = 0;
  platform::win::RECT source{};  // in the texture's file pixels
  float angle[3] = {0, 0, 0};    // about X, Y, Z, radians
  float scale[3] = {1, 1, 1};
};

struct SpriteAnimation {
  std::string name;
  uint32_t block = 0;  // word index of the compiled block in the script buffer
  uint32_t durationMs = 0;
  uint32_t frameCount = 0;
};

// A frame's anchor points; check k against `count` before reading point k.
struct SpriteAnchors {
  uint32_t count = 0;
  const uint32_t* points = nullptr;  // x in the low 16 bits, y in the high, both signed
};

class SpriteData {
 public:
  SpriteData() = default;
  // Releases every texture and sound still alive.
  ~SpriteData();
  SpriteData(const SpriteData&) = delete;
  SpriteData& operator=(const SpriteData&) = delete;

  // Reads the file of resource kind 5 named `resourceName`; textures get `mipLevels` levels
  // while the "MipMap" setting is on. False (with a log line) when it cannot be loaded.
  bool Load(const char* resourceName, uint32_t mipLevels);

  // Names compare upper-cased byte by byte; `length` -1 means NUL-terminated, and a name of
  // more than 255 bytes matches nothing. -1 when absent.
  int FindAnimation(const char* name, int length = -1) const;
  const SpriteAnimation* GetAnimation(int index) const;
  const SpriteAnimation* GetAnimation(const char* name) const;
  const SpriteAnimation* GetAnimation(const char* name, int length) const;
  SpriteAnchors GetAnchors(int frame) const;
  // The compiled word at `index` of the script buffer; kSpriteCodeEnd past its end.
  uint16_t Word(uint32_t index) const;

  int32_t refCount = 1;
  std::string name;  // the registry key
  int textureCount = 0;
  int cellCount = 0;
  int anchorListCount = 0;
  int animationCount = 0;
  int soundCount = 0;
  SpriteFamily family = SpriteFamily::kSpa;
  std::vector<SpriteAnchorList> anchorLists;
  std::vector<uint32_t> anchorPoints;
  D3DTexture* textures[kSpriteMaxTextures] = {};
  int32_t blends[kSpriteMaxTextures] = {};
  DSSound* sounds[kSpriteMaxSounds] = {};
  std::vector<SpriteCell> cells;
  std::vector<uint16_t> script;
  std::vector<SpriteAnimation> animations;
  std::unordered_map<std::string, int> animationIndex;  // by SpriteAnimationKey

 private:
  bool LoadTextures(const SpriteFileContents& file, const std::string& path, uint32_t mipLevels);
  bool CompileAnimations(const SpriteFileContents& file, const std::string& path);
  int CreateSound(const std::string& soundName);
  void ReleaseResources();
};

// The cell array of a file: source rectangles from left, top, width and height, and each
// transform entry applied to the cell that many places after the first cell of its frame
// (ignored when that cell is of another frame).
std::vector<SpriteCell> BuildSpriteCells(const SpriteFileContents& file);

// Upper-cases a-z byte by byte, trail bytes of double-byte characters included.
std::string SpriteAnimationKey(std::string_view name);

// Shares the loaded data of `resourceName` (any letter case) with one more reference, or loads
// it with a count of 1. Null when it cannot be loaded; nothing stays registered then.
SpriteData* AcquireSpriteData(const char* resourceName, uint32_t mipLevels);
// Drops one reference; the last one unregisters and destroys the data.
void ReleaseSpriteData(SpriteData* data);
// The registered data of a resource name, without a reference (tests).
SpriteData* FindSpriteData(const char* resourceName);
