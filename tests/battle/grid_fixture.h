#pragma once
// Keeps the process-wide grid size of the current floor as a test found it.
#include <gtest/gtest.h>

#include "battle/stratum/grid.h"

namespace battle_test {

class GridSizeGuard {
 public:
  GridSizeGuard() : saved_(velkor::battle::current_grid_size()) {}
  ~GridSizeGuard() { velkor::battle::set_grid_size(saved_.width, saved_.height); }
  GridSizeGuard(const GridSizeGuard&) = delete;
  GridSizeGuard& operator=(const GridSizeGuard&) = delete;

 private:
  velkor::battle::grid_size_t saved_;
};

}  // namespace battle_test
