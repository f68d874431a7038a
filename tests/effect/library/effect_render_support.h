#pragma once
// Effects rendered by the data tool ("marrowen-data effect render") into a PNG and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace effect_render {

// Whether the tool's own exit leak check runs. Renders that load the drivers' thread-local
// blocks leave it out: the sanitizer's tracer faults reading them (the tool's own tests check
// its leaks).
enum class leak_check_t { on, off };

// The picture of effect `id` with the tool's `options`, written as `file` in `folder`; empty on
// failure (reported).
inline platform::image::Image Render(const test_support::TempFolder& folder, const std::string& id,
                                     const std::string& file, const std::vector<std::string>& options,
                                     leak_check_t leak_check = leak_check_t::on) {
  test_support::SavedEnvironment environment;
  if (leak_check == leak_check_t::off) {
    const char* given = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(given ? given : "") + ":detect_leaks=0").c_str(), 1);
  }
  const std::string out = (folder.path() / file).string();
  std::vector<std::string> arguments{"effect", "render", id, out};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto run = test_support::RunDataTool(arguments, folder.path(), folder.path() / "home");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::ifstream stream(out, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  platform::image::Image image;
  std::string error;
  EXPECT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
  return image;
}

struct rgb_t {
  int r, g, b;
};

// A8R8G8B8 words, little-endian: blue first.
inline rgb_t PixelAt(const platform::image::Image& image, int x, int y) {
  const platform::image::ImageLevel& level = image.Level(0, 0);
  const size_t at = static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
  return {level.bytes[at + 2], level.bytes[at + 1], level.bytes[at]};
}

// Red, green and blue summed.
inline int Brightness(const platform::image::Image& image, int x, int y) {
  const rgb_t c = PixelAt(image, x, y);
  return c.r + c.g + c.b;
}

}  // namespace effect_render
