/*
 * Maps a marker kind to its style and an icon to its quarter of the texture; styles are handed out
 * as pointers into a constant table, so pings can keep them.
 */
#include "interface/hud/radar_styles.h"

namespace velkor::Interface {
namespace {

struct kind_style_t {
  std::int32_t kind;
  radar_style_t style;
};

// Kinds must stay unique, as the first match wins, and below 14, because the radar indexes its
// ping counters with them.
constexpr kind_style_t styles[] = {
    {1, {0xff00ff00u, 1.25f, 4, radar_icon::a, false}},
    {2, {0xffffc000u, 0.75f, 0, radar_icon::b, false}},
    {3, {0xff00ff00u, 0.75f, 0, radar_icon::b, false}},
    {4, {0xff00ff00u, 0.75f, 0, radar_icon::c, false}},
    {8, {0xffff0000u, 0.75f, unlimited_pings, radar_icon::a, false}},
    {10, {0xffff0000u, 2.0f, 0, radar_icon::a, false}},
    {11, {0xffff0000u, 3.0f, 0, radar_icon::a, false}},
    {13, {0xffffffffu, 1.25f, 4, radar_icon::a, true}},
};

}  // namespace

const radar_style_t* find_radar_style(std::int32_t kind) {
  for (const kind_style_t& entry : styles) {
    if (entry.kind == kind) return &entry.style;
  }
  return nullptr;
}

radar_uv_t radar_icon_uv(radar_icon icon) {
  switch (icon) {
    case radar_icon::a:
      return {0.5f, 0.0f, 1.0f, 0.5f};
    case radar_icon::b:
      return {0.0f, 0.5f, 0.5f, 1.0f};
    case radar_icon::c:
      return {0.5f, 0.5f, 1.0f, 1.0f};
    case radar_icon::ring:
      break;
  }
  // The ring, and any value outside the enum, gets the top-left quarter.
  return {0.0f, 0.0f, 0.5f, 0.5f};
}

}  // namespace velkor::Interface
