#pragma once
// The battle's sprite figures: the floor objects' figure "sprite\UNIT\CH001" (a stone marker)
// and the item figure "sprite\BATTLE\ITEM" (a pouch). Each is a picture strip beside a sprite
// animation file with the motions "STAND", "RUN" and "BASIC" and their first directions "STAND_1",
// "RUN_1" and "BASIC_1", standing on the sprite's position.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

struct BattleSprite {
  std::string path;  // below the output folder, without extension: "sprite/UNIT/CH001"
  Canvas strip;
  std::vector<uint8_t> animation_file;
};

std::vector<BattleSprite> BattleSprites();

}  // namespace sample_art
