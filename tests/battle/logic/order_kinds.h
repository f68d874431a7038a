#pragma once
// The kinds of the orders of a vector and of the suborders of an action, in their order.
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"

namespace rules_test {

inline std::vector<std::string> Kinds(const velkor::battle::act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

inline std::vector<std::string> Kinds(const velkor::battle::act::action_t& action) {
  std::vector<std::string> kinds;
  for (const auto& suborder : action.log_suborders) kinds.push_back(suborder->kind());
  return kinds;
}

}  // namespace rules_test
