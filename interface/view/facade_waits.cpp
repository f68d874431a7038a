// The facade's waits.
#include "interface/command/waits.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::wait_time(double seconds) { return std::make_shared<wait_time_t>(view, seconds); }

interface_t::command_t view_facade_t::wait_time(where_t& where, double seconds) {
  return where.push(wait_time(seconds));
}

interface_t::command_t view_facade_t::wait_watch(where_t& where, std::weak_ptr<void> watched) {
  return where.push(std::make_shared<wait_watch_t>(view, std::move(watched)));
}

interface_t::command_t view_facade_t::odd(std::weak_ptr<void> watched) {
  return std::make_shared<odd_t>(view, std::move(watched));
}

std::shared_ptr<void> view_facade_t::wait_drive(std::function<void()> step) {
  return Interface::wait_drive(view, std::move(step));
}

interface_t::command_t view_facade_t::wait_drive(where_t& where, std::function<void()> step) {
  return where.push(std::make_shared<drive_step_t>(view, std::move(step)));
}

}  // namespace velkor::Interface
