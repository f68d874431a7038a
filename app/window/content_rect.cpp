/*
 * Fits the 1280 x 720 layout into a back buffer by the smaller of the two axis ratios and centres
 * it there.
 */
#include "app/window/content_rect.h"

#include <algorithm>

double contentScale = 1.0;
platform::win::RECT contentRect{0, 0, 1280, 720};
double contentAspect = 16.0 / 9.0;
int baseFontHeight = 25;

void ComputeContentRect(int width, int height) {
  contentScale = std::min(width / 1280.0, height / 720.0);
  int contentWidth = static_cast<int>(1280 * contentScale);
  int contentHeight = static_cast<int>(720 * contentScale);
  // 1920 x 1200 gives scale 1.5, content 1920 x 1080, left 0 and top 60.
  contentRect.left = (width - contentWidth) / 2;
  contentRect.top = (height - contentHeight) / 2;
  contentRect.right = contentRect.left + contentWidth;
  contentRect.bottom = contentRect.top + contentHeight;
  // A content height of 0 keeps 16:9 instead of dividing by zero.
  contentAspect = contentHeight != 0 ? static_cast<double>(contentWidth) / contentHeight : 16.0 / 9.0;
}

int ComputeBaseFontHeight(int width, int height) {
  return static_cast<int>(std::min(width / 1280.0, height / 720.0) * 25);
}
