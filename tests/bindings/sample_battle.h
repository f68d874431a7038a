#pragma once
// The sample battle's first floor waits for the player's command, which cannot be given yet: a
// test walks the player onto the floor's exit as a move would, the player on the exit's cell and
// the turn counts raised with the turn phases started again.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "scene/links/scene_links.h"

namespace sample_battle {

// The top node as the game installs it, and the game's window active, as the command wait needs
// it; Uninstall puts the empty hooks and the shell's window links back.
inline velkor::scene_links::shell_links_t& SavedShell() {
  static velkor::scene_links::shell_links_t saved;
  return saved;
}
inline void Install() {
  velkor::battle::install_main_node();
  SavedShell() = velkor::scene_links::shell();
  velkor::scene_links::shell_links_t links = SavedShell();
  static int window = 0;
  links.main_window = [] { return reinterpret_cast<HWND>(&window); };
  links.active_window = [] { return reinterpret_cast<HWND>(&window); };
  velkor::scene_links::set_shell_links(std::move(links));
}
inline void Uninstall() {
  velkor::battle::install_controller_hooks({});
  velkor::battle::install_alert_pause_test({});
  velkor::scene_links::set_shell_links(SavedShell());
}

// True when the battle waited for a command and the player now stands on the exit.
inline bool WalkOntoExit() {
  velkor::battle::system_t* system = velkor::battle::current_system();
  if (system == nullptr) return false;
  const std::shared_ptr<velkor::battle::main_t> node = system->controller.lock();
  if (!node || !node->command_wait) return false;
  const std::shared_ptr<velkor::battle::unit::ltrap_t> exit = system->find_exit_trap_default().trap;
  const std::shared_ptr<velkor::battle::unit::unit_t> player = system->find_player_unit();
  if (!exit || !player) return false;
  const std::int32_t size = std::max(1, player->area.x1 - player->area.x0);
  player->area = {exit->point.x, exit->point.z, exit->point.x + size, exit->point.z + size};
  ++system->turn.step_count;
  ++system->turn.turn_count;
  node->after_step_phase = 0;
  return true;
}

}  // namespace sample_battle
