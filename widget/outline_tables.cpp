/*
 * Builds the fixed offset lists for text shadows and outlines, picks one by mode and pixel size,
 * scales it and works out the alpha of the copies. The unscaled sets are built together on first
 * use and stay in place, so their addresses can serve as keys of the cache of scaled lists.
 * Callers pick a set first, then pass it on for its offsets and its alpha.
 */
#include "widget/outline_tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "vlib/math/rounding.h"

namespace velkor::widget {

namespace {

constexpr float kTwoPi = 6.28318548f;

outline_set_t make_set(std::vector<D3DXVECTOR2> offsets, float weight) {
  // Counted before the move below empties the vector. 16 offsets give an exponent of 2.
  const float n = static_cast<float>(offsets.size());
  return {std::move(offsets), weight, std::sqrt(std::sqrt(n))};
}

std::vector<D3DXVECTOR2> table_b() {
  return {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-0.71f, -0.71f}, {0.71f, -0.71f}, {-0.71f, 0.71f}, {0.71f, 0.71f}};
}

// Gives four rings of 8, 10, 12 and 13 points, 43 in all, with radii from 5/3 to 11/3. The spacing
// `d` grows by a tenth per ring, so outer rings are sparser, and each ring starts half a step
// before angle zero.
std::vector<D3DXVECTOR2> rings() {
  std::vector<D3DXVECTOR2> points;
  float r = 5.0f / 3.0f;
  float d = 1.3089970f;
  while (r <= 4.0f) {
    const int k = static_cast<int>(round_half_even(r * kTwoPi / d));
    const float t = kTwoPi / static_cast<float>(k);
    float angle = -t / 2.0f;
    for (int i = 0; i < k; ++i, angle += t) points.emplace_back(std::cos(angle) * r, std::sin(angle) * r);
    r += 2.0f / 3.0f;
    d *= 1.1f;
  }
  return points;
}

struct sets_t {
  outline_set_t a = make_set({{-0.75f, -0.75f}, {0.9f, 0.45f}, {0.45f, 0.9f}, {0.9f, 0.9f}, {1.5f, 1.5f}},
                             1.0f / std::sqrt(5.0f));
  outline_set_t b = make_set(table_b(), 1.5f / std::sqrt(8.0f));
  outline_set_t c = make_set({{-0.92f, -0.38f}, {0.92f, -0.38f}, {-0.92f, 0.38f}, {0.92f, 0.38f},
                              {-0.38f, -0.92f}, {0.38f, -0.92f}, {-0.38f, 0.92f}, {0.38f, 0.92f}},
                             1.0f / std::sqrt(8.0f));
  outline_set_t d = [] {
    std::vector<D3DXVECTOR2> offsets = table_b();
    const std::vector<D3DXVECTOR2> outer = {{-1.61f, -0.665f}, {1.61f, -0.665f}, {-1.61f, 0.665f},
                                            {1.61f, 0.665f},   {-0.665f, -1.61f}, {0.665f, -1.61f},
                                            {-0.665f, 1.61f},  {0.665f, 1.61f}};
    offsets.insert(offsets.end(), outer.begin(), outer.end());
    return make_set(std::move(offsets), 1.5f / std::sqrt(16.0f));
  }();
  outline_set_t e = [] {
    std::vector<D3DXVECTOR2> offsets = rings();
    const float n = static_cast<float>(offsets.size());
    return make_set(std::move(offsets), 1.0f / std::sqrt(n));
  }();
};

const sets_t& sets() {
  static const sets_t built;
  return built;
}

// Maps a pixel size of 24 to 20, and 48 to 40; size 0 counts as 1.
int scale_key(unsigned pixel_size) {
  const float s = static_cast<float>(std::max(pixel_size, 1u));
  return static_cast<int>(round_half_even(s / 24.0f * 20.0f));
}

}  // namespace

const outline_set_t* outline_set(int mode, unsigned pixel_size) {
  // Size 24 still uses the small set, 25 the large one.
  const bool large = pixel_size >= 25;
  switch (mode) {
    case 1: return &sets().a;
    case 2: return large ? &sets().c : &sets().b;
    case 3: return large ? &sets().e : &sets().d;
    default: return nullptr;
  }
}

float outline_offset_factor(unsigned pixel_size) {
  const float s = static_cast<float>(std::max(pixel_size, 1u));
  // Small text gets a wider outline: the factor is 2 up to size 20, 1.5 at 22 and 1 at 24. Above
  // that the scale key takes over, so 48 gives 40 / 20 = 2.
  const float by_size = std::clamp(2.0f - (s - 20.0f) * 0.25f, 1.0f, 2.0f);
  return std::max(by_size, static_cast<float>(scale_key(pixel_size)) / 20.0f);
}

const std::vector<D3DXVECTOR2>& scaled_outline_offsets(const outline_set_t& set, unsigned pixel_size) {
  // Kept per pixel size: below 24 pixels two sizes can share a scale key and still differ in
  // their factor.
  static std::map<std::pair<const outline_set_t*, unsigned>, std::vector<D3DXVECTOR2>> cache;
  // The key holds the set's address, so the set must outlive the cache, as those from
  // outline_set() do. Map entries do not move, so returned references stay valid as more sizes are
  // added.
  const auto key = std::make_pair(&set, std::max(pixel_size, 1u));
  auto found = cache.find(key);
  if (found == cache.end()) {
    const float factor = outline_offset_factor(pixel_size);
    std::vector<D3DXVECTOR2> scaled = set.offsets;
    for (D3DXVECTOR2& offset : scaled) offset *= factor;
    found = cache.emplace(key, std::move(scaled)).first;
  }
  return found->second;
}

int outline_alpha(int a, const outline_set_t& set) {
  // The power makes copies fade faster than the text. For eight offsets with weight 0.53, alpha
  // 255 gives 135, but 128 gives only 21.
  const double m = a < 255 ? std::pow(a / 255.0, static_cast<double>(set.exponent)) : 1.0;
  const double o = a * m * static_cast<double>(set.weight);
  // Written as a negation so that NaN, which a negative alpha produces in the power, also ends as
  // 0.
  if (!(o >= 1.0)) return 0;
  return o >= 255.0 ? 255 : static_cast<int>(o);
}

}  // namespace velkor::widget
