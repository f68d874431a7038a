#pragma once
// How the radar marks each marker kind: colour, size in floor cells, how many pings the kind
// sends out, which quarter of "battle\radar" it shows and whether it blinks.
#include <cstdint>

namespace velkor::Interface {

// Quarters of the radar texture.
enum class radar_icon : std::uint8_t { ring, a, b, c };

struct radar_style_t {
  std::uint32_t colour;
  float size;
  std::int32_t pings;
  radar_icon icon;
  bool blinks;
};

inline constexpr std::int32_t radar_kind_count = 14;
// A ping count that is never counted up.
inline constexpr std::int32_t unlimited_pings = 0x7fffffff;

// Null for a kind without a style (not drawn).
const radar_style_t* find_radar_style(std::int32_t kind);

struct radar_uv_t {
  float u0, v0, u1, v1;
};
radar_uv_t radar_icon_uv(radar_icon icon);

}  // namespace velkor::Interface
