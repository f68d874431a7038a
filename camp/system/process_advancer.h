#pragma once
// Keeps the process beneath the camp running. With take-over (the scenario) the process is
// brought to the top for its update, so it sees itself on top and the camp inactive.
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

class CProcess;

namespace velkor::camp {

class process_advancer_t : public suicider::node_t, public advancer::node_t {
 public:
  process_advancer_t(CProcess* hooked, bool take_over) : hooked(hooked), take_over(take_over) {}

  void advance(const inputter::state_t& state) override;

  CProcess* hooked;
  bool take_over;
};

// Raised while the camp updates the scenario player beneath it.
extern int scenario_nested_updates;

}  // namespace velkor::camp
