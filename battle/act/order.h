#pragma once
// Presentation orders: what the rules leave to be shown, played in vector order by a runner
// made on the battle view. Until the presentation orders are built, playing an order writes
// its kind and the serials it names into the recording view's play log, and the actors of the
// units it names stand on their units' cells at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

class runner_t {
 public:
  explicit runner_t(Interface::interface_t* iface) : iface(iface) {}
  runner_t(const runner_t&) = delete;
  runner_t& operator=(const runner_t&) = delete;

  // Appends {"order", kind, first serial, every serial} to a recording view's play log.
  void record(const std::string& kind, const std::vector<std::int32_t>& serials);
  // Stands the actor of every named unit of the battle on the unit's current cell.
  void place_units(const std::vector<std::int32_t>& serials);

  Interface::interface_t* iface;
};

class order_t {
 public:
  virtual ~order_t() = default;
  virtual void play(runner_t& runner);
  // The order's kind and the units it names, in its own order.
  virtual std::string kind() const = 0;
  virtual std::vector<std::int32_t> serials() const = 0;
};

class suborder_t {
 public:
  virtual ~suborder_t() = default;
  virtual std::string kind() const = 0;
  virtual std::vector<std::int32_t> serials() const = 0;
};

using orders_t = std::vector<std::shared_ptr<order_t>>;
using suborders_t = std::vector<std::shared_ptr<suborder_t>>;

// Plays every non-null order in vector order on one runner.
void play_orders(Interface::interface_t* iface, const orders_t& orders);

}  // namespace velkor::battle::act

namespace velkor::battle::act {

// The process-wide event serial that log orders carry; the turn machine raises it.
std::int64_t& event_serial();

}  // namespace velkor::battle::act
