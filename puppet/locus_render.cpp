// A trail's draw: a triangle strip from its first live sample on, in the late translucent pass.
#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "puppet/locus.h"
#include "scene3d/render_view.h"

namespace velkor::puppet {

namespace {

constexpr int kTrailPass = 4;
constexpr int kOverBlend = 1;     // source alpha, inverse source alpha
constexpr int kAddingBlend = 2;   // source alpha, one

}  // namespace

std::pair<std::uint32_t, std::uint32_t> implement_t::locus_t::address_modes() const {
  std::uint32_t u = D3DTADDRESS_CLAMP;
  std::uint32_t v = D3DTADDRESS_CLAMP;
  // Above 1 the coordinate along the trail leaves the range 0 to 1: scale 3 in mode 1 wraps u and
  // clamps v.
  if (texture_.scale > 1.0f) {
    // The coordinate that runs along the trail repeats the texture.
    if (texture_.mode == 1 || texture_.mode == 3) {
      u = D3DTADDRESS_WRAP;
    } else {
      v = D3DTADDRESS_WRAP;
    }
  }
  return {u, v};
}

// A strip of n vertices makes n - 2 triangles: 10 samples with first_live_ at 4 leave 12 vertices
// from index 8, so 10 triangles. With fewer than 2 left the unsigned subtraction would wrap, so
// render checks the count first.
void implement_t::locus_t::draw_strip(const std::pmr::vector<vertex_t>& vertices) const {
  const std::size_t first = 2 * first_live_;
  const auto triangles = static_cast<std::uint32_t>(vertices.size() - first - 2);
  graphic::current_device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, vertices.data() + first,
                                             sizeof(vertex_t));
}

void implement_t::locus_t::render(render::context_t& context) {
  if (context.pass != kTrailPass || context.alternate) return;
  // The first test keeps the unsigned subtraction from wrapping; as vertices come in pairs, the
  // second asks for two samples.
  if (coloured_.size() <= 2 * first_live_ || coloured_.size() - 2 * first_live_ < 3) return;
  if (graphic::current_device() == nullptr) return;
  using graphic::render_state_guard_t;
  using graphic::sampler_state_guard_t;
  render_state_guard_t lighting(D3DRS_LIGHTING, 0);
  render_state_guard_t z_test(D3DRS_ZENABLE, 1);
  // Nearer geometry can hide the ribbon, but the ribbon leaves no depth behind to hide what is
  // drawn after it.
  render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 1);
  render_state_guard_t alpha_reference(D3DRS_ALPHAREF, 16);
  render_state_guard_t culling(D3DRS_CULLMODE, D3DCULL_NONE);
  render_state_guard_t source_blend(D3DRS_SRCBLEND);
  render_state_guard_t destination_blend(D3DRS_DESTBLEND);
  render_state_guard_t blend_operation(D3DRS_BLENDOP);
  const auto [u_mode, v_mode] = address_modes();
  sampler_state_guard_t address_u(0, D3DSAMP_ADDRESSU, u_mode);
  sampler_state_guard_t address_v(0, D3DSAMP_ADDRESSV, v_mode);
  graphic::filter_guard_t filter(D3DTEXF_LINEAR);
  graphic::texture_guard_t stage_texture;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (texture_.texture && texture_.texture->Texture2D() != nullptr) {
    // Must match vertex_t: 12 bytes of position, 4 of colour, 8 of texture coordinates.
    graphic::fvf_guard_t format(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture_.texture->Texture2D());
    graphic::blend_preset(kOverBlend)->apply();
    // Drawing twice strengthens the trail: with source alpha 0.5, two over blends cover 0.75 of
    // the background, and two additions give the full colour.
    draw_strip(coloured_);
    draw_strip(coloured_);
    graphic::blend_preset(kAddingBlend)->apply();
    draw_strip(white_);
    draw_strip(white_);
  } else {
    // Without a texture the format leaves out u and v, while the stride of 24 bytes still steps
    // over them.
    graphic::fvf_guard_t format(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetTexture(0, nullptr);
    graphic::blend_preset(kAddingBlend)->apply();
    draw_strip(coloured_);
  }
}

}  // namespace velkor::puppet
