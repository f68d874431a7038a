#pragma once
// A unit shown running to a cell at once (a dash, a push-back, a swap).
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::act {

// At moment 3 the subject turns to `facing` and stands on (x, z); for the player the camera is
// re-aimed at that cell first.
class dash_actor_t : public suborder_t {
 public:
  dash_actor_t(std::int32_t target, std::int32_t facing, std::int32_t x, std::int32_t z, bool player,
               std::int32_t subject)
      : target(target), facing(facing), x(x), z(z), player(player), subject(subject) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "dash_actor"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  std::int32_t target;
  std::int32_t facing;
  std::int32_t x;
  std::int32_t z;
  bool player;
  std::int32_t subject;
};

}  // namespace velkor::battle::act
