/*
 * Draws one screen-sized quad whose alpha falls in step with a running clock. Construction hooks
 * the node into drawing, advancing and ownership, advance() moves the clock and ends the node, and
 * draw() takes its colour from that clock without changing it.
 */
#include "camp/effects/solid_flash.h"

#include <algorithm>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

solid_flash_t::solid_flash_t(std::weak_ptr<solid_flash_t> self, core::core_t& system) {
  register_toplevel_draw(kDrawPriority);
  std::shared_ptr<solid_flash_t> me = self.lock();
  // The aliasing pointer shares ownership with me but points at the advancer base, so no second
  // control block is made.
  system.advancers->insert(std::shared_ptr<advancer::node_t>(me, static_cast<advancer::node_t*>(this)));
  system.owned->attach(me);
}

void solid_flash_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.elapsed;
  // The negated test also ends the flash when duration is NaN or zero.
  if (!(elapsed < duration)) suicide();
}

uint32_t solid_flash_t::current_colour() const {
  // With the defaults, 0.25 elapsed gives 255 * 0.5 = 127.5, cut to 127; past the end the negative
  // value clamps to 0.
  const double alpha = static_cast<double>(colour >> 24) * (1.0 - elapsed / duration);
  const uint32_t clamped = static_cast<uint32_t>(std::clamp(static_cast<int64_t>(alpha), int64_t{0}, int64_t{255}));
  return (clamped << 24) | (colour & 0x00FFFFFFu);
}

void solid_flash_t::draw() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  const auto [width, height] = scene_links::shell().back_buffer_size();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const uint32_t c = current_colour();
  const vertex_t quad[4] = {{0.0f, 0.0f, 1.0f, 1.0f, c}, {w, 0.0f, 1.0f, 1.0f, c}, {w, h, 1.0f, 1.0f, c}, {0.0f, h, 1.0f, 1.0f, c}};
  graphic::screen_state_guard_t screen;
  device->SetFVF(kVertexFormat);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
}

std::shared_ptr<solid_flash_t> make_solid_flash(core::core_t& system) {
  return pre_shared::make<solid_flash_t>(system);
}

}  // namespace velkor::camp
