#pragma once
// Presentation orders: what the rules leave to be shown, played in vector order by a runner made
// on the battle view. Playing an order only builds and links the view's command nodes; the nodes
// run in the following frames.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "battle/core/event_serial.h"
#include "vlib/noncopyable.h"

namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

class runner_t;
struct anchor_pair_t;
struct timing_t;

class order_t {
 public:
  virtual ~order_t() = default;
  // Orders whose presentation is not built yet only note their kind and units in a recording
  // view's play log.
  virtual void play(runner_t& runner);
  // The order's kind and the units it names, in its own order.
  virtual std::string kind() const = 0;
  virtual std::vector<std::int32_t> serials() const = 0;
};

class base_t : public order_t, public velkor::noncopyable {};

// Orders that sequence themselves through the runner's step bookkeeping instead of the common
// play step.
class busiable_t : public base_t {};

// The unit an order shows something on.
struct has_target_t {
  std::int32_t target = 0;
};

class suborder_t {
 public:
  virtual ~suborder_t() = default;
  // Hangs the suborder's commands on the action's chains; suborders whose presentation is not
  // built yet make nothing.
  virtual void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing);
  virtual std::string kind() const = 0;
  virtual std::vector<std::int32_t> serials() const = 0;
};

using orders_t = std::vector<std::shared_ptr<order_t>>;

// Every turn makes a list of orders and drops it once played: a played list gives its room to
// the next turn's, emptied, so that the turn does not ask the heap for it again.
orders_t take_spare_orders();
void give_back_orders(orders_t&& played);
using suborders_t = std::pmr::vector<std::shared_ptr<suborder_t>>;

// Plays every non-null order in vector order on one runner, then closes the runner.
void play_orders(Interface::interface_t* iface, const orders_t& orders);

}  // namespace velkor::battle::act
