#pragma once
// The sample's way to see a companion grow before the companion menus exist: the scenario names
// a companion in the script variable "GrowthDemo", and once the facility it opens next runs, that
// companion's level and first youkon value rise, the strengthening effect plays and the growth
// report shows.
#include <cstdint>
#include <memory>

namespace velkor::camp {

class system_t;

inline constexpr const char* kGrowthDemoVariable = "GrowthDemo";

// Takes the request (clearing it) and runs it after half a second of the system's running time.
void schedule_requested_growth_demo(system_t* system);

// Runs it now for `race`: the report's box, or null when nothing grew.
std::shared_ptr<void> run_growth_demo(system_t& system, int32_t race);

}  // namespace velkor::camp
