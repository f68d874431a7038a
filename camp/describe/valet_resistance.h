#pragma once
// The companion sheet's resistance grades: the strongest resistance and the worst weakness of
// each condition and element, and the grade, colour and text of such a pair.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "vlib/records/fld_table_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::camp {

struct resistance_grade_t {
  int32_t grade = 0;  // -2 to 3
  uint32_t colour = 0;
  string_t text;
};

struct resistance_extremes_t {
  // (best, worst), both starting at 0.
  std::map<int32_t, std::pair<float, float>> conditions;
  std::map<int32_t, std::pair<float, float>> elements;
};

resistance_grade_t rate_resistance(float best, float worst);
// Kind 3 passives by their condition, kind 5 by their element.
resistance_extremes_t collect_resistance_extremes(const std::vector<const info::passiveinf_t*>& passives);

}  // namespace velkor::camp
