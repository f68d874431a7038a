/*
 * Keeps one process-wide list of weak references to blocked cell sets. Whoever calls add owns the
 * set, and it stops counting once its last holder lets go.
 */
#include "battle/logic/targets/blocker_cells.h"

#include <utility>

namespace velkor::battle::logic {

blocker_cell_registry& blocker_cell_registry::instance() {
  static blocker_cell_registry registry;
  return registry;
}

std::shared_ptr<blocker_cells_t> blocker_cell_registry::add(std::int32_t value,
                                                            std::set<std::int32_t> cells) {
  while (!entries_.empty() && entries_.back().expired()) entries_.pop_back();
  auto entry = std::make_shared<blocker_cells_t>();
  entry->value = value;
  entry->cells = std::move(cells);
  entries_.push_back(entry);
  return entry;
}

std::vector<std::shared_ptr<blocker_cells_t>> blocker_cell_registry::live() const {
  std::vector<std::shared_ptr<blocker_cells_t>> sets;
  for (const auto& entry : entries_) {
    // Locking yields a strong handle, so a returned set outlives its holder for as long as the
    // caller keeps the list. Expired entries in the middle are skipped here because add trims only
    // the back.
    if (auto locked = entry.lock()) sets.push_back(std::move(locked));
  }
  return sets;
}

std::shared_ptr<blocker_cells_t> make_meddling_cells(const std::deque<stratum::grid_no>& cells) {
  return blocker_cell_registry::instance().add(1, std::set<std::int32_t>(cells.begin(), cells.end()));
}

}  // namespace velkor::battle::logic
