#pragma once
// What every widget does between its cached positions and the device: the drawn colour, the
// context transform, snapping to whole pixels with the half-pixel shift, and untextured and
// textured triangle fans drawn with the vertex format and stage-0 texture put back afterwards.
#include <cstdint>

#include "device/graphics/drawing/graphic_texture.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/draw.h"

namespace velkor::widget::detail {

struct coloured_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
};

struct textured_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};

// The colour with its alpha byte scaled by `multiplier` (the widget's opacity times the
// context's): unchanged for exactly 1.0, else the integer part limited to 0..255; NaN gives 0.
D3DCOLOR drawn_colour(D3DCOLOR colour, double multiplier);
inline bool shows(D3DCOLOR colour) { return (colour >> 24) != 0; }

// True when the context has no transform (its matrix is the process-wide identity or none).
bool has_no_transform(const draw::bone_t& context);

// Rounds to the nearest whole number, ties to even.
float snap_coordinate(float value);

// Screen positions of `count` points: transformed as 3D points by the context's matrix, snapped
// when `snap`, then shifted by the half pixel. Depth and rhw are left to the caller.
void place_points(const D3DXVECTOR3* points, int count, const draw::bone_t& context, bool snap,
                  float* xy);

// Fans of pre-transformed vertices with stage 0 untextured, or bound to `texture` (none when
// empty); the vertex format and the stage-0 texture the caller had are restored.
void draw_coloured_fan(const coloured_vertex_t* vertices, int count);
void draw_textured_fan(const textured_vertex_t* vertices, int count,
                       const graphic::texture_handle_t& texture);

}  // namespace velkor::widget::detail
