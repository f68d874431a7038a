#pragma once
// The effect library's images under bmp/effect/, white on transparent black unless said (the
// effects tint them by their vertex colours): the glows "ball_03" and "ball_05"; the rings
// "circle_02", "circle_04", "circle_11", "circle_18", "circle_30" and the magic circle "s_ring0";
// the crosses "cross_00" and "cross_01"; the hit star "hit1", the streak "hit2" and the star of
// rays "shine_00"; the smoke puffs "smoke" and "smoke_00"; "spark_ball", a strip of four spark
// frames side by side; the warm fireball "explo_00"; the band "effect06" that the shock rings
// wrap round themselves and the column "effect09"; "blood_00", a red sheet of 4 x 4 drops, each
// cell marked with its number; "bubble_00", 2 x 2 frames of a bubble rising and bursting; and the
// gusts "wind_00" and "wind_03".
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// (name without folder or extension, picture)
std::vector<std::pair<std::string, Canvas>> EffectLibraryPictures();

}  // namespace sample_art
