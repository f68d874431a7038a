#pragma once
// The battle HUD's status blocks (bmp/battle/hud_status.png): the player's HP frame (image 1100,
// 260 x 40 at (0, 0)), a companion's frame (1109, 160 x 26 at (0, 40)), the DP frame (1107,
// 140 x 27 at (0, 66)), the level badge (1000, 22 x 12 at (160, 40)), the DP card (1202, 16 x 20
// at (180, 66)) and its nine segments (1203 to 1211, 12 x 4 at (210, 66 + 5 k)), the large digits
// 0 to 9 (images 5100 to 5109, 10 x 16 at (11 i, 110)) and the small digits 0 to 9, "/" and "%"
// (5120 to 5131, 7 x 11 at (8 i, 130)), the MP frame (1101, 336 x 36 at (0, 150)), the TP and
// floor frames (1103 and 1105, 110 x 36 at (0, 190) and (120, 190)), and the filled and empty MP
// pips (1004 and 1003, 10 x 10 at (0, 230) and (12, 230)); and the battle faces bmp/battle/ch001.png to ch003.png
// (32 x 32) of the sample's player and companions.
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

Canvas HudStatusAtlas();
// Face file names under bmp/battle/ and their pictures.
std::vector<std::pair<std::string, Canvas>> BattleFaces();

}  // namespace sample_art
