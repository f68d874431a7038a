/*
 * Turns the effect records of a skill into coloured modifier lines. skill_effect_lines walks the
 * records in order, format_effect_modifier picks name and colour from the flags or the type, and
 * format_modifier_line lays out the numbers. An empty string means that an effect has no line, and
 * the walk passes over it.
 */
#include "camp/describe/skill_effect_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "camp/describe/colour_tags.h"
#include "camp/describe/description_texts.h"
#include "vlib/math/rounding.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kPrefixColour = 0x037251;
constexpr uint32_t kGreen = 0x3f7f3f;
constexpr uint32_t kRed = 0xff4020;
constexpr uint32_t kBlue = 0x4020ff;

// The record's flag word: the first, second and third flag bytes, lowest first. Kinds 84 and
// 86 keep another skill's id there instead.
int32_t flag_word(const info::skillinf_t& record) { return record.params[0]; }
uint32_t flag_byte(const info::skillinf_t& record, int index) {
  // The cast to unsigned keeps a negative flag word from spreading its sign bit through the shift.
  return (static_cast<uint32_t>(flag_word(record)) >> (8 * index)) & 0xffu;
}
int32_t modifier_type(const info::skillinf_t& record) { return record.params[1]; }

// Rounds to whole percents in both forms: 1.5 gives "x150%" or "x1.5", and 0.333 gives "x33%" or
// "x0.33".
void write_scaled(std::ostringstream& out, float factor, bool as_fraction) {
  const float v = round_half_even(factor * 100.0f);
  out << 'x';
  if (as_fraction)
    out << v / 100.0f;
  else
    out << v << '%';
}

bool chains_to_skill(const info::skillinf_t& record) { return record.effect_kind == 84 || record.effect_kind == 86; }

// The records of one skill in their order.
std::vector<const info::skillinf_t*> records_of(int32_t skill_id) {
  std::vector<const info::skillinf_t*> records;
  for (const info::skillinf_t& record : info::equal_range_skillinf(skill_id)) records.push_back(&record);
  // Stable, so records with the same order value stay in table order.
  std::stable_sort(records.begin(), records.end(),
                   [](const info::skillinf_t* a, const info::skillinf_t* b) { return a->order < b->order; });
  return records;
}

}  // namespace

// Multiplier 1.5, addend 20 and second multiplier 2 give "(name[]x150%+20)x200%", with the colour
// tag before the name.
string_t format_modifier_line(const modifier_context_t& context, const string_t& name, uint32_t rgb, float addend,
                              float multiplier, float second_multiplier, bool force_factor, bool as_fraction) {
  // NaN marks a value that is not to be shown: the first multiplier then prints as 100 percent,
  // and the second one and the addend drop out.
  if (context.values_hidden) {
    addend = 0.0f;
    multiplier = second_multiplier = std::numeric_limits<float>::quiet_NaN();
  }
  const bool has_add = !std::isnan(addend) && addend != 0.0f;
  const bool has_second = !std::isnan(second_multiplier) && second_multiplier != 1.0f;
  std::ostringstream out;
  if (has_second) out << '(';
  if (context.record != nullptr && (flag_byte(*context.record, 2) & 0x04) != 0)
    out << colour_tag(kPrefixColour).view() << text0(283).view() << "[]x";
  // A multiplier of 0 drops the name as well and leaves the bare addend, such as "+50". A
  // multiplier of 1 beside an addend is left unwritten unless force_factor asks for it.
  if (std::isnan(multiplier) || multiplier != 0.0f) {
    out << colour_tag(rgb).view() << name.view() << "[]";
    if (force_factor || multiplier != 1.0f || !has_add)
      write_scaled(out, std::isnan(multiplier) ? 1.0f : multiplier, as_fraction);
  }
  if (has_add) {
    if (addend > 0.0f)
      out << '+' << addend;
    else
      out << '-' << -addend;
  }
  if (has_second) {
    out << ')';
    write_scaled(out, second_multiplier, as_fraction);
  }
  return out.str().c_str();
}

string_t format_effect_modifier(const modifier_context_t& context, const info::skillinf_t& effect) {
  const uint32_t first = flag_byte(effect, 0);
  const uint32_t second = flag_byte(effect, 1);
  const bool as_fraction = (flag_byte(effect, 2) & 0x80) != 0;
  auto line = [&](int32_t name, uint32_t rgb, bool force_factor) {
    return format_modifier_line(context, text0(name), rgb, effect.factors[1], effect.factors[0], effect.factors[2],
                                force_factor, as_fraction);
  };
  // The first matching flag wins, so the order of the tests matters: with 0x04 and 0x02 both set
  // the name is text 284. The flags tested first suppress the line altogether.
  if (effect.effect_kind == 2) {
    if ((second & 0x08) != 0 || (first & 0x30) != 0) return string_t();
    if ((second & 0x10) != 0) return line(280, kGreen, false);
    if ((first & 0x04) != 0) return line(284, kGreen, false);
    if ((first & 0x08) != 0) return line(285, kGreen, false);
    if ((first & 0x02) != 0) return line(288, kBlue, true);
    return line(286, kRed, false);
  }
  // Kind 3 chooses by its type number and does not look at the first two flag bytes.
  if (effect.effect_kind == 3) {
    switch (modifier_type(effect)) {
      case 1: return line(285, kGreen, false);
      case 2: return line(286, kRed, false);
      case 3: return line(287, kGreen, false);
      case 4: return line(288, kBlue, true);
      default: return string_t();
    }
  }
  return string_t();
}

std::vector<string_t> skill_effect_lines(const info::skillinf_t& record, bool values_hidden) {
  // The prefix depends on the record that was asked for, even for effects taken from a skill it
  // chains to.
  const modifier_context_t context{values_hidden, &record};
  std::vector<string_t> lines;
  string_t run;
  int32_t count = 0;
  // Three equal texts become "(text)x3". Only the count is reset, so take must test it before
  // comparing with run.
  auto flush = [&] {
    if (count == 0) return;
    if (count == 1) {
      lines.push_back(run);
    } else {
      std::string text = "(";
      text += run.view();
      text += ")x" + std::to_string(count);
      lines.push_back(text.c_str());
    }
    count = 0;
  };
  auto take = [&](const info::skillinf_t& effect) {
    const string_t text = format_effect_modifier(context, effect);
    // An effect without a line does not end a run: equal texts on either side of it are still
    // counted together.
    if (text.empty()) return;
    if (count != 0 && text == run) {
      ++count;
      return;
    }
    flush();
    run = text;
    count = 1;
  };
  for (const info::skillinf_t* effect : records_of(record.id)) {
    if (!chains_to_skill(*effect)) {
      take(*effect);
      continue;
    }
    // Chaining records inside the named skill are skipped, so two skills that name each other
    // cannot loop.
    for (const info::skillinf_t* named : records_of(flag_word(*effect)))
      if (!chains_to_skill(*named)) take(*named);
  }
  // The last run is still pending when the loop ends.
  flush();
  return lines;
}

}  // namespace velkor::camp
