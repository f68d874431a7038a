#pragma once
// What a skill does, as modifier lines: a coloured name, the multiplier as a percentage or a
// factor, the addend, and a second multiplier around it all.
#include <cstdint>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::camp {

struct modifier_context_t {
  bool values_hidden = false;
  const info::skillinf_t* record = nullptr;  // whose third flag byte may ask for the prefix
};

string_t format_modifier_line(const modifier_context_t& context, const string_t& name, uint32_t rgb, float addend,
                              float multiplier, float second_multiplier, bool force_factor, bool as_fraction);
// Empty when the effect has no modifier line.
string_t format_effect_modifier(const modifier_context_t& context, const info::skillinf_t& effect);

// The lines of the record's skill in order: kinds 84 and 86 stand for the records of the skill
// they name (one level deep); a repeated text is counted, written "(text)xN".
std::vector<string_t> skill_effect_lines(const info::skillinf_t& record, bool values_hidden);

}  // namespace velkor::camp
