/*
 * Builds a sprite file from its parts and cuts a horizontal strip into the cells such a file
 * needs. Input that does not fit the format's 16-bit counts and offsets or its fixed name fields
 * yields an empty vector, so callers should test for that before writing the result.
 */
#include "tools/sample_art/sprite_writer.h"

namespace sample_art {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  // Does not reserve a closing zero itself; SpriteFileBytes checks the name lengths first, which
  // leaves at least one.
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

// Frames are numbered from 1 while the strip starts at 0: with a width of 64, frame 3 begins at x
// 128. A count of 0 or less gives no cells. The last cell's left edge has to fit in 16 signed
// bits.
std::vector<SpriteCell> StripCells(int frames, int width, int height, int x, int y) {
  std::vector<SpriteCell> cells;
  for (int frame = 1; frame <= frames; ++frame) {
    SpriteCell cell;
    cell.frame = static_cast<uint16_t>(frame);
    cell.left = static_cast<int16_t>((frame - 1) * width);
    cell.width = static_cast<int16_t>(width);
    cell.height = static_cast<int16_t>(height);
    cell.x = static_cast<int16_t>(x);
    cell.y = static_cast<int16_t>(y);
    cells.push_back(cell);
  }
  return cells;
}

// "SPA2", four u16 counts (textures, cells, anchor lists 0, animations), 256-byte texture
// records (252-byte name, i32 blend), 16-byte cells, 36-byte animation records (32-byte name,
// u16 script offset from the file start, u16 script size), then the scripts.
std::vector<uint8_t> SpriteFileBytes(const SpriteFileParts& parts) {
  if (parts.textures.size() > 0xFFFF || parts.cells.size() > 0xFFFF || parts.animations.size() > 0xFFFF) return {};
  std::vector<uint8_t> out = {'S', 'P', 'A', '2'};
  Put16(out, static_cast<uint16_t>(parts.textures.size()));
  Put16(out, static_cast<uint16_t>(parts.cells.size()));
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(parts.animations.size()));
  for (const std::string& name : parts.textures) {
    if (name.size() >= 252) return {};
    PutField(out, name, 252);
    // All textures share the one blend value.
    Put32(out, static_cast<uint32_t>(parts.texture_blend));
  }
  for (const SpriteCell& c : parts.cells) {
    // The casts keep the bit pattern of negative values: -32 is written as E0 FF.
    for (uint16_t v : {c.texture, c.frame, static_cast<uint16_t>(c.left), static_cast<uint16_t>(c.top),
                       static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height), static_cast<uint16_t>(c.x),
                       static_cast<uint16_t>(c.y)}) {
      Put16(out, v);
    }
  }
  // One texture, four cells and two animations put the first script at 12 + 256 + 64 + 72 = 404;
  // if it is 9 bytes long, the second starts at 413.
  size_t script_at = out.size() + 36 * parts.animations.size();
  for (const SpriteAnimationText& a : parts.animations) {
    // Limiting the script's end also keeps its offset and size within 16 bits. A failure here
    // drops the bytes built so far.
    if (a.name.size() > 31 || script_at + a.script.size() > 0xFFFF) return {};
    PutField(out, a.name, 32);
    Put16(out, static_cast<uint16_t>(script_at));
    Put16(out, static_cast<uint16_t>(a.script.size()));
    script_at += a.script.size();
  }
  // The scripts must follow in the order of the records, as the offsets were summed in that order.
  for (const SpriteAnimationText& a : parts.animations) out.insert(out.end(), a.script.begin(), a.script.end());
  return out;
}

}  // namespace sample_art
