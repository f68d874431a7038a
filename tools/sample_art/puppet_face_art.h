#pragma once
// The sample player's faces, swapped onto the figure's "skin" material ("mesh\ENEMY\face_*.png"),
// and the texture of its weapon trail ("bmp\battle\trail.png").
#include "tools/sample_art/canvas.h"

namespace sample_art {

enum class FaceMood { kNeutral, kAngry, kHurt };

Canvas PuppetFace(FaceMood mood);
// Bright along its middle, fading to clear at both edges across v; even along u.
Canvas TrailTexture();

}  // namespace sample_art
