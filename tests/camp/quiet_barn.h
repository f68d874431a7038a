#pragma once
// A barn that opens no menu, so that only its 3D holder draws, and its background picture made
// as a one-colour PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camp/facility/barn.h"
#include "camp/system/camp_system.h"
#include "platform/image/image.h"

namespace camp_test {

class QuietBarn : public velkor::camp::barn_t {
 public:
  using barn_t::barn_t;
  void open(velkor::camp::system_t&) override {}
};

inline std::string SolidPng(uint32_t width, uint32_t height, uint32_t colour) {
  const std::vector<uint32_t> pixels(size_t{width} * height, colour);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::image::EncodePng(
      {width, height, width * 4, reinterpret_cast<const uint8_t*>(pixels.data())}, true, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

}  // namespace camp_test
