// What an action's presentation asks of the facade: key times and sizes of figures, and a named
// motion played to a given end.
#include "interface/actor/actor_queries.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

std::array<double, 5> view_facade_t::motion_times(std::int32_t serial, const std::string& motion) {
  return unit_motion_key_times(*view, serial, velkor::string_t(motion.c_str()));
}

std::array<double, 5> view_facade_t::race_motion_times(std::int32_t race, const std::string& motion) {
  return race_motion_key_times(*view, race, velkor::string_t(motion.c_str()));
}

bool view_facade_t::has_actor(std::int32_t serial) { return view->find_actor(serial) != nullptr; }

std::array<float, 2> view_facade_t::actor_size(std::int32_t serial, float extra) {
  return Interface::actor_size(*view, serial, extra);
}

interface_t::command_t view_facade_t::play_motion(where_t& where, std::int32_t serial, const std::string& name,
                                                  std::int32_t, bool loop, double until,
                                                  std::weak_ptr<const void>) {
  return anime(where, serial, name, loop, nullptr, 0, 0, until);
}

}  // namespace velkor::Interface
