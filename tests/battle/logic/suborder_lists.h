#pragma once
// The suborders of one class an action carries, and the lines of its show-log suborders, in
// their order; record words written by offset.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "vlib/records/fld_table_records.h"

namespace rules_test {

template <class Suborder>
std::vector<const Suborder*> SubordersOf(const velkor::battle::act::action_t& action) {
  std::vector<const Suborder*> found;
  for (const auto& suborder : action.log_suborders)
    if (auto* one = dynamic_cast<const Suborder*>(suborder.get())) found.push_back(one);
  return found;
}

template <int Timing = 4>
std::vector<std::string> LogLines(const velkor::battle::act::action_t& action) {
  std::vector<std::string> lines;
  // Every timing's class derives from show_log_t<0>: the point tells them apart.
  for (const auto* line : SubordersOf<velkor::battle::act::show_log_t<Timing>>(action))
    if (line->timing == Timing) lines.push_back(*line->text);
  return lines;
}

template <class Value>
void SetAt(velkor::info::skillinf_t& record, std::size_t offset, Value value) {
  static_assert(sizeof(Value) == 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

}  // namespace rules_test
