/*
 * Builds three textured quads around a rectangle of cells and draws them through two nodes of
 * different priority. The constructor computes the vertices once in world space, loads the texture
 * and registers both nodes in the draw container. The nodes set the render state and then call
 * back into the frame's draw_layer, so the frame must stay alive and in place while they can still
 * be drawn.
 */
#include "battle/stratum/grid_frame.h"

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "vlib/files/resource_names.h"

namespace velkor::stratum {

namespace {

// The offset is in cells from the centre of an outermost cell, whose edge is at 0.5: 0.7 reaches
// 0.2 cells, or 1 world unit, beyond the area. The height is in world units.
struct layer_t {
  float offset;
  float height;
  std::uint32_t colour;
};
constexpr layer_t kLayers[3] = {{0.575f, 0.2f, 0x80000000}, {0.7f, 2.0f, 0xC0FFFFFF}, {0.7f, 2.0f, 0x40FFFFFF}};

}  // namespace

grid_enclosed_t::grid_enclosed_t(const battle::grid_rect_t& area, draw::container_t& draws) : area(area) {
  for (int i = 0; i < 3; ++i) {
    const layer_t& layer = kLayers[i];
    // Because world z is mirrored, the largest grid z gives the smallest world z, so a holds the
    // lower world x and z and b the upper ones.
    const battle::world_point_t a = battle::grid_to_world(
        {static_cast<float>(area.x0) - layer.offset, static_cast<float>(area.z1 - 1) + layer.offset}, layer.height);
    const battle::world_point_t b = battle::grid_to_world(
        {static_cast<float>(area.x1 - 1) + layer.offset, static_cast<float>(area.z0) - layer.offset}, layer.height);
    quads[i][0] = {a.x, a.y, a.z, layer.colour, 0.0f, 0.0f};
    quads[i][1] = {b.x, a.y, a.z, layer.colour, 1.0f, 0.0f};
    quads[i][2] = {a.x, a.y, b.z, layer.colour, 0.0f, 1.0f};
    quads[i][3] = {b.x, a.y, b.z, layer.colour, 1.0f, 1.0f};
  }
  // A failed load leaves the pointer null, and the quads are then drawn without a texture.
  if (FAILED(LoadTexture(GetResourcePathA(17, "battle\\waku02b"), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture)))
    texture = nullptr;
  lo = std::make_shared<lo_t>(*this);
  hi = std::make_shared<hi_t>(*this);
  draws.insert(lo);
  draws.insert(hi);
}

grid_enclosed_t::~grid_enclosed_t() { D3DTexture::ReleaseSlot(&texture); }

void grid_enclosed_t::draw_layer(int layer) const {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (!device) return;
  // The format flags must match the member order of vertex_t: position, colour, one texture
  // coordinate pair. Four strip vertices make the 2 triangles.
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quads[layer], sizeof(vertex_t));
}

grid_enclosed_t::lo_t::lo_t(grid_enclosed_t& frame) : drawer_t(frame, -2147483634) {}

void grid_enclosed_t::lo_t::draw(const draw::bone_t&) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (!device) return;
  // Depth writing and the alpha comparison differ between the two passes, so their values are set
  // further down rather than here.
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE);
  graphic::render_state_guard_t z_enable(D3DRS_ZENABLE, 1);
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 1);
  graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 96);
  graphic::render_state_guard_t alpha_func(D3DRS_ALPHAFUNC);
  graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
  graphic::texture_guard_t texture;
  device->SetTexture(0, frame.texture ? frame.texture->Texture2D() : nullptr);
  // The first pass keeps pixels with alpha above 96 and writes depth. The second takes the rest,
  // 96 and below, without writing depth, so faint pixels do not hide what is drawn later. The two
  // comparisons are complementary, so no pixel passes both.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  frame.draw_layer(0);
  frame.draw_layer(1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  frame.draw_layer(0);
  frame.draw_layer(1);
}

grid_enclosed_t::hi_t::hi_t(grid_enclosed_t& frame) : drawer_t(frame, 16) {}

void grid_enclosed_t::hi_t::draw(const draw::bone_t&) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (!device) return;
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  // With the depth test off, layer 2 shows through whatever stands in front. It shares layer 1's
  // geometry at a third of its alpha, 0x40 against 0xC0.
  graphic::render_state_guard_t z_enable(D3DRS_ZENABLE, 0);
  graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
  graphic::texture_guard_t texture;
  device->SetTexture(0, frame.texture ? frame.texture->Texture2D() : nullptr);
  frame.draw_layer(2);
}

}  // namespace velkor::stratum
