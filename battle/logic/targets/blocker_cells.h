#pragma once
// Cell sets that range queries treat as blocked while someone holds them: each registration is
// a shared {value, cells} the caller keeps; the registry only watches it.
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "battle/stratum/grid.h"

namespace velkor::battle::logic {

struct blocker_cells_t {
  std::int32_t value = 0;
  std::set<std::int32_t> cells;  // grid numbers
};

class blocker_cell_registry {
 public:
  static blocker_cell_registry& instance();

  // Drops expired entries from the back, then watches the new set. With value 1 the returned
  // handle holds the set's only strong reference.
  std::shared_ptr<blocker_cells_t> add(std::int32_t value, std::set<std::int32_t> cells);
  // The live sets, oldest first.
  std::vector<std::shared_ptr<blocker_cells_t>> live() const;

 private:
  std::vector<std::weak_ptr<blocker_cells_t>> entries_;
};

// The order builders' meddling cells: the cells registered with value 1.
std::shared_ptr<blocker_cells_t> make_meddling_cells(const std::deque<stratum::grid_no>& cells);

}  // namespace velkor::battle::logic
