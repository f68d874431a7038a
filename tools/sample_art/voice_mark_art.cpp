#include "tools/sample_art/voice_mark_art.h"

#include "tools/sample_art/shapes.h"
#include "tools/sample_art/sprite_writer.h"

namespace sample_art {

namespace {

// An eighth note in a cell of kVoiceMarkSize pixels starting at x = `left`.
void DrawNote(Canvas& canvas, int left, uint32_t colour) {
  const double x = left;
  // The head: two triangles making a slanted diamond.
  FillTriangle(canvas, x + 3, 18, x + 9, 14, x + 11, 19, colour);
  FillTriangle(canvas, x + 3, 18, x + 11, 19, x + 5, 22, colour);
  // The stem and the flag.
  canvas.fill_rect(left + 9, 3, left + 11, 18, colour);
  FillTriangle(canvas, x + 11, 3, x + 18, 9, x + 11, 8, colour);
}

}  // namespace

Canvas VoiceMarkImage() {
  Canvas image(2 * kVoiceMarkSize, kVoiceMarkSize);
  DrawNote(image, 0, Argb(255, 240, 220, 80));
  DrawNote(image, kVoiceMarkSize, Argb(255, 255, 250, 170));
  return image;
}

std::vector<uint8_t> VoiceMarkSpriteFile() {
  SpriteFileParts parts;
  parts.textures = {"voice.png"};
  for (uint16_t frame = 1; frame <= 2; ++frame) {
    SpriteCell cell;
    cell.frame = frame;
    cell.left = static_cast<int16_t>((frame - 1) * kVoiceMarkSize);
    cell.width = kVoiceMarkSize;
    cell.height = kVoiceMarkSize;
    cell.x = -kVoiceMarkSize;  // the mark ends where the sprite stands
    parts.cells.push_back(cell);
  }
  parts.animations = {{"VOICE", "s400 p1,2"}};
  return SpriteFileBytes(parts);
}

}  // namespace sample_art
