/*
 * Keeps the fixed table of bindable commands and filters it by device kind, so the order of the
 * rows is the order of the result.
 */
#include "camp/callbacks/bindable_actions.h"

namespace velkor::camp {

const std::array<bindable_action_t, 32>& bindable_action_table() {
  static const std::array<bindable_action_t, 32> table{{
      {2, -1},   {3, -1},   {4, -1},   {51, 2},   {50, 2},   {53, 2},   {52, 2},   {54, 2},
      {57, 2},   {56, 2},   {55, 2},   {1, -1},   {5, -1},   {6, -1},   {7, -1},   {8, -1},
      {9, -1},   {10, -1},  {11, -1},  {12, -1},  {13, -1},  {14, -1},  {100, 2},  {101, 2},
      {102, 2},  {103, 2},  {104, 2},  {105, 2},  {106, 2},  {107, 2},  {108, 2},  {109, 2},
  }};
  return table;
}

std::vector<int32_t> bindable_actions(int device_kind) {
  std::vector<int32_t> listed;
  for (const bindable_action_t& entry : bindable_action_table()) {
    // Kind 2 gets the 14 rows marked -1, while kind 0 gets all 32. Passing -1 as the kind would
    // drop those 14 rows.
    if (entry.excluded_device != device_kind) listed.push_back(entry.action);
  }
  return listed;
}

}  // namespace velkor::camp
