#pragma once
// The battle-log order: a line (and the lines the rules append to it) written when the node it
// starts from finishes, after its delay when that is above 0. It carries the log key current when
// it was made, however late it plays.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"

namespace velkor::battle::act {

class log_t : public toppable_t {
 public:
  // Addressed to units (or to none): neither chained nor waiting.
  log_t(std::vector<std::int32_t> units, std::string text, std::weak_ptr<void> pin = {});
  log_t(double delay, std::vector<std::int32_t> units, std::string text);
  // Addressed to the acting unit: waits behind its pending commands.
  log_t(double delay, std::int32_t acting_unit, std::string text);
  // A line of no unit, written as soon as the batch plays it; the key argument is the log key
  // the order carries.
  log_t(std::int64_t key, std::string text, std::weak_ptr<void> pin = {});

  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "log"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  void append(std::shared_ptr<suborder_t> suborder) { suborders.push_back(std::move(suborder)); }
  void append_line(std::string line) {
    if (!closed) lines.push_back(std::move(line));
  }
  void close_lines() { closed = true; }

  std::uint64_t log_key;
  // The first line is the order's text; the rules may append more while composing.
  std::vector<std::string> lines;
  std::weak_ptr<void> pin;
  double delay = 0.0;
  // Written with the lines: the log-line suborders among them.
  suborders_t suborders;
  bool closed = false;
};

std::unique_ptr<log_t> make_log(std::vector<std::int32_t> units, std::string text, std::weak_ptr<void> pin = {});

// Sends the log-line suborders among the given ones to the view's battle log, in their order,
// behind `where`; a line whose flag a later replacement has set is dropped when reached.
void play_log_lines(Interface::interface_t& iface, driver::has_push_t& where, const suborders_t& suborders);
void play_log_lines(runner_t& runner, const suborders_t& suborders);

}  // namespace velkor::battle::act
