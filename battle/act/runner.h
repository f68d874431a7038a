#pragma once
// The play context of one batch of orders: the last node of each unit's chain, the step record
// that orders moves and actions of different units, the camera regard and the hold token the
// action sequences open. Destroying it closes what the batch left open.
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/stratum/grid.h"
#include "vlib/noncopyable.h"

namespace velkor::Interface {
class interface_t;
}
namespace velkor::driver {
class node_t;
class stopper_t;
}  // namespace velkor::driver

namespace velkor::battle::act {

struct subject_t;
using subjects_t = std::pmr::vector<subject_t>;

class runner_t : public velkor::noncopyable {
 public:
  using node_ptr = std::shared_ptr<driver::node_t>;

  explicit runner_t(Interface::interface_t* iface) : iface(iface) {}
  ~runner_t();

  // The start node of a unit about to move.
  node_ptr note_move(std::int32_t unit);
  // The start node of a unit about to act on the subjects' units and a target unit.
  node_ptr note_action(std::int32_t unit, const subjects_t& subjects, std::int32_t target, bool direct);
  // `watched` absent: only the previous hold is released.
  void push_hold(const node_ptr& node, std::int32_t unit, const std::optional<std::shared_ptr<void>>& watched);
  bool release_hold(const node_ptr& node);
  bool close_regard(const node_ptr& node);

  // Kind 1 a move, 2 an action; answers the previous key and whether the key already moved.
  std::pair<std::int32_t, bool> note_step(std::int32_t kind, std::int32_t key, std::int32_t target);
  node_ptr settle_step(node_ptr node, std::int32_t key, bool settled, bool use_user_stopper);

  // Appends {"order", kind, first serial, every serial} to a recording view's play log.
  void record(const std::string& kind, const std::vector<std::int32_t>& serials);
  bool recording() const;

  Interface::interface_t* iface;
  // Every batch makes a runner: its bookkeeping takes its entries from the chains' pool.
  std::pmr::map<std::int32_t, node_ptr> last_nodes{anchor_pool()};
  std::shared_ptr<driver::stopper_t> step_stopper;
  std::shared_ptr<driver::stopper_t> user_stopper;
  std::uint8_t hold_used = 0;
  std::int32_t last_key = 0;
  std::int32_t last_kind = 0;
  std::int32_t last_unit = 0;
  std::weak_ptr<driver::node_t> last_action;
  std::int32_t force_join = 0;
  std::pmr::set<std::int32_t> movers{anchor_pool()};
  std::int32_t phase = 0;
  grid_rect_t regard_rect{0, 0, 0, 0};
  std::int32_t regard_unit = 0;
  std::uint8_t regard_pending = 0;
  std::shared_ptr<int> hold;
};

}  // namespace velkor::battle::act
