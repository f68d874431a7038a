#pragma once
// The battle radar's marker atlas, "bmp\battle\radar.png": four white 32-pixel quarters, tinted
// by the marker colours (top-left a ring, top-right a disc, bottom-left a diamond, bottom-right
// a square), and the exclamation mark, "bmp\battle\exclamation.png" (128 x 256, shown at 0.25).
#include "tools/sample_art/canvas.h"

namespace sample_art {

Canvas RadarAtlas();
Canvas ExclamationImage();

}  // namespace sample_art
