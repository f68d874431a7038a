/*
 * Turns a widget's cached points and colours into pre-transformed vertices and submits them from
 * the caller's memory. Callers place the points, fill in depth, rhw and the drawn colour, then
 * hand the finished vertices to one of the fans. No state is kept here, and without a current
 * device the fans draw nothing.
 */
#include "widget/widget_draw.h"

#include <cmath>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "vlib/math/rounding.h"

namespace velkor::widget::detail {

D3DCOLOR drawn_colour(D3DCOLOR colour, double multiplier) {
  if (multiplier == 1.0) return colour;
  const double scaled = static_cast<double>(colour >> 24) * multiplier;
  // Range checks come before the cast because converting an out-of-range double is undefined.
  // Alpha 0x80 at 0.5 gives 64; 0x01 at 0.5 gives 0.
  uint32_t alpha = 0;
  if (scaled >= 255.0) {
    alpha = 255;
  } else if (scaled >= 1.0) {  // also false for NaN
    alpha = static_cast<uint32_t>(scaled);
  }
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

bool has_no_transform(const draw::bone_t& context) {
  return !context.matrix || context.matrix == graphic::identity_matrix();
}

float snap_coordinate(float value) { return round_half_even(value); }

void place_points(const D3DXVECTOR3* points, int count, const draw::bone_t& context, bool snap,
                  float* xy) {
  const bool transform = !has_no_transform(context);
  for (int i = 0; i < count; ++i) {
    D3DXVECTOR3 point = points[i];
    if (transform) D3DXVec3TransformCoord(&point, &points[i], context.matrix.get());
    float x = point.x;
    float y = point.y;
    // Snapping must follow the transform and precede the half-pixel shift, which rounding would
    // otherwise swallow: 10.5 becomes 10, then 9.5.
    if (snap) {
      x = snap_coordinate(x);
      y = snap_coordinate(y);
    }
    xy[2 * i] = x - 0.5f;
    xy[2 * i + 1] = y - 0.5f;
  }
}

void draw_coloured_fan(const coloured_vertex_t* vertices, int count) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  // A fan of n vertices holds n - 2 triangles; with fewer than 2 the unsigned count would wrap.
  if (device == nullptr || count < 3) return;
  const graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  const graphic::texture_guard_t texture;
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), vertices,
                          sizeof(coloured_vertex_t));
}

void draw_textured_fan(const textured_vertex_t* vertices, int count,
                       const graphic::texture_handle_t& texture) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr || count < 3) return;
  const graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // Constructed before the bind, so it captures the caller's texture.
  const graphic::texture_guard_t saved;
  graphic::texture_stage_t(0).bind(texture);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), vertices,
                          sizeof(textured_vertex_t));
}

}  // namespace velkor::widget::detail
