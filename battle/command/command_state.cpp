#include "battle/command/command_state.h"

#include <memory>

#include "scene/core/core_registry.h"

namespace velkor::battle {

namespace {

// The parts, and the storage of the kept guide: a guide is kept and dropped many times a second
// while a direction is held, so it is copied into the node's own record rather than allocated.
struct command_state_t {
  command_parts_t parts;
  input_info::direction_state_t guide;
};

command_state_t& command_state(main_t& main) {
  if (!main.command_input) main.command_input = std::make_shared<command_state_t>();
  return *static_cast<command_state_t*>(main.command_input.get());
}

}  // namespace

command_parts_t& command_parts(main_t& main) { return command_state(main).parts; }

const input_info::direction_state_t* kept_guide(const command_parts_t& parts) {
  return static_cast<const input_info::direction_state_t*>(parts.guide.get());
}

void keep_guide(main_t& main, const input_info::direction_state_t& gesture) {
  command_state_t& state = command_state(main);
  state.guide = gesture;
  // Owns nothing: the storage lives as long as the parts that hold the pointer.
  state.parts.guide = std::shared_ptr<void>(std::shared_ptr<void>(), &state.guide);
}

void reset_marker_cell(command_parts_t& parts) { parts.marker.cell.x = kInvalidCoordinate; }

void hide_pointer_until_moved() { core::registry().reset_cursor_requests(); }

void mark_pointer_in_use() {
  core::registry_t& registry = core::registry();
  if (registry.requests) {
    for (auto& [type, list] : registry.requests->requests)
      std::erase_if(list, [](const std::weak_ptr<core::CSRTYPE>& entry) { return entry.expired(); });
    std::erase_if(registry.requests->requests, [](const auto& entry) { return entry.second.empty(); });
    if (!registry.requests->requests.empty()) return;
    registry.requests.reset();
  }
  registry.requested = true;
}

bool pointer_in_use() { return core::registry().requested; }

}  // namespace velkor::battle
