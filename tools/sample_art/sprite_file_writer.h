#pragma once
// The simplest sprite animation file the game reads ("SPA2": no anchor points), written from
// textures, cells and text animation scripts.
#include <cstdint>
#include <string>
#include <vector>

namespace sample_art {

struct SpriteCell {
  uint16_t texture = 0;
  uint16_t frame = 0;  // the frame number the scripts name
  int16_t left = 0, top = 0, width = 0, height = 0;  // the part of the texture
  int16_t x = 0, y = 0;                              // where it is drawn from the sprite's point
};

struct SpriteAnimationText {
  std::string name;    // at most 31 bytes
  std::string script;  // for example "s200 p1,2"
};

// Layout, all little-endian: "SPA2", i16 texture count, i16 cell count, i16 0, i16 animation
// count; per texture a 252-byte name and an i32 blend; per cell eight i16; per animation a
// 32-byte name, the u16 offset and u16 size of its script; then the scripts.
std::vector<uint8_t> SpriteFileBytes(const std::vector<std::string>& textures, const std::vector<SpriteCell>& cells,
                                     const std::vector<SpriteAnimationText>& animations);

}  // namespace sample_art
