#pragma once
// One piece of a motion: shared and immutable once loaded, planned and emitted for every action
// that plays its motion.
#include <memory>
#include <utility>

#include "vlib/noncopyable.h"

namespace velkor::driver {
class node_t;
}

namespace velkor::battle::act {

class runner_t;
class action_t;
struct timing_t;
struct motion_t;

// The anchors a part hangs its commands behind: the first chain's, then the second chain's.
using anchor_nodes_t = std::pair<std::shared_ptr<driver::node_t>, std::shared_ptr<driver::node_t>>;

class part_t : private velkor::noncopyable {
 public:
  virtual ~part_t() = default;
  virtual bool is_damage() const { return false; }
  virtual bool is_valets_flash() const { return false; }
  virtual bool has_timing() const { return false; }
  // May push the action's moments later; `time` is the part's resolved time.
  virtual void plan(runner_t& /*runner*/, action_t& /*action*/, double /*time*/, timing_t& /*timing*/) const {}
  virtual void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time,
                    const timing_t& timing, const motion_t& motion, bool has_object_motion) const = 0;
};

}  // namespace velkor::battle::act
