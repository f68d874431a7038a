#pragma once
// The scope overlay's opening, "bmp\battle\hole.png": opaque black with a clear round middle
// whose rim fades softly, so the darkened band around the stretched picture repeats its opaque
// border.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kScopeHoleSize = 64;

Canvas ScopeHoleImage();

}  // namespace sample_art
