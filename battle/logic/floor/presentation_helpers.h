#pragma once
// Rule results turned into presentation: conditions gained, experience lines, hug releases,
// the death of a unit, and the move record of a warped unit.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/stratum/both_edge.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"

namespace velkor::battle::unit {
class valet_unit_t;
}

namespace velkor::battle::logic {

void report_conditions_to_suborders(act::log_t& log, const unit::unit_t* source, const unit::unit_t& unit,
                                    const std::vector<std::int32_t>& gained, const std::vector<std::int32_t>& old_ids,
                                    const std::vector<std::int32_t>& new_ids);
void report_conditions_to_orders(act::orders_t& orders, const unit::unit_t* source, const unit::unit_t& unit,
                                 const std::vector<std::int32_t>& gained, const std::vector<std::int32_t>& old_ids,
                                 const std::vector<std::int32_t>& new_ids);
void report_experience(act::log_t& log, const unit::unit_t& receiver, const unit::unit_t& defeated,
                       std::int32_t amount);

// Ends the unit's hug on both sides with their condition-change presentation.
void release_hug(act::orders_t& orders, unit::unit_t& unit);
// The twin that leaves the changes as act-record subjects.
void release_hug(act::subjects_t& subjects, unit::unit_t& unit);

// A fallen companion with passive 134 leaves its cell, facing, level and race in the dungeon
// state, replacing what an earlier one left.
void keep_companion_memory(const unit::valet_unit_t& companion);
// The last step of the defeat front end that writes orders.
void hide_dead_unit(act::orders_t& orders, unit::unit_t& unit, std::int32_t value);

class warp_locate_t {
 public:
  virtual ~warp_locate_t() = default;
  virtual void place(grid_point_t point, std::int32_t facing) = 0;
};

// A move in progress, shared by the presentation of a use; its end puts the unit on the end
// edge (beside the partner it hugs, or on its hug record's cell), once.
class warping_t : public warp_locate_t, public stratum::both_edge_t<grid_point_t> {
 public:
  explicit warping_t(std::weak_ptr<unit::unit_t> unit) : unit_(std::move(unit)) {}
  ~warping_t() override;
  void place(grid_point_t point, std::int32_t facing) override;
  void finish();
  std::shared_ptr<unit::unit_t> mover() const { return unit_.lock(); }

  std::shared_ptr<unit::unit_t> followed;

 private:
  std::weak_ptr<unit::unit_t> unit_;
};

}  // namespace velkor::battle::logic
