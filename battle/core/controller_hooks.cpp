#include "battle/core/controller_hooks.h"

#include <utility>

#include "battle/core/system.h"

namespace velkor::battle {

namespace {

controller_hooks_t& installed_hooks() {
  static controller_hooks_t hooks;
  return hooks;
}

// The set-up's presentation has no input to wait for; a queue still busy after this long holds
// a node that never finishes, and the set-up ends without it.
constexpr double kPlayStep = 0.5;
constexpr int kPlayStepLimit = 7200;

void play_to_end(driver::container_t& queue) {
  for (int step = 0; step < kPlayStepLimit && queue.drive(kPlayStep); ++step) {
  }
}

}  // namespace

void install_controller_hooks(controller_hooks_t hooks) { installed_hooks() = std::move(hooks); }
const controller_hooks_t& controller_hooks() { return installed_hooks(); }

void end_setup(system_t& system) {
  if (system.setup_hold) {
    system.setup_hold.reset();
    if (installed_hooks().finish_initialize) installed_hooks().finish_initialize(system);
    if (system.view) {
      play_to_end(system.view->first_driver());
      play_to_end(system.view->second_driver());
    }
  }
  system.setup_ended = true;
}

bool controller_waits_for_input(system_t& system) {
  const std::shared_ptr<main_t> running = system.controller.lock();
  return running && installed_hooks().waits_for_input && installed_hooks().waits_for_input(*running);
}

bool controller_is_ready(system_t& system) {
  const std::shared_ptr<main_t> running = system.controller.lock();
  return running && installed_hooks().is_ready && installed_hooks().is_ready(*running);
}

}  // namespace velkor::battle
