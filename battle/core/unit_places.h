#pragma once
// The battle's units with their areas, taken once for a run of queries during which no unit
// moves, appears or goes. An NPC tries every direction of every skill it knows and asks each time
// which units stand on a few cells near it: a flat list of areas, and beside it the list of those
// near the asking unit, answer that far faster than a walk over the units map. Outside a run the
// queries walk the map.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "battle_records/grid_point.h"
#include "battle/core/unit_map.h"

namespace velkor::battle {

class system_t;
namespace unit {
class unit_t;
}

struct unit_place_t {
  // Left unset: a run writes its places into room made for all the units at once.
  unit_place_t() noexcept {}
  unit_place_t(const grid_rect_t& area, const std::shared_ptr<unit::unit_t>* unit) noexcept
      : area(area), unit(unit) {}

  grid_rect_t area;
  // The map's own entry, which stays while no unit goes.
  const std::shared_ptr<unit::unit_t>* unit;
};

class unit_places_t {
 public:
  using unit_map_t = battle::unit_map_t;

  // Runs nest; the lists are taken when the outermost begins, the near list for the units whose
  // area overlaps `around`. `entries` are the map's (battle/core/unit_map.h), which stand for it
  // for the whole run.
  void begin(const unit_map_t& units, std::span<const unit_entry_t* const> entries,
             const grid_rect_t& around);
  void end();
  bool taken() const { return depth_ > 0; }
  // Counts the outermost runs: what was learnt in a run holds while this number stays.
  std::uint64_t run_number() const { return run_number_; }
  // The places, in the map's order, among which lie all whose area overlaps the rectangle from
  // `low` to `high` (both included): the near list when the rectangle lies within its bounds,
  // else every unit's (taken on the first such query).
  std::span<const unit_place_t> places_around(grid_point_t low, grid_point_t high);
  // The places of that same list whose unit `keep` admits, filtered once per run for each `key`
  // below kKeptKeys and each `asker`: within a run no unit's hp, side or state changes either,
  // so a test of the unit alone answers the same at every query, and the queries of an NPC's
  // aims skip the units its skill could never take.
  static constexpr std::size_t kKeptKeys = 16;
  template <class Keep>
  std::span<const unit_place_t> kept_places_around(grid_point_t low, grid_point_t high, const void* asker,
                                                   std::size_t key, const Keep& keep) {
    const bool near = within(low, high);
    kept_t& kept = kept_list(asker, key, near);
    if (!kept.taken) {
      for (const unit_place_t& place : places_around(low, high))
        if (keep(**place.unit)) kept.places.push_back(place);
      kept.taken = true;
    }
    return kept.places;
  }
  // Whether the lists still stand for `units`: every unit there, at the area it was taken at.
  bool matches(const unit_map_t& units) const;

 private:
  struct kept_t {
    std::vector<unit_place_t> places;
    bool taken = false;
  };
  bool within(grid_point_t low, grid_point_t high) const;
  void forget_kept(const void* asker);
  kept_t& kept_list(const void* asker, std::size_t key, bool near);

  const unit_map_t* units_ = nullptr;
  std::span<const unit_entry_t* const> entries_;
  std::vector<unit_place_t> near_;
  std::vector<unit_place_t> all_;
  bool all_taken_ = false;
  grid_rect_t around_{0, 0, 0, 0};
  std::int32_t depth_ = 0;
  std::uint64_t run_number_ = 0;
  // Two lists (near, all) per key, for the asker they were filtered for.
  std::vector<kept_t> kept_;
  kept_t unkept_;
  const void* kept_asker_ = nullptr;
};

// A run of queries over `system`'s units by `user`, on cells within `reach` of its area: nothing
// may move, add or remove a unit while it lasts. What the AI's resolutions kept for the run goes
// when the outermost run ends.
class unit_places_run_t {
 public:
  unit_places_run_t(system_t* system, const unit::unit_t& user, std::int32_t reach);
  ~unit_places_run_t();
  unit_places_run_t(const unit_places_run_t&) = delete;
  unit_places_run_t& operator=(const unit_places_run_t&) = delete;

 private:
  system_t* system_ = nullptr;
  unit_places_t* places_ = nullptr;
};

}  // namespace velkor::battle
