#pragma once
// The battle's full-screen overlays, 1280 x 720 each: a tinted rim that fades to nothing toward
// the middle, "bmp\battle\alert.png" red, "bmp\battle\miasma.png" sickly green and
// "bmp\battle\silence.png" pale blue.
#include "tools/sample_art/canvas.h"

namespace sample_art {

inline constexpr int kScreenOverlayWidth = 1280;
inline constexpr int kScreenOverlayHeight = 720;

Canvas AlertOverlay();
Canvas MiasmaOverlay();
Canvas SilenceOverlay();

}  // namespace sample_art
