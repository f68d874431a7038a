#pragma once
// The images of the iceberg's shards and the magic circles under bmp/effect/: "ice_04" and
// "ice_05" (64 x 64, pale blue crystal splinters; the shards draw the lower-right quarter) and
// "magic_01" and "magic_02" (128 x 128, white rune circles: two rings round a six- and a
// five-pointed star).
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> GrandSpellEffectPictures();

}  // namespace sample_art
