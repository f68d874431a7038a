// The join handles over a queue for the pending commands of given units.
#include <algorithm>
#include <functional>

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

// Every step and action of a turn joins over the pending commands of its units: the sorted ids
// go into a list kept from one join to the next, and the join reads them through a reference.
interface_t::command_t view_facade_t::select_actor_commands(driver::container_t& queue,
                                                            const std::vector<std::int32_t>& units) {
  static thread_local std::vector<std::int32_t> sorted;
  static thread_local bool in_use = false;
  if (in_use) return queue.join_if(is_actors_t(units));
  in_use = true;
  sorted.assign(units.begin(), units.end());
  std::sort(sorted.begin(), sorted.end());
  const is_actors_t predicate = is_actors_t::borrowing(sorted);
  interface_t::command_t joined = queue.join_if(std::cref(predicate));
  in_use = false;
  return joined;
}

}  // namespace velkor::Interface
