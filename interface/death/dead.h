#pragma once
// A unit's death: its figure fades out over half a second (at once: invisible from the start)
// and its actor is erased when the fade is through.
#include <cstdint>
#include <memory>

#include "interface/command/command.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class dead_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  dead_t(implement_t* owner, std::int32_t unit, bool at_once)
      : sustained_actor_command_t(owner, unit, false), at_once(at_once) {}

  void start(actor_t& actor) override;
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<double> opacity;
  bool at_once;
};

}  // namespace velkor::Interface
