/*
 * Draws a flat-coloured quad in screen coordinates, limited by the stencil test. Scope guards set
 * the needed states and put them back on return, after the draw call. The stencil reference, like
 * blending, is left as the caller set it.
 */
#include "puppet/holder/fog_cover.h"

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"

namespace velkor::puppet {

namespace {

struct cover_vertex_t {
  float x, y, z, rhw;
  std::uint32_t colour;
};
// The device reads the vertices by the format flags: four floats for the transformed position,
// then a four-byte colour, without padding.
static_assert(sizeof(cover_vertex_t) == 20);

}  // namespace

void draw_fog_cover(const fog_cover_rect_t& rect, std::uint32_t colour) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  using graphic::render_state_guard_t;
  render_state_guard_t function(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  render_state_guard_t z_test(D3DRS_ZENABLE, 0);
  render_state_guard_t culling(D3DRS_CULLMODE, D3DCULL_NONE);
  render_state_guard_t specular(D3DRS_SPECULARENABLE, 0);
  render_state_guard_t lighting(D3DRS_LIGHTING, 0);
  graphic::texture_guard_t texture;
  graphic::fvf_guard_t format(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // Direct3D 9 puts pixel centres at whole coordinates, so edges move back by half a pixel. A rect
  // from 10 to 20 spans 9.5 to 19.5 and covers pixels 10 to 19.
  const float left = static_cast<float>(rect.left) - 0.5f;
  const float top = static_cast<float>(rect.top) - 0.5f;
  const float right = static_cast<float>(rect.right) - 0.5f;
  const float bottom = static_cast<float>(rect.bottom) - 0.5f;
  const cover_vertex_t corners[4] = {
      {left, top, 0.0f, 1.0f, colour},
      {right, top, 0.0f, 1.0f, colour},
      {right, bottom, 0.0f, 1.0f, colour},
      {left, bottom, 0.0f, 1.0f, colour},
  };
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof(cover_vertex_t));
}

}  // namespace velkor::puppet
