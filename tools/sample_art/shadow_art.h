#pragma once
// The round shadow under battle figures, "bmp\battle\shadow.png": white, its alpha strongest at
// the centre and falling to nothing at the rim, since the shadow pass takes away the image's
// colour times its alpha.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kShadowImageSize = 64;

Canvas ShadowImage();

}  // namespace sample_art
