#pragma once
// The save engine's own state, shared by its saving and loading halves.
#include "save/save_engine.h"

namespace velkor::save {

struct save_engine_state_t {
  SaveBody ordinary;
  SaveBody interrupt;
  int auto_cursor = -1;
  int last_loaded_slot = -2;
  double last_load_time = 0.0;
  save_engine_links_t links;
};
save_engine_state_t& EngineState();

}  // namespace velkor::save
