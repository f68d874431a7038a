// The presentation that starts a run of the battle.
#include <memory>
#include <string>

#include "battle/core/controller_hooks.h"
#include "battle/core/floor_info.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "data/sections/game_variables.h"

namespace velkor::battle {

namespace {

constexpr double kFloorCaptionSeconds = 3.0;

// Makes the controller for the player unless one runs or the player has gone. The step keeps
// the system weakly: the view that holds the step belongs to the system.
std::function<void()> controller_start(std::weak_ptr<core::core_t> system, std::weak_ptr<unit::unit_t> player) {
  return [system = std::move(system), player = std::move(player)] {
    const std::shared_ptr<core::core_t> core = system.lock();
    const std::shared_ptr<unit::unit_t> unit = player.lock();
    if (!core || !unit) return;
    auto& battle = static_cast<system_t&>(*core);
    if (!battle.controller.expired()) return;
    const controller_hooks_t& hooks = controller_hooks();
    if (hooks.make_main) battle.controller = hooks.make_main(battle, unit);
  };
}

}  // namespace

void system_t::begin_run() {
  end_setup(*this);
  start_hold.reset();
  swallow_input();

  std::shared_ptr<unit::unit_t> player;
  for (const auto& [serial, unit] : units) {
    if (unit && (unit->type & 1) != 0) {
      player = unit;
      break;
    }
  }
  Interface::interface_t& shown = *view;
  driver::container_t& queue = shown.second_driver();
  if (!player) {
    shown.wait_drive(queue, {});
  } else {
    auto hold = std::make_shared<int>(0);
    const string_t name = get_floor_name(data::get_signed(7));
    const Interface::interface_t::command_t caption =
        shown.show_caption(queue, name, hold, false);
    const Interface::interface_t::command_t waited = shown.wait_time(*caption, kFloorCaptionSeconds);
    const Interface::interface_t::command_t released = shown.release(*waited, std::move(hold));
    if (conditions.alert) shown.show_alert(queue, true);
    if (conditions.anacoustic) shown.show_anacoustic(queue, true);
    shown.show_radar(data::get_signed(5));
    shown.wait_drive(*released, controller_start(core::core_t::weak_from_this(), player));
    save_pending() = true;
  }
  run_begun = true;
}

}  // namespace velkor::battle
