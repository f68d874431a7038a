#pragma once
// The camp as the battle sees it: the camp, built beside the battle, installs whether a camp
// process runs and how its menus and panels hear that the controlled character changed.
#include <cstdint>
#include <functional>

namespace velkor::battle {

struct camp_hooks_t {
  std::function<bool()> camp_runs;
  std::function<void(std::int32_t id)> notify_switch_player;
};

void install_camp_hooks(camp_hooks_t hooks);
const camp_hooks_t& camp_hooks();

// Whether a camp process with its camp system runs.
bool camp_runs();

}  // namespace velkor::battle
