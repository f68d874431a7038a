#pragma once
// The warp (kind 7): units moved elsewhere on the floor, the player's party together.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/movement/unit_moves.h"

namespace velkor::battle::logic {

// Keeps the candidates `keep` accepts at the front by swapping a rejected one found from the
// front with a kept one found from the back; the order of the kept ones may change.
template <class T, class Keep>
void keep_partition(std::vector<T>& values, Keep keep) {
  std::size_t first = 0;
  std::size_t last = values.size();
  while (true) {
    while (first != last && keep(values[first])) ++first;
    if (first == last) break;
    --last;
    while (first != last && !keep(values[last])) --last;
    if (first == last) break;
    std::swap(values[first], values[last]);
    ++first;
  }
  values.resize(first);
}

// Candidates farther than 6 cells from the area, else farther than 3, else all.
void filter_by_distance(std::vector<grid_point_t>& candidates, const grid_rect_t& area);
// The candidate at (w >> 1) mod n of one draw of the warp stream; one candidate without a draw.
grid_point_t choose_warp_cell(const std::vector<grid_point_t>& candidates);

class warp_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  void warp_move(act::subject_t& subject, target_entry_t& target, grid_point_t destination);

  // The use's targets, which the party joins; the entries made for it live here.
  targets_t* use_targets = nullptr;
  std::vector<std::unique_ptr<target_entry_t>> party_entries;

 private:
  std::vector<grid_point_t> standable(unit::unit_t& unit, std::vector<grid_point_t> candidates);
};

}  // namespace velkor::battle::logic
