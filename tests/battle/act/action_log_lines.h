#pragma once
// The battle log lines that actions among orders carry, in order: what a use says.
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/motion/screen_parts.h"

namespace battle_test {

inline std::vector<std::string> ActionLogLines(const velkor::battle::act::orders_t& orders) {
  namespace act = velkor::battle::act;
  std::vector<std::string> lines;
  for (const auto& order : orders)
    if (const auto* action = dynamic_cast<const act::action_t*>(order.get()))
      for (const auto& suborder : action->log_suborders)
        if (const auto* line = dynamic_cast<const act::show_log_t<0>*>(suborder.get()); line && line->text)
          lines.push_back(*line->text);
  return lines;
}

}  // namespace battle_test
