/*
 * Builds fixed graphics values on first use and returns the same object from then on. Each lives
 * in a function-local static, so its construction happens once and callers copy from it or share
 * it.
 */
#include "device/graphics/drawing/graphic_start_values.h"

#include <cmath>

#include "device/graphics/drawing/graphic_no_deleter.h"
#include "platform/win/display.h"
#include "vlib/math/rounding.h"

namespace velkor::graphic {

namespace {

matrix_handle_t constant_scaling(float x, float y, float z) {
  auto matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(matrix.get(), x, y, z);
  return matrix;
}

int rounded(double value) { return static_cast<int>(round_half_even(value)); }

}  // namespace

matrix_handle_t mirror_x_matrix() {
  // The static handle stays a holder, so make_matrix_unique gives a caller a private copy before a
  // change.
  static const matrix_handle_t matrix = constant_scaling(-1.0f, 1.0f, 1.0f);
  return matrix;
}

matrix_handle_t mirror_y_matrix() {
  static const matrix_handle_t matrix = constant_scaling(1.0f, -1.0f, 1.0f);
  return matrix;
}

std::shared_ptr<const D3DLIGHT9> default_light() {
  static const std::shared_ptr<const D3DLIGHT9> light = [] {
    // Value initialisation zeroes the colours, range and attenuation; only the type and direction
    // are filled in.
    D3DLIGHT9 value{};
    value.Type = D3DLIGHT_DIRECTIONAL;
    D3DXVECTOR3 direction(0.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&direction, &direction);
    value.Direction = {direction.x, direction.y, direction.z};
    return std::make_shared<const D3DLIGHT9>(value);
  }();
  return light;
}

const std::array<shadow_vertex_t, 4>& shadow_quad() {
  // The corners run in triangle-strip order, and the texture coordinates are u = x + 0.5 and v = z
  // + 0.5. The colour is 0 in all four.
  static const std::array<shadow_vertex_t, 4> quad = {{
      {-0.5f, 0.0f, -0.5f, 0, 0.0f, 0.0f},
      {0.5f, 0.0f, -0.5f, 0, 1.0f, 0.0f},
      {-0.5f, 0.0f, 0.5f, 0, 0.0f, 1.0f},
      {0.5f, 0.0f, 0.5f, 0, 1.0f, 1.0f},
  }};
  return quad;
}

float face_up_threshold() {
  // The float nearest pi/2 lies slightly above it, so the result is about -4.4e-8, and a vertical
  // face with a normal y of exactly 0 still passes as facing up.
  static const float threshold = std::cos(static_cast<float>(M_PI / 2.0));
  return threshold;
}

const camp_layout_t& camp_layout() {
  static const camp_layout_t layout = [] {
    camp_layout_t value{};
    value.screen_width = 1280;
    value.screen_height = 720;
    value.status_viewer_margin = 24;
    value.status_viewer_width = 290;
    // Places the right edge at 1216, so x = 1216 - 290 = 926; the width must be set first.
    value.status_viewer_x = 1216 - value.status_viewer_width;
    value.balloon_box_width = 2 * 448;
    value.balloon_box_height = 144;
    // Centres the box: (1280 - 896) * 0.5 = 192.
    value.balloon_box_x = rounded((1280 - value.balloon_box_width) * 0.5);
    // 720 - 144 - 16.2 = 559.8, which rounds to 560; the line step below rounds 20.4 to 20.
    value.balloon_box_y = rounded(720.0 - value.balloon_box_height - 16.2);
    value.caption_line_step = rounded(20.4);
    return value;
  }();
  return layout;
}

const desktop_size_t& desktop_size() {
  static const desktop_size_t size = {platform::win::GetSystemMetrics(platform::win::SM_CXSCREEN),
                                      platform::win::GetSystemMetrics(platform::win::SM_CYSCREEN)};
  return size;
}

}  // namespace velkor::graphic
