/*
 * Picks a back-buffer size from the display modes in three passes. Modes that hold the layout
 * about twice over or more become candidates, those whose scale lies near a multiple of one half
 * are kept, and among the kept ones with the largest whole scale the least spare area wins. Narrow
 * screens and lists without a candidate fall back to 1280 x 720.
 */
#include "app/window/default_screen_size.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Distinct sizes in the order of a byte-wise comparison of the two 32-bit integers as they
// lie in memory (little-endian: the width's low byte decides first).
struct ByteOrder {
  // This order settles ties in fill: width 2560 (low byte 0x00) sorts before 1920 (low byte 0x80).
  bool operator()(const ScreenSize& a, const ScreenSize& b) const {
    uint8_t left[8];
    uint8_t right[8];
    for (int i = 0; i < 4; ++i) {
      left[i] = static_cast<uint8_t>(a.width >> (8 * i));
      left[4 + i] = static_cast<uint8_t>(a.height >> (8 * i));
      right[i] = static_cast<uint8_t>(b.width >> (8 * i));
      right[4 + i] = static_cast<uint8_t>(b.height >> (8 * i));
    }
    return std::memcmp(left, right, sizeof left) < 0;
  }
};

struct Candidate {
  ScreenSize size;
  double scale;
  int wholeScale;
  double fill;
};

bool NearHalfStep(double scale, double tolerance) {
  return std::fabs(std::round(2.0 * scale) / 2.0 - scale) <= tolerance;
}

}  // namespace

ScreenSize ChooseDefaultScreenSize(uint32_t screenWidth, uint32_t screenHeight,
                                   const std::vector<ScreenSize>& modes) {
  if (screenWidth < 2560) return kBaseScreenSize;
  const std::set<ScreenSize, ByteOrder> sizes(modes.begin(), modes.end());
  std::vector<Candidate> candidates;
  for (const ScreenSize& size : sizes) {
    if (size.width < 1281 || size.width >= screenWidth || size.height >= screenHeight) continue;
    const double width = size.width;
    const double height = size.height;
    const double scale = std::min(height / 720.0, width / 1280.0);
    // The added 0.1 lets a near miss count: scale 1.95 gives 2, while 1.85 gives 1 and is dropped
    // below.
    const int wholeScale = static_cast<int>(std::floor(scale + 0.1));
    const double content = (scale * 1280.0) * (scale * 720.0);
    const double fill = width * height / std::max(0x1p-52, content);
    if (wholeScale < 2) continue;
    candidates.push_back({size, scale, wholeScale, fill});
  }
  std::vector<Candidate> kept;
  // Widens until something passes. No scale is further than 0.25 from a half step, so kept stays
  // empty only when there are no candidates.
  for (double tolerance = 0.05; tolerance <= 0.5 && kept.empty(); tolerance += 0.05) {
    for (const Candidate& candidate : candidates) {
      if (NearHalfStep(candidate.scale, tolerance)) kept.push_back(candidate);
    }
  }
  if (kept.empty()) return kBaseScreenSize;
  int largest = 0;
  for (const Candidate& candidate : kept) largest = std::max(largest, candidate.wholeScale);
  const Candidate* best = nullptr;
  for (const Candidate& candidate : kept) {
    if (candidate.wholeScale != largest) continue;
    // Strictly less, so the first of equal fills stays. 2560 x 1440 has fill 1.0 and 2560 x 1600
    // about 1.11, so the former wins.
    if (!best || candidate.fill < best->fill) best = &candidate;
  }
  return best->size;
}
