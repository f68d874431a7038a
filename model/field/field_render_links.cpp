/*
 * Answers the field layer's questions about graphics settings through replaceable functions,
 * falling back to fixed defaults or the device's capabilities. Values are read afresh at each
 * call, so a changed setting shows at once.
 */
#include "model/field/field_render_links.h"

#include <cmath>
#include <utility>

#include "device/graphics/application/d3d_application.h"

namespace velkor::field {
namespace {

render_settings_links_t& links() {
  static render_settings_links_t installed;
  return installed;
}

template <typename T>
T read_or(const std::function<T()>& link, T fallback) {
  return link ? link() : fallback;
}

}  // namespace

void set_render_settings_links(render_settings_links_t links_in) { links() = std::move(links_in); }

int field_reduce() { return read_or(links().field_reduce, 0); }
int reflect_level() { return read_or(links().reflect_level, 1); }
bool bump_enable() { return read_or(links().bump_enable, true); }
bool shader_enable() { return read_or(links().shader_enable, true); }
bool glare_enable() { return read_or(links().glare_enable, true); }
bool shadow_enable() { return read_or(links().shadow_enable, true); }

bool can_use_vertex_shader2() {
  // An installed link decides alone; the device is not consulted.
  if (links().vertex_shader2) return links().vertex_shader2();
  // Shader version words carry the major number in bits 8 to 15, so this asks for at least 2.0.
  return g_D3DApplication != nullptr && g_D3DApplication->caps.VertexShaderVersion >= 0xFFFE0200u;
}

bool can_use_pixel_shader2() {
  if (links().pixel_shader2) return links().pixel_shader2();
  return can_use_vertex_shader2() && shader_enable() && g_D3DApplication->caps.PixelShaderVersion >= 0xFFFF0200u;
}

// A setting of 2 gives 4; -1 gives 0.5 and so 1; 31 or more gives 0x80000000.
unsigned field_reduce_divisor() {
  // The power is taken in double and truncated; a setting beyond the divisor's range (or a
  // negative one) gives the nearest usable divisor instead of an undefined conversion.
  const double power = std::pow(2.0, static_cast<double>(field_reduce()));
  if (!(power >= 1.0)) return 1;
  if (power >= 2147483648.0) return 0x80000000u;
  return static_cast<unsigned>(power);
}

}  // namespace velkor::field
