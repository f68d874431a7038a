// The facade's waits.
#include "interface/command/waits.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

// Only makes the node: it stands in no queue until the caller puts it there, while the overload
// below pushes it at once.
interface_t::command_t view_facade_t::wait_time(double seconds) { return driver::make_node<wait_time_t>(view, seconds); }

interface_t::command_t view_facade_t::wait_time(where_t& where, double seconds) {
  return where.push(wait_time(seconds));
}

interface_t::command_t view_facade_t::wait_watch(where_t& where, std::weak_ptr<void> watched) {
  // The watch is weak, so the waiting command does not itself keep watched alive.
  return where.push(driver::make_node<wait_watch_t>(view, std::move(watched)));
}

interface_t::command_t view_facade_t::odd(std::weak_ptr<void> watched) {
  return driver::make_node<odd_t>(view, std::move(watched));
}

// Returns the handle from Interface::wait_drive and pushes nothing, unlike the overload below.
std::shared_ptr<void> view_facade_t::wait_drive(std::function<void()> step) {
  return Interface::wait_drive(view, std::move(step));
}

interface_t::command_t view_facade_t::wait_drive(where_t& where, std::function<void()> step) {
  return where.push(driver::make_node<drive_step_t>(view, std::move(step)));
}

}  // namespace velkor::Interface
