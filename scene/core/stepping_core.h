#pragma once
// The game-mode root of modes that hold their own life token while they run and give it up at a
// defined moment (the battle).
#include <memory>

#include "scene/core/core.h"

namespace velkor::core::stepping {

class core_t : public velkor::core::core_t {
 public:
  core_t(std::weak_ptr<velkor::core::core_t> self, has_3d_t* has_3d, has_adv_t* has_adv);
  ~core_t() override;

  // Gives up the own token, moves this core to the front of the registry, refreshes the key
  // tables and makes the next timed step run with zero time.
  virtual void resume();
  virtual void on_stepped();

  std::shared_ptr<int> own_token;
};

// Ctrl held; or pad button 1 without a trigger; or the scenario's SKIP mode with the scenario
// player on top.
bool skip_requested();

}  // namespace velkor::core::stepping
