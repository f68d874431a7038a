#include "device/sprite/sprite_file_sections.h"

namespace sprite_file {

// Version 5 ("SPA5", "SPX5"): a section table of six u32 at offset 12:
//  12  table size in bytes (not needed to find anything)
//  16  offset of the texture section
//  20  offset of the anchor-point section (counted form)
//  24  offset of the cell section
//  28  offset of the cell-transform section (0: none)
//  32  offset of the animation section
bool ReadIndexedLayout(const Bytes& bytes, const Counts& counts, SpriteFileContents* out,
                       Failure* failure) {
  if (!bytes.Has(12, 24)) {
    return Fail(failure, "section table", "file of %zu bytes", bytes.size);
  }
  const uint32_t textures = bytes.U32(16);
  const uint32_t anchors = bytes.U32(20);
  const uint32_t cells = bytes.U32(24);
  const uint32_t transforms = bytes.U32(28);
  const uint32_t animations = bytes.U32(32);
  uint64_t end = 0;
  if (!ReadTextures(bytes, textures, counts.textures, out, &end, failure) ||
      !ReadAnchors(bytes, anchors, counts.anchorLists, AnchorForm::kCounted, out, &end,
                   failure) ||
      !ReadCells(bytes, cells, counts.cells, out, &end, failure)) {
    return false;
  }
  if (transforms != 0 && !ReadTransforms(bytes, transforms, out, failure)) return false;
  return ReadAnimations(bytes, animations, counts.animations, out, failure);
}

}  // namespace sprite_file
