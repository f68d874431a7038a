#include "model/field/field_render_links.h"

#include <cmath>
#include <utility>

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

unsigned field_reduce_divisor() {
  // The power is taken in double and truncated; a setting beyond the divisor's range (or a
  // negative one) gives the nearest usable divisor instead of an undefined conversion.
  const double power = std::pow(2.0, static_cast<double>(field_reduce()));
  if (!(power >= 1.0)) return 1;
  if (power >= 2147483648.0) return 0x80000000u;
  return static_cast<unsigned>(power);
}

}  // namespace velkor::field
