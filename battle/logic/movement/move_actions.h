#pragma once
// Skills that move their user along its facing: a planned walk that may change places with
// companions (kind 51) and an immediate dash that stops before the primary target, drags the
// hugged partner along and, for the player, pushes companions back off its cell (kind 20).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/movement/walk_plan.h"

namespace velkor::battle::logic {

// A special unit (flag byte 70 bit 1, or an enemy hidden by condition 0x24000019).
bool is_special_unit(const unit::unit_t& unit);
// The direction from one area's centre toward another's; -1 when the centres coincide.
std::int32_t direction_between_centres(const grid_rect_t& from, const grid_rect_t& to);
// Hugged by another unit: a hug record holds it and it cannot move by itself.
bool is_held(const unit::unit_t& unit);
// The unit's position: the top-left cell of its area.
grid_point_t position_of(const unit::unit_t& unit);
// Whether a live companion covers the point; the living one (1.0 HP or more) that covers it.
bool point_covered_by_unit(system_t& world, grid_point_t point);
std::shared_ptr<unit::unit_t> living_unit_at(system_t& world, grid_point_t point);

// Puts every remembered unit back on the area it had when first remembered, whatever happens.
class position_keeper_t {
 public:
  position_keeper_t() = default;
  position_keeper_t(const position_keeper_t&) = delete;
  position_keeper_t& operator=(const position_keeper_t&) = delete;
  ~position_keeper_t() { restore(); }
  // Remembers the unit's area unless it is remembered already.
  void remember(const std::shared_ptr<unit::unit_t>& unit);
  void restore();
  // The moves stand: nothing is put back.
  void forget() { entries_.clear(); }
  using entries_t = std::vector<std::pair<std::shared_ptr<unit::unit_t>, grid_rect_t>>;
  const entries_t& entries() const { return entries_; }

 private:
  entries_t entries_;
};

// A held user's refusal line (message 223 naming the user and the skill) as a timing-3 line;
// true when the user is held.
bool refuse_held_user(action_t& action);

// The battle controller's list of areas a dash passed, whose floor objects it handles later;
// the controller installs it, and until then the areas go nowhere.
using passed_area_sink_t = std::function<void(system_t&, const grid_rect_t&, bool)>;
passed_area_sink_t& passed_area_sink();

class walk_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  // A walk that gets anywhere leaves a new plan in the user's entry, replacing the old one.
  bool before_compute(const targets_t& targets) override;
};

class dash_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

}  // namespace velkor::battle::logic
