#pragma once
// The battle view's small pictures: the footer bars' frames and gauges (image ids 1212 to 1231,
// bmp/battle/footer.png) and the marks over units' heads, the poison and sleep icons and the
// two angry marks (1001, 1021, 1019, 1020, bmp/battle/marks.png) and the list's page arrows
// (1026 to 1031); 1004 is the MP pip.
#include "tools/sample_art/canvas.h"

namespace sample_art {

// Rows of 8 pixels: ten frames 56 wide (five kinds, then the same five with the alternate
// outline), then ten gauges 52 x 4 in the same order.
Canvas FooterAtlas();
// Four cells of 24 x 24 side by side: poison, sleep, angry, angry swollen; below them six
// cells of 16 x 24: the list's left page arrow (normal, hovered, pressed), then the right one.
Canvas MarksAtlas();

}  // namespace sample_art
