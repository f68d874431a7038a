/*
 * Draws shadow batches that were filled beforehand. shadow_pass sets the states they share and
 * calls draw() on each shadow still alive; draw() sends the collected triangles in one call, with
 * their alpha faded by distance under linear fog. Each draw() empties the batch, so it has to be
 * filled again for the next frame.
 */
#include "scene3d/shadow.h"

#include <cmath>
#include <cstring>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "scene3d/render_view.h"
#include "scene3d/world_guard.h"
#include "scene/node/raw_blend_guard.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace velkor::core {

namespace SHADOW {

void shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, render::context_t& context) {
  graphic::blend_guard_t extended;
  graphic::blend_ex_preset(3)->apply();
  graphic::raw_blend_guard_t basic(6);
  world_guard_t world;
  graphic::set_world_matrix(graphic::identity_matrix());
  graphic::render_state_guard_t alpha_blend(D3DRS_ALPHABLENDENABLE, 1);
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  graphic::render_state_guard_t z_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 1);
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  graphic::sampler_state_guard_t mip_filter(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);

  // An expired entry is overwritten by the last one, so the index stays put to look at the entry
  // moved in. The order of the shadows is therefore not kept.
  for (size_t i = 0; i < shadows.size();) {
    if (auto shadow = shadows[i].lock()) {
      shadow->draw(context);
      ++i;
    } else {
      shadows[i] = std::move(shadows.back());
      shadows.pop_back();
    }
  }
}

}  // namespace SHADOW

namespace ROUND_SHADOW {
namespace {

// The device hands back a float's bits in an integer. They are copied, not converted: 0x3F800000
// has to become 1.0, not 1065353216.
float read_float_state(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, float fallback) {
  uint32_t bits = 0;
  if (FAILED(device->GetRenderState(state, &bits))) return fallback;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

shadow_t::shadow_t(graphic::texture_handle_t texture) : texture(std::move(texture)) {}

void shadow_t::draw(render::context_t& context) {
  // Runs on every way out of draw(), so the batch is emptied and count goes up even when nothing
  // was drawn.
  struct finish_t {
    shadow_t& shadow;
    ~finish_t() {
      shadow.vertices.clear();
      shadow.indices.clear();
      ++shadow.count;
    }
  } finish{*this};
  if (overflowed) {
    LogPrintf("ROUND_SHADOW: more than %zu vertices in one batch; the rest was dropped", kMaxVertices);
    overflowed = false;
  }
  // Draws at most once per stamp. An empty batch leaves last_stamp alone, so one filled later in
  // the same frame can still draw.
  if (indices.empty() || last_stamp == context.stamp) return;
  last_stamp = context.stamp;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;

  graphic::fvf_guard_t fvf(graphic::shadow_vertex_t::fvf);
  graphic::texture_guard_t previous_texture;
  graphic::texture_stage_t(0).bind(texture);
  uint32_t fog_mode = D3DFOG_NONE;
  const bool mode_read = SUCCEEDED(device->GetRenderState(D3DRS_FOGVERTEXMODE, &fog_mode));
  const float start = read_float_state(device, D3DRS_FOGSTART, 0.0f);
  const float end = read_float_state(device, D3DRS_FOGEND, 1.0f);
  // The start < end test also keeps the division in fade() away from zero.
  if (context.fog && mode_read && fog_mode == D3DFOG_LINEAR && start < end) {
    fade(start, end);
    // The fade already accounts for the distance, so device fog must not be applied on top of it.
    graphic::render_state_guard_t fog_off(D3DRS_FOGENABLE, 0);
    draw_indexed(faded);
  } else {
    draw_indexed(vertices);
  }
}

// Works on a copy, leaving the collected vertices as they were. With fog from 10 to 110, an alpha
// of 200 at distance 60 gives 200 * 50 / 100 + 0.5 = 100.5, stored as 100; past 110 it becomes 0.
void shadow_t::fade(float start, float end) {
  faded.assign(vertices.begin(), vertices.end());
  const D3DXVECTOR3 eye = g_D3DApplication != nullptr ? g_D3DApplication->eye : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  for (graphic::shadow_vertex_t& v : faded) {
    const D3DXVECTOR3 offset(v.x - eye.x, v.y - eye.y, v.z - eye.z);
    const float d = D3DXVec3Length(&offset);
    const uint32_t a = v.diffuse >> 24;
    const float scaled = static_cast<float>(a) * (end - d) / (end - start) + 0.5f;
    // Alpha is never raised: at or before the fog start the result is not below the old alpha, and
    // the vertex stays. Written as a negation, the test also skips a result that is not a number.
    if (!(scaled < static_cast<float>(a))) continue;
    const uint32_t alpha = scaled <= 0.0f ? 0u : static_cast<uint32_t>(static_cast<int>(scaled));
    v.diffuse = (v.diffuse & 0x00FFFFFFu) | (alpha << 24);
  }
}

// Checks all indices first, because the device reads the vertex array by them; one bad index drops
// the whole batch. The caller must have made sure that there is a device.
void shadow_t::draw_indexed(const std::vector<graphic::shadow_vertex_t>& source) {
  for (const unsigned short index : indices) {
    if (index >= source.size()) {
      LogPrintf("ROUND_SHADOW: index %u outside %zu vertices; batch not drawn", static_cast<unsigned>(index),
                source.size());
      return;
    }
  }
  IDirect3DDevice9Ex* device = graphic::current_device();
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(source.size()),
                                 static_cast<uint32_t>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                 source.data(), sizeof(graphic::shadow_vertex_t));
}

graphic::texture_handle_t make_texture() {
  return std::make_shared<graphic::file_texture_t>(GetResourcePathA(17, "battle\\shadow"), 1u);
}

}  // namespace ROUND_SHADOW

}  // namespace velkor::core
