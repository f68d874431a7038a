#pragma once
// The battle controller as the core sees it until the controller exists: the controller installs
// how it is made for the player, how the player's view and sight are refreshed when the set-up
// ends, and whether it waits for the player's input. Without them no controller is made.
#include <functional>
#include <memory>

namespace velkor::battle {

class main_t;
class system_t;
namespace unit {
class unit_t;
}

struct controller_hooks_t {
  std::function<std::shared_ptr<main_t>(system_t&, const std::shared_ptr<unit::unit_t>& player)> make_main;
  std::function<void(system_t&)> finish_initialize;
  std::function<bool(main_t&)> waits_for_input;
  // Its turn is settled and nothing is busy.
  std::function<bool(main_t&)> is_ready;
};

void install_controller_hooks(controller_hooks_t hooks);
const controller_hooks_t& controller_hooks();

// Ends the set-up phase: while the set-up hold is held, drops it, refreshes the player and plays
// what the set-up queued on the view to its end; always marks the set-up ended.
void end_setup(system_t& system);
// Whether a live controller reports that it waits for the player's input.
bool controller_waits_for_input(system_t& system);
// Whether a live controller reports that it is ready (the NPCs' first-turn hiding check looks
// once it is).
bool controller_is_ready(system_t& system);

}  // namespace velkor::battle
