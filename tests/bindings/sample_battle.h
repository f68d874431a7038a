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
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"
#include "scene/links/scene_links.h"
#include "script/call_script.h"
#include "script/script_stack.h"
#include "tests/support/idle_turn_logic.h"

namespace sample_battle {

// The top node as the game installs it, the game's window active, as the command wait needs it,
// and the battle's script events starting the script's labels as the game's start-up has them
// start; Uninstall puts the empty hooks and the links back.
inline velkor::scene_links::shell_links_t& SavedShell() {
  static velkor::scene_links::shell_links_t saved;
  return saved;
}
inline velkor::scene_links::script_links_t& SavedScript() {
  static velkor::scene_links::script_links_t saved;
  return saved;
}
inline velkor::battle::turn_logic_t& SavedTurnLogic() {
  static velkor::battle::turn_logic_t saved;
  return saved;
}
inline void Install() {
  velkor::battle::install_main_node();
  // The command is never given: the turns stay idle.
  SavedTurnLogic() = velkor::battle::turn_logic();
  velkor::battle::install_turn_logic(test_support::with_idle_turns({}));
  SavedScript() = velkor::scene_links::script();
  velkor::scene_links::script_links_t scene;
  scene.call_script = [](const char* path, const char* label) { return CallScript(path, label); };
  scene.default_step_script = [] { return CurrentScriptName(); };
  scene.has_label = [](const char* path, const char* label) { return IsScriptLabel(path, label); };
  velkor::scene_links::set_script_links(std::move(scene));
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
  velkor::scene_links::set_script_links(SavedScript());
  velkor::battle::install_turn_logic(SavedTurnLogic());
}

// Plays the sample battle's first floor as far as the battle lets a test: whenever the battle
// waits for a command, first a youkon point is gathered at the player's cell (its event calls the
// script's label), then the player walks onto the floor's exit as a move would: the player on the
// exit's cell, the turn counts raised and the turn phases started again.
struct player_t {
  // True when it acted in this frame.
  bool Step() {
    velkor::battle::system_t* system = velkor::battle::current_system();
    if (system == nullptr) return false;
    const std::shared_ptr<velkor::battle::main_t> node = system->controller.lock();
    if (!node || !node->command_wait) return false;
    const std::shared_ptr<velkor::battle::unit::unit_t> player = system->find_player_unit();
    if (!player) return false;
    if (youkon == 0) {
      ++youkon;
      velkor::data::reserves().id_queue.push_back(
          static_cast<std::int32_t>(velkor::battle::to_grid_no({player->area.x0, player->area.z0})));
      return true;
    }
    const std::shared_ptr<velkor::battle::unit::ltrap_t> exit = system->find_exit_trap_default().trap;
    if (!exit) return false;
    const std::int32_t size = std::max(1, player->area.x1 - player->area.x0);
    player->area = {exit->point.x, exit->point.z, exit->point.x + size, exit->point.z + size};
    ++system->turn.step_count;
    ++system->turn.turn_count;
    node->after_step_phase = 0;
    ++exits;
    return true;
  }

  int youkon = 0;
  int exits = 0;
};

}  // namespace sample_battle
