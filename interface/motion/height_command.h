#pragma once
// Sustained commands that move a unit's figure up and down, with the hook each frame's new
// height goes through.
#include <cstdint>

#include "interface/command/command.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class height_command_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  using sustained_actor_command_t::sustained_actor_command_t;

  virtual void on_height(actor_t& actor, float height);

 protected:
  // The actor's position with the new height; x and z stay.
  static void move_to_height(actor_t& actor, float height);
};

}  // namespace velkor::Interface
