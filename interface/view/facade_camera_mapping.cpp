// The camera operations battle code calls, onto the view's light and camera commands.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

// Turns camera and light requests into commands on the caller's `where`. Each method calls an
// overload or a differently named operation that takes no `where` to make the command, then pushes
// it and returns the result of the push. Nothing is checked or converted on the way: angles,
// distances and lags pass through as given.
interface_t::command_t view_facade_t::end_regard(where_t& where) { return where.push(end_regard()); }

interface_t::command_t view_facade_t::regard(where_t& where, std::int32_t serial) { return where.push(regard(serial)); }

interface_t::command_t view_facade_t::look_at(where_t& where, float x, float y, float z, float lag) {
  return where.push(look_at(x, y, z, lag));
}

// The orbit's yaw, pitch and distance go to set_view, whereas move_orbit hands the same set of
// values to set_view_vector.
interface_t::command_t view_facade_t::set_orbit(where_t& where, float yaw, float pitch, float distance, float lag) {
  return where.push(set_view(yaw, pitch, distance, lag));
}

interface_t::command_t view_facade_t::move_orbit(where_t& where, float yaw, float pitch, float distance, float lag) {
  return where.push(set_view_vector(yaw, pitch, distance, lag));
}

interface_t::command_t view_facade_t::set_lens(where_t& where, float fov, float aspect, float lag) {
  return where.push(set_perspective(fov, aspect, lag));
}

// Passes no aspect, unlike set_lens.
interface_t::command_t view_facade_t::set_fov(where_t& where, float fov, float lag) {
  return where.push(set_perspective_first(fov, lag));
}

interface_t::command_t view_facade_t::held_light(where_t& where, std::shared_ptr<int> holder, const D3DLIGHT9& light,
                                                 double fade_in, double fade_out) {
  // `this->` is needed because the parameter `light` hides the method of that name. The holder is
  // moved, so this call keeps no share of it.
  return where.push(this->light(std::move(holder), light, fade_in, fade_out));
}

}  // namespace velkor::Interface
