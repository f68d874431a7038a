#pragma once
// Keeps a unit's commands waiting until an outside object has gone: commands chained after the
// unit's pending commands wait for it too.
#include <cstdint>
#include <memory>

#include "interface/command/command.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class unit_wait_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  unit_wait_t(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched)
      : sustained_actor_command_t(owner, unit, false), watched(std::move(watched)) {}

  // Runs whether game time runs or not.
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<const void> watched;
};

}  // namespace velkor::Interface
