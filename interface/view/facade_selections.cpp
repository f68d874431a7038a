// The join handles over a queue for the pending commands of given units.
#include "interface/command/actor_selection.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::select_actor_commands(std::int32_t unit) {
  return view->first->join_if(is_actor_t(unit));
}

interface_t::command_t view_facade_t::select_actor_commands_pair(std::int32_t a, std::int32_t b) {
  return view->first->join_if(is_actors_t(nullptr, 0, 0, a, b));
}

interface_t::command_t view_facade_t::select_actors_commands(const std::vector<std::int32_t>& units) {
  return view->first->join_if(is_actors_t(units));
}

interface_t::command_t view_facade_t::select_driver_actor_commands(std::int32_t unit) {
  return view->second->join_if(is_actor_t(unit));
}

interface_t::command_t view_facade_t::select_driver_actor_commands_pair(std::int32_t a, std::int32_t b) {
  return view->second->join_if(is_actors_t(nullptr, 0, 0, a, b));
}

}  // namespace velkor::Interface

namespace velkor::Interface {

interface_t::command_t view_facade_t::select_actor_commands(driver::container_t& queue,
                                                            const std::vector<std::int32_t>& units) {
  return queue.join_if(is_actors_t(units));
}

}  // namespace velkor::Interface
