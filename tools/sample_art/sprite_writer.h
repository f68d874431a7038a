#pragma once
// Writes a sprite animation file in its simplest form the reader takes ("SPA2": textures,
// cells and animation scripts; no anchors, no section table).
#include <cstdint>
#include <string>
#include <vector>

namespace sample_art {

struct SpriteCell {
  uint16_t texture = 0;
  uint16_t frame = 0;  // the frame number the scripts show
  int16_t left = 0, top = 0, width = 0, height = 0;  // in the texture
  int16_t x = 0, y = 0;                              // from the sprite's position
};

struct SpriteAnimationText {
  std::string name;    // at most 31 bytes
  std::string script;  // for example "s100 p1-2"
};

struct SpriteFileParts {
  std::vector<std::string> textures;  // beside the file
  std::vector<SpriteCell> cells;
  std::vector<SpriteAnimationText> animations;
  int32_t texture_blend = 0;  // every texture's blend mode (1: alpha blended)
};

// One cell per frame (1 to `frames`) of a strip of `width` x `height` pictures side by side,
// each drawn from (x, y) off the sprite's position.
std::vector<SpriteCell> StripCells(int frames, int width, int height, int x, int y);

// The file's bytes; empty when a count or offset does not fit its field.
std::vector<uint8_t> SpriteFileBytes(const SpriteFileParts& parts);

}  // namespace sample_art
