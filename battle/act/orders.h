#pragma once
// The orders and suborders the rules build, as data: what each shows is the presentation's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// A log line shown at a timing moment of a running order; the flag is shared with the line's
// later replacements and set once one replaces it. The line keeps the event serial of the action
// it was made in, however late it plays.
class log_line_so : public suborder_t {
 public:
  using text_t = std::shared_ptr<const std::string>;
  log_line_so(text_t text, std::shared_ptr<bool> flag, std::weak_ptr<void> owner)
      : sequence(event_serial()), text(std::move(text)), flag(std::move(flag)), owner(std::move(owner)) {}
  std::vector<std::int32_t> serials() const override { return {}; }

  std::int64_t sequence;
  text_t text;
  std::shared_ptr<bool> flag;
  std::weak_ptr<void> owner;
  std::int32_t first_word = 0;
  std::int32_t second_word = 0;
};

template <int Timing>
class show_log_t : public log_line_so {
 public:
  explicit show_log_t(text_t text, std::shared_ptr<bool> flag = {})
      : log_line_so(std::move(text), std::move(flag), {}) {}
  // A line dropped when its owner has gone: the sharing form keeps the caller's text handle,
  // the moving form empties it; both empty the caller's owner.
  show_log_t(const text_t& text, std::weak_ptr<void>&& owner) : log_line_so(text, {}, std::move(owner)) {}
  show_log_t(text_t&& text, std::weak_ptr<void>&& owner) : log_line_so(std::move(text), {}, std::move(owner)) {}
  std::string kind() const override { return "show_log_" + std::to_string(Timing); }
};

// Sends the log-line suborders among the given ones to the view's battle log, in their order; a
// line whose flag a later replacement has set is dropped when reached.
void play_log_lines(runner_t& runner, const suborders_t& suborders);

// The battle-log order: lines, and the suborders that run while it is shown.
class log_t : public order_t, public toppable_t {
 public:
  log_t(std::int64_t command_serial, std::string text, std::weak_ptr<void> owner = {})
      : command_serial(command_serial), owner(std::move(owner)) {
    if (!text.empty()) lines.push_back(std::move(text));
  }
  std::string kind() const override { return "log"; }
  std::vector<std::int32_t> serials() const override { return {}; }
  // Recorded like any order; its lines go to the view's battle log behind what runs.
  void play(runner_t& runner) override;

  void append(std::shared_ptr<suborder_t> suborder) { suborders.push_back(std::move(suborder)); }
  void append_line(std::string line) {
    if (!closed) lines.push_back(std::move(line));
  }
  void close_lines() { closed = true; }

  std::int64_t command_serial;
  std::weak_ptr<void> owner;
  std::vector<std::string> lines;
  suborders_t suborders;
  bool closed = false;
  double time = 0.0;
};

// What a unit's condition display shows, played as an order or as a suborder.
struct actor_condition_fields_t {
  actor_condition_fields_t(std::int32_t serial, std::vector<std::int32_t> marks, bool first = true,
                           bool second = true)
      : serial(serial), marks(std::move(marks)), first(first), second(second) {}

  std::int32_t serial;
  std::vector<std::int32_t> marks;
  bool first;
  bool second;
  // The passive-95 display list shown beside the condition marks.
  std::vector<std::int32_t> second_marks;
};

// A unit's condition display.
class actor_condition_t : public order_t, public toppable_t, public actor_condition_fields_t {
 public:
  using actor_condition_fields_t::actor_condition_fields_t;
  std::string kind() const override { return "actor_condition"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class actor_condition_so : public suborder_t, public actor_condition_fields_t {
 public:
  using actor_condition_fields_t::actor_condition_fields_t;
  std::string kind() const override { return "actor_condition_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class dead_to_hide_t : public order_t {
 public:
  std::string kind() const override { return "dead_to_hide"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  std::int32_t target = 0;
  std::uint32_t flags = 256;
  std::int32_t serial = 0;
  std::int32_t race = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::uint8_t player_side = 0;
  std::uint8_t second_mutation = 0;
  std::uint8_t zero = 0;
  std::int32_t value = 0;
};

class show_levelup_t : public suborder_t {
 public:
  std::string kind() const override { return "show_levelup"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t side_flags = 0;
  std::int32_t serial = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t level = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  bool danger = false;
  std::int32_t value = -1;
  bool flag = true;
};

class change_lv_t : public order_t, public toppable_t {
 public:
  change_lv_t(std::int32_t serial, std::int32_t level) : serial(serial), level(level) {}
  std::string kind() const override { return "change_lv"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial;
  std::int32_t level;
  double hp = 0.0;
  double max_hp = 0.0;
  std::int32_t result_kind = 0;  // the first value of the level result
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t danger = 0;
  std::uint8_t player_side = 0;
  std::uint8_t companion_side = 0;
  std::uint8_t flag = 0;
  std::int32_t zero = 0;
};

class del_unit_actor_t : public order_t, public toppable_t {
 public:
  explicit del_unit_actor_t(std::int32_t serial) : serial(serial) {}
  std::string kind() const override { return "del_unit_actor"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial;
  std::int64_t zero = 0;
};

class begin_hug_so : public suborder_t {
 public:
  begin_hug_so(std::int32_t holder, std::int32_t partner) : holder(holder), partner(partner) {}
  std::string kind() const override { return "begin_hug"; }
  std::vector<std::int32_t> serials() const override { return {holder, partner}; }

  std::int32_t holder;
  std::int32_t partner;
};

}  // namespace velkor::battle::act
