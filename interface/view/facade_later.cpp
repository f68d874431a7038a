// Operations whose commands come with later work on the view: each answers a command that
// finishes as soon as its place in the chain is reached.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::sign(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::unit_callback(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::info_callback(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::popup_kotodama(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::popup_youkon(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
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
interface_t::command_t view_facade_t::show_scope(where_t& where, std::int32_t, std::weak_ptr<void>, bool) {
  return finished_dummy(where);
}

}  // namespace velkor::Interface
