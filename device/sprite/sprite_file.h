#pragma once
// A sprite animation file ("SPA2" to "SPA5", "SPX0", "SPX3" to "SPX5") checked and unpacked
// into plain records: no device objects, no compiled scripts. Every count, offset and size is
// checked against the bytes present; a damaged file gives one log line and false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// SPA files move in whole screen pixels (two i16 per move), SPX files by a 3D offset (three f32).
enum class SpriteFamily : uint8_t { kSpa, kSpx };

inline constexpr int kSpriteMaxTextures = 256;

struct SpriteFileTexture {
  std::string name;  // code page 932, relative to the animation file's folder
  int32_t blend = 0;
};

// One frame number's anchor points: `count` point words from `first` in the point array.
struct SpriteAnchorList {
  uint32_t first = 0;
  uint32_t count = 0;
};

struct SpriteFileCell {
  uint16_t texture = 0;
  uint16_t frame = 0;
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t x = 0;
  int16_t y = 0;
};

struct SpriteFileTransform {
  int16_t frame = 0;
  uint16_t ordinal = 0;  // which cell of that frame, 0 = the first
  float angle[3] = {0, 0, 0};  // about X, Y, Z, radians
  float scale[3] = {1, 1, 1};
};

struct SpriteFileAnimation {
  std::string name;         // at most 31 bytes
  std::string_view script;  // points into the file bytes given to ReadSpriteFile
};

struct SpriteFileContents {
  SpriteFamily family = SpriteFamily::kSpa;
  char version = 0;  // the signature's fourth byte
  std::vector<SpriteFileTexture> textures;
  std::vector<SpriteAnchorList> anchorLists;  // index = frame number
  std::vector<uint32_t> anchorPoints;         // x in the low 16 bits, y in the high, both signed
  std::vector<SpriteFileCell> cells;
  std::vector<SpriteFileTransform> transforms;
  std::vector<SpriteFileAnimation> animations;
};

// `name` is only used in the log line. The scripts of `out` stay valid while `bytes` does.
bool ReadSpriteFile(const uint8_t* bytes, size_t size, const char* name, SpriteFileContents* out);
