// What an action's presentation asks of the facade: key times and sizes of figures, and effects
// by id.
#include "interface/actor/actor_queries.h"
#include "interface/effect/unit_effects.h"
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

interface_t::command_t view_facade_t::play_effect(where_t& where, std::int32_t id, const battle::grid_rect_t& source,
                                                  std::int32_t serial, const battle::grid_rect_t& area) {
  std::shared_ptr<driver::node_t> effect = Interface::play_effect(*view, id, source, serial, area);
  if (!effect) return finished_dummy(where);
  return where.push(std::move(effect));
}

}  // namespace velkor::Interface
