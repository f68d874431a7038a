#pragma once
// The commands the key-binding menus offer, in the order they list them. Device kind 2 lists
// only the commands that every device may bind.
#include <array>
#include <cstdint>
#include <vector>

namespace velkor::camp {

struct bindable_action_t {
  int32_t action;           // the binding record's entry id; its name is text 4/action
  int32_t excluded_device;  // the device kind that does not list it; -1 for none
};

const std::array<bindable_action_t, 32>& bindable_action_table();

// The actions listed for a device kind, in table order.
std::vector<int32_t> bindable_actions(int device_kind);

}  // namespace velkor::camp
