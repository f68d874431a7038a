#pragma once
// A headless device with a temporary program folder, and frame images written as PNGs.
#include <string>
#include <vector>

#include "tests/device/text_draw_fixture.h"

namespace menu2_test {

// A PNG of width x height pixels filled with one colour.
inline std::string SolidPng(int width, int height, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(
      {static_cast<uint32_t>(width), static_cast<uint32_t>(height),
       static_cast<uint32_t>(width * 4), reinterpret_cast<const uint8_t*>(pixels.data())},
      true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

class MenuDrawTest : public text_test::TextDrawTest {
 protected:
  // Frame images 0..3 (and 4, 5) of `size` x `size` pixels, each of its own colour.
  void WriteFrameImages(int size) {
    for (int i = 0; i < 6; ++i) {
      program_.write("bmp/frame" + std::to_string(i) + ".png", SolidPng(size, size, kColours[i]));
    }
  }
  uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * kWidth + x];
  }

  static constexpr uint32_t kColours[6] = {0xFF202020, 0xFFFF0000, 0xFF00FF00,
                                           0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
};

}  // namespace menu2_test
