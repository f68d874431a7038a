/*
 * Takes flat lists of the units' areas for a run of queries and answers each query from the units
 * near the asker, or from all units when the queried rectangle leaves those bounds. The run object
 * opens the run when constructed and closes it when destroyed; of nested runs only the outermost
 * takes lists, and inner ones read them. The full list is filled on first need, and filtered lists
 * are kept per key for one asker at a time. Places point at the map's own entries, so no unit may
 * join, leave or move during a run.
 */
#include "battle/core/unit_places.h"

#include <algorithm>
#include <limits>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/targets/resolution_memo.h"
#include "battle/unit/object.h"

namespace velkor::battle {

namespace {

std::int32_t saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void unit_places_t::begin(const unit_map_t& units, std::span<const unit_entry_t* const> entries,
                          const grid_rect_t& around) {
  // A nested run keeps the outer bounds even if its own `around` is wider; queries beyond them
  // fall to the full list.
  if (depth_++ > 0) return;
  ++run_number_;
  units_ = &units;
  entries_ = entries;
  near_.clear();
  all_.clear();
  all_taken_ = false;
  around_ = around;
  forget_kept(nullptr);
  // Room for every unit, then the near ones written in place: no capacity test at each.
  near_.resize(entries.size());
  std::size_t count = 0;
  for (const unit_entry_t* entry : entries) {
    const unit::unit_t* unit = entry->second.get();
    if (unit != nullptr && overlaps(unit->area, around)) near_[count++] = {unit->area, &entry->second};
  }
  near_.resize(count);
}

// A rectangle within the bounds: an area overlapping it overlaps the bounds.
bool unit_places_t::within(grid_point_t low, grid_point_t high) const {
  // `high` is included but x1 and z1 are not: with bounds from x = 2 to 9, a query reaching 8 is
  // within, one reaching 9 is not.
  return around_.x0 <= low.x && high.x < around_.x1 && around_.z0 <= low.z && high.z < around_.z1;
}

std::span<const unit_place_t> unit_places_t::places_around(grid_point_t low, grid_point_t high) {
  if (within(low, high)) return near_;
  if (!all_taken_ && units_ != nullptr) {
    for (const unit_entry_t* entry : entries_)
      if (entry->second) all_.push_back({entry->second->area, &entry->second});
    all_taken_ = true;
  }
  return all_;
}

void unit_places_t::forget_kept(const void* asker) {
  for (kept_t& kept : kept_) {
    kept.places.clear();
    kept.taken = false;
  }
  unkept_.taken = false;
  kept_asker_ = asker;
}

unit_places_t::kept_t& unit_places_t::kept_list(const void* asker, std::size_t key, bool near) {
  if (asker != kept_asker_) forget_kept(asker);
  if (key >= kKeptKeys) {
    // Filtered again at every query.
    unkept_.places.clear();
    unkept_.taken = false;
    return unkept_;
  }
  if (kept_.empty()) kept_.resize(2 * kKeptKeys);
  // Key 3 has its near list at 6 and its full list at 7.
  return kept_[2 * key + (near ? 0 : 1)];
}

void unit_places_t::end() {
  if (depth_ > 0) --depth_;
}

// Both lists follow the map's order, so one pass with a cursor in each suffices; a cursor left
// short of its end means a listed unit is gone.
bool unit_places_t::matches(const unit_map_t& units) const {
  auto near = near_.begin();
  auto all = all_.begin();
  const auto same = [](const unit_place_t& place, const std::shared_ptr<unit::unit_t>& unit) {
    return place.unit == &unit && place.area == unit->area;
  };
  for (const auto& entry : units) {
    if (!entry.second) continue;
    if (overlaps(entry.second->area, around_)) {
      if (near == near_.end() || !same(*near, entry.second)) return false;
      ++near;
    }
    if (all_taken_) {
      if (all == all_.end() || !same(*all, entry.second)) return false;
      ++all;
    }
  }
  return near == near_.end() && (!all_taken_ || all == all_.end());
}

unit_places_run_t::unit_places_run_t(system_t* system, const unit::unit_t& user, std::int32_t reach) {
  if (system == nullptr) return;
  system_ = system;
  places_ = &turn_memory_of(system).unit_places;
  const grid_rect_t& area = user.area;
  // Edges are widened to 64 bits before the reach is applied: an edge of 2147483646 with reach 5
  // stops at 2147483647 instead of overflowing.
  places_->begin(system->units, system->unit_walk(),
                 {saturated(static_cast<std::int64_t>(area.x0) - reach),
                  saturated(static_cast<std::int64_t>(area.z0) - reach),
                  saturated(static_cast<std::int64_t>(area.x1) + reach),
                  saturated(static_cast<std::int64_t>(area.z1) + reach)});
}

unit_places_run_t::~unit_places_run_t() {
  if (places_ == nullptr) return;
  places_->end();
  if (places_->taken() || system_->turn_memory == nullptr) return;
  if (logic::resolution_memo_t* memo = system_->turn_memory->resolutions.get()) memo->release_units();
}

}  // namespace velkor::battle
