#pragma once
// Copyable snapshots of a unit for the presentation: its identity and flags, the areas it moves
// between and its voice cues; and the pile-up of a unit pushed into another.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/snapshots/hp_ex.h"
#include "battle_records/grid_point.h"

namespace velkor::info {
struct unitinf_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

namespace detail {

// The identity part, also copied alone where only identity is needed.
struct pre_unit_t {
  pre_unit_t() = default;
  explicit pre_unit_t(const unit::unit_t& unit);
  virtual ~pre_unit_t() = default;

  std::int32_t unit = 0;
  std::int32_t kind = 0;
  const info::unitinf_t* info = nullptr;
  std::int32_t traits = 0;
  std::uint8_t held = 0;  // the unit carries condition 0x24000005
  std::uint8_t ai_inactive = 0;
  std::uint8_t ai_inactive_copy = 0;
  std::uint8_t inactive_flag = 0;
  std::uint8_t inactive = 0;
  // The direction the unit faced (0..7); a pile-up that did not move shows one step behind it.
  std::int32_t facing = -1;
};

}  // namespace detail

struct pre_unit_t : detail::pre_unit_t {
  pre_unit_t() = default;
  // Both areas are the unit's current one.
  explicit pre_unit_t(const unit::unit_t& unit);
  pre_unit_t(const pre_unit_t& other);
  pre_unit_t& operator=(const pre_unit_t&) = delete;
  virtual bool is_acting() const { return false; }

  grid_rect_t from_area{0, 0, 0, 0};
  grid_rect_t to_area{0, 0, 0, 0};
  // Filled by the presentation's builder; a copy starts without it.
  std::unique_ptr<detail::pre_unit_t> owned;
  std::vector<std::int32_t> cues;
  std::set<std::int32_t> voice_set;
  std::vector<std::int32_t> cue_choices;
  bool flag = false;
};

// A unit as an action shows it: the snapshot and the HP change to present.
struct unit_t : pre_unit_t {
  unit_t() = default;
  explicit unit_t(const unit::unit_t& unit) : pre_unit_t(unit) {}

  // A change recorded with a known HP before, or a positive value, has something to present.
  bool has_hp_change() const { return hp != nullptr || hp_value > 0.0; }
  // Records a change into `hp`; copies of the snapshot share it.
  void record_hp(double before, double after, double max, double change, std::int32_t tag) {
    record_hp_change(hp, before, after, max, change, tag);
  }

  // Builder-owned fields.
  std::int32_t first_value = 0;
  std::int32_t second_value = 0;
  double builder_time = std::numeric_limits<double>::quiet_NaN();
  std::int32_t third_value = 0;
  std::shared_ptr<hp_ex> hp;
  double hp_value = 0.0;
  // Units moved together with this one: first and second cell.
  std::map<std::int32_t, std::pair<grid_point_t, grid_point_t>> relocations;
  std::uint8_t builder_flag = 0;
};

// How a knock-on reaches the unit it pushes: filled when the knock-back is planned.
struct crash_timing_t {
  double flight_time = 0.0;
  double factor = 1.0;
  double reach_time = 0.0;
  double delay = 0.0;
};

// A unit pushed along the line of a knockback, with what pushed it.
struct pileup_t : pre_unit_t {
  explicit pileup_t(const pre_unit_t& snapshot) : pre_unit_t(snapshot) {}
  bool is_acting() const override { return !parts.empty(); }

  std::vector<std::shared_ptr<const pre_unit_t>> parts;
  std::int32_t value = 0;
  std::map<std::int32_t, std::pair<grid_point_t, grid_point_t>> relocations;
  double scale = 1.0;
  // The pusher does not share its flight with this unit: it bounces off instead of sliding on.
  std::uint8_t no_share = 0;
  // How the pushed unit reacts: the direction the knock came from (-1 none), whether it went
  // down (1), and whether it has already reacted once.
  std::int32_t hit_dir = -1;
  std::int32_t gone = 0;
  std::uint8_t reacted = 0;
  // The HP change the push caused, shown where the pile-up is presented; null when none.
  std::shared_ptr<hp_ex> hp;
};

}  // namespace velkor::battle::act
