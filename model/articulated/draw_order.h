#pragma once
// Sorting a figure's draw list by a key per entry, keeping the list order of equal keys. Written
// out here (insertion for short lists, a merge sort for long ones) so the order is the same
// with every standard library, even for keys that do not order (NaN).
#include <cstddef>
#include <vector>

namespace articulated {

struct DrawEntry {
  float key = 0.0f;
  int state = 0;  // part state index
};

inline constexpr size_t kInsertionSortLimit = 32;

void SortDrawEntries(std::vector<DrawEntry>& entries);

}  // namespace articulated
