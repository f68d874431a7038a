// What an action's presentation asks of the facade: key times and sizes of figures, and a named
// motion played to a given end.
#include "interface/actor/actor_queries.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {
namespace {

// The start, the blow, the end of the hit, the end of the motion and its length.
std::array<double, 5> key_times(const motion_timing_t& marks) {
  return {marks.L, marks.H, marks.D, marks.length, marks.length};
}

}  // namespace

std::array<double, 5> view_facade_t::motion_times(std::int32_t serial, const std::string& motion) {
  const motion_timing_t* marks = motion_timing(*view, serial, velkor::string_t(motion.c_str()));
  return marks != nullptr ? key_times(*marks) : std::array<double, 5>{};
}

std::array<double, 5> view_facade_t::race_motion_times(std::int32_t race, const std::string& motion) {
  return key_times(motion_info(*view, race, velkor::string_t(motion.c_str())));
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
