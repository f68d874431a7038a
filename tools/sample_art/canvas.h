#pragma once
// A small ARGB canvas for the sample art: fills, lines, discs and blending, written out as PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace sample_art {

class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t at(int x, int y) const;
  void set(int x, int y, uint32_t argb);
  // Source-over blend of `argb` at (x, y) with an extra coverage 0..1.
  void blend(int x, int y, uint32_t argb, double coverage = 1.0);
  void fill_rect(int left, int top, int right, int bottom, uint32_t argb);
  // Copies `source` with its top-left corner at (x, y).
  void paste(const Canvas& source, int x, int y);

  // Encodes as 8-bit RGBA PNG; false with `error` set on failure.
  bool write_png(const std::string& path, std::string& error) const;

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};

uint32_t Argb(int a, int r, int g, int b);

// Writes `bytes` to `path`, creating its folder; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace sample_art
