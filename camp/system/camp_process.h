#pragma once
// The "Camp" process slot: the one camp process body, pushed on top of the process stack.
#include "camp/system/camp_system.h"
#include "scene/mode/game_process.h"

namespace velkor::camp {

using camp_process_t = process::immediate::process_t<system_t>;

camp_process_t& camp_process();

// The running camp's system, or null.
system_t* running_camp_system();

}  // namespace velkor::camp
