#pragma once
// The default back-buffer size: 1280 x 720, or on a wide primary screen the display mode that
// shows 1280 x 720 content at the largest whole-number scale and fills the screen best.
#include <cstdint>
#include <vector>

struct ScreenSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

inline constexpr ScreenSize kBaseScreenSize = {1280, 720};

// `modes` are the primary display's modes in enumeration order (duplicates allowed).
ScreenSize ChooseDefaultScreenSize(uint32_t screenWidth, uint32_t screenHeight,
                                   const std::vector<ScreenSize>& modes);
