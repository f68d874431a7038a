#pragma once
// The preview of the message text's vertical position: the sample text in the current face
// and in the default face side by side, each moved down by its ratio, between two red lines
// that mark the line box.
#include <cstdint>
#include <string>
#include <vector>

struct PreviewSample {
  std::string face;  // code page 932
  int weight = 400;
  float ratio = 0;  // the sample's top moves down by the font height times this
};

// int(base text height x 1.1) x the display's scale.
int PreviewFontHeight(int baseTextHeight, float dpiScale);

// The preview, `width` x `height` RGBA pixels (top row first): white, the current face centred
// at a quarter of the width and the default face at three quarters, in black, and red lines on
// the top and bottom edges of a line box of `fontHeight` centred vertically (rows
// (height - fontHeight) / 2 and that plus `fontHeight`). A face that cannot
// be opened leaves its sample out. Empty when a side is not positive.
std::vector<uint8_t> RenderFontPositionPreview(int width, int height, int fontHeight, const PreviewSample& current,
                                               const PreviewSample& standard);
