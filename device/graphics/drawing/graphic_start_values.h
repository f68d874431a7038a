#pragma once
// Fixed graphics values that the drawing code copies from: the mirror matrices of the sprite
// player, the default light, the shadow quad, the up-facing threshold of mesh faces, and the
// 2D layout values of the camp screen on the 1280 x 720 reference screen.
#include <array>
#include <cstdint>
#include <memory>

#include "device/graphics/drawing/graphic_matrix.h"
#include "platform/gfx/d3d9/d3d9_types.h"

namespace velkor::graphic {

// Scalings (-1, 1, 1) and (1, -1, 1): the sprite player's horizontal and vertical flips.
matrix_handle_t mirror_x_matrix();
matrix_handle_t mirror_y_matrix();

// Directional, every colour 0, direction (0, 1, 0).
std::shared_ptr<const D3DLIGHT9> default_light();

#pragma pack(push, 1)
struct shadow_vertex_t {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
#pragma pack(pop)
static_assert(sizeof(shadow_vertex_t) == 24);

// A 1 x 1 square in the XZ plane centred on the origin; every shadow copies these 96 bytes.
const std::array<shadow_vertex_t, 4>& shadow_quad();

// cosf of the float pi/2, just below zero: a face whose normal has a larger y faces up.
float face_up_threshold();

// The colour-blend corners of a sprite part, in this order.
inline constexpr const char* kColorBlendCorners[4] = {"LT", "RT", "LB", "RB"};

// The camp screen's layout on the reference screen; derived values are rounded half to even.
struct camp_layout_t {
  int screen_width;
  int screen_height;
  int status_viewer_margin;
  int status_viewer_width;
  int status_viewer_x;
  int balloon_box_width;
  int balloon_box_height;
  int balloon_box_x;
  int balloon_box_y;
  int caption_line_step;
};
const camp_layout_t& camp_layout();

// The primary screen's size, read on the first call (0 x 0 without a display). Not read during
// static initialisation: that would start the video system in every program that links this.
struct desktop_size_t {
  int width;
  int height;
};
const desktop_size_t& desktop_size();

}  // namespace velkor::graphic
