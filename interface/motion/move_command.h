#pragma once
// A sustained actor command that keeps its actor counted as moving while it runs.
#include <memory>

#include "interface/command/command.h"

namespace velkor::Interface {

class sustained_move_actor_command_t : public sustained_actor_command_t {
 public:
  using sustained_actor_command_t::sustained_actor_command_t;

  // The actor counts as moving while this lives.
  std::shared_ptr<const void> hold;
};

}  // namespace velkor::Interface
