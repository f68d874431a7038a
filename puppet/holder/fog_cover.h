#pragma once
// The screen-space quad that tints a sprite's opaque pixels (stencil 1) towards the fog colour.
#include <cstdint>

namespace velkor::puppet {

struct fog_cover_rect_t {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Two triangles over the rect where the stencil holds the reference, with every state it
// changes restored afterwards.
void draw_fog_cover(const fog_cover_rect_t& rect, std::uint32_t colour);

}  // namespace velkor::puppet
