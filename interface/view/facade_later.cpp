// Operations whose commands come with later work on the view: each answers a command that
// finishes as soon as its place in the chain is reached.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::sign(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::discard_objects(where_t& where, const std::vector<std::int32_t>&) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::unit_callback(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::info_callback(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::hug_partner_callback(where_t& where, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::player_swap_callback(where_t& where, std::int32_t, battle::float_point_t, double,
                                                           std::shared_ptr<void>) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::place_actor(where_t& where, std::int32_t, bool, battle::float_point_t,
                                                  std::shared_ptr<void>, double) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::modify_actor(where_t& where, std::int32_t, const unit_actor_init_t&) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::speak(where_t& where, std::int32_t, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::set_height(where_t& where, std::int32_t, double) { return finished_dummy(where); }
interface_t::command_t view_facade_t::subside(where_t& where, std::int32_t, double) { return finished_dummy(where); }
interface_t::command_t view_facade_t::popup_kotodama(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::popup_youkon(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::begin_hug(where_t& where, std::int32_t, std::int32_t, bool) {
  return finished_dummy(where);
}
// The battle keeps the stop's holder in its conditions: it is handed over as before.
interface_t::command_t view_facade_t::the_world(where_t& where,
                                                std::function<void(std::shared_ptr<const void>)> on_held) {
  return hud_.the_world(where, std::move(on_held));
}
interface_t::command_t view_facade_t::control_music(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::show_loss(where_t& where, bool, bool) { return finished_dummy(where); }
interface_t::command_t view_facade_t::show_dark(where_t& where, float, std::int32_t) { return finished_dummy(where); }

}  // namespace velkor::Interface
