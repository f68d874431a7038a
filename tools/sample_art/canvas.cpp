/*
 * Holds a picture as rows of 32-bit pixels with alpha in the top byte and colour not multiplied by
 * it. Drawing goes through set or blend, which ignore points outside the canvas, so callers may
 * draw past the edges. write_png encodes the pixels in memory and hands the bytes to WriteFile.
 */
#include "tools/sample_art/canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/image/image.h"

namespace sample_art {

// Each part must be 0 to 255. Nothing is masked, so a blue of 256 would set the lowest green bit.
uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

uint32_t Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = argb;
}

void Canvas::blend(int x, int y, uint32_t argb, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const double sa = ((argb >> 24) & 0xFF) / 255.0 * std::clamp(coverage, 0.0, 1.0);
  if (sa <= 0) return;
  const uint32_t dst = at(x, y);
  const double da = ((dst >> 24) & 0xFF) / 255.0;
  // The colour sum is divided by the resulting alpha because colours are stored unmultiplied.
  // White at coverage 0.5 over opaque black gives alpha 255 and channels of 128; over a clear
  // pixel the source colour stays whole.
  const double oa = sa + da * (1 - sa);
  auto channel = [&](int shift) {
    const double s = ((argb >> shift) & 0xFF) / 255.0;
    const double d = ((dst >> shift) & 0xFF) / 255.0;
    const double o = oa > 0 ? (s * sa + d * da * (1 - sa)) / oa : 0;
    return static_cast<int>(std::lround(o * 255));
  };
  set(x, y, Argb(static_cast<int>(std::lround(oa * 255)), channel(16), channel(8), channel(0)));
}

// Right and bottom are exclusive, and pixels are replaced, alpha included, not blended.
void Canvas::fill_rect(int left, int top, int right, int bottom, uint32_t argb) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) set(x, y, argb);
  }
}

void Canvas::paste(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.height(); ++sy) {
    for (int sx = 0; sx < source.width(); ++sx) set(x + sx, y + sy, source.at(sx, sy));
  }
}

bool Canvas::write_png(const std::string& path, std::string& error) const {
  std::vector<uint8_t> file;
  // On a little-endian machine an ARGB word lies in memory as B, G, R, A, so the view can point
  // straight at the pixels.
  const platform::image::BgraView view{static_cast<uint32_t>(width_),
                                       static_cast<uint32_t>(height_),
                                       static_cast<uint32_t>(width_ * 4),
                                       reinterpret_cast<const uint8_t*>(pixels_.data())};
  if (!platform::image::EncodePng(view, true, file, error)) return false;
  return WriteFile(path, file, error);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // A failure here is not reported on its own; it shows up when the file cannot be opened.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check lets a failed final flush count as an error too.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace sample_art
