/*
 * Builds a sprite file in one pass: header, textures, cells, animation records, then the scripts.
 * The records come before the scripts they point to, so the script offsets are worked out ahead
 * from the sizes.
 */
#include "tools/sample_art/sprite_file_writer.h"

namespace sample_art {

namespace {

// Low byte first: 0x0124 becomes 24 01.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

void PutField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  // The last byte is always zero, so a text that fills the field is cut: a 252-byte field keeps at
  // most 251 bytes.
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() && i + 1 < size ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

std::vector<uint8_t> SpriteFileBytes(const std::vector<std::string>& textures, const std::vector<SpriteCell>& cells,
                                     const std::vector<SpriteAnimationText>& animations) {
  std::vector<uint8_t> out = {'S', 'P', 'A', '2'};
  Put16(out, static_cast<uint16_t>(textures.size()));
  Put16(out, static_cast<uint16_t>(cells.size()));
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(animations.size()));
  for (const std::string& name : textures) {
    PutField(out, name, 252);
    Put32(out, 0);
  }
  for (const SpriteCell& c : cells) {
    for (int16_t value : {static_cast<int16_t>(c.texture), static_cast<int16_t>(c.frame), c.left, c.top, c.width,
                          c.height, c.x, c.y}) {
      Put16(out, static_cast<uint16_t>(value));
    }
  }
  // The scripts start after the 36-byte records. One texture, cell and animation give 12 + 256 +
  // 16 + 36 = 320. Offsets are stored in 16 bits.
  size_t script_at = out.size() + 36 * animations.size();
  for (const SpriteAnimationText& animation : animations) {
    PutField(out, animation.name, 32);
    Put16(out, static_cast<uint16_t>(script_at));
    Put16(out, static_cast<uint16_t>(animation.script.size()));
    script_at += animation.script.size();
  }
  for (const SpriteAnimationText& animation : animations) out.insert(out.end(), animation.script.begin(), animation.script.end());
  return out;
}

}  // namespace sample_art
