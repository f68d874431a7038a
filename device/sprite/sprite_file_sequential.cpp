#include "device/sprite/sprite_file_sections.h"

namespace sprite_file {

// Versions without a section table ("SPA2" to "SPA4", "SPX0", "SPX3", "SPX4"): the sections
// follow the 12-byte header back to back, each found by walking the one before it:
//   textures, anchor points (versions 3 and 4), cells, animations.
bool ReadSequentialLayout(const Bytes& bytes, const Counts& counts, AnchorForm form,
                          SpriteFileContents* out, Failure* failure) {
  uint64_t at = 12;
  return ReadTextures(bytes, at, counts.textures, out, &at, failure) &&
         ReadAnchors(bytes, at, counts.anchorLists, form, out, &at, failure) &&
         ReadCells(bytes, at, counts.cells, out, &at, failure) &&
         ReadAnimations(bytes, at, counts.animations, out, failure);
}

}  // namespace sprite_file
