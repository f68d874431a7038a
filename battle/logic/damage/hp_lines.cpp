/*
 * Records HP changes for the presentation and words them as number lines, with the cue for a hurt
 * unit. The values are doubles throughout and become integers only through saturating_int32, so
 * the lines and the percentages round alike.
 */
#include "battle/logic/damage/hp_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle_records/bt_text.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {

void record_hp_change(act::subject_t& snapshot, const target_entry_t& entry, double value, double change,
                      double before) {
  change_hp_value(snapshot, entry, value);
  snapshot.hp.change = change;
  snapshot.hp.before = before;
}

// With 30 of 100 HP, a change of +90 shows 70 and one of -50 shows -30. HP above the maximum makes
// the upper limit 0, so a heal then shows 0.
double shown_hp_change(const act::hp_change_t& record) {
  return std::clamp(record.change, -record.before, std::max(0.0, record.max_hp - record.before));
}

namespace {

// Composed in a message kept for the next line: every hit of every turn writes one.
std::string_view compose_hp_number(const unit::unit_t& unit, double shown, bool zero_gains) {
  // The next call on this thread overwrites the message, so the returned view has to be used at
  // once, as both callers do.
  thread_local bt_message_t text;
  const bool gain = zero_gains ? shown >= 0.0 : shown > 0.0;
  get_bt_message_into(text, gain ? 16 : 14, 0);
  unit::fill_unit_name(text, unit);
  // The sign is dropped because the message already says gained or lost.
  fill_num(text, saturating_int32(std::abs(shown)));
  fill_col_text(text, L"[]");
  return to_narrow_view(text);
}

}  // namespace

std::string hp_number_line(const unit::unit_t& unit, double shown, bool zero_gains) {
  return std::string(compose_hp_number(unit, shown, zero_gains));
}

log_text_t hp_number_text(const unit::unit_t& unit, double shown, bool zero_gains) {
  return pooled_log_text(compose_hp_number(unit, shown, zero_gains));
}

std::int32_t saturating_int32(double value) {
  // Must come before the clamp, which lets NaN through to an undefined conversion.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(std::clamp(value, kLow, kHigh)));
}

std::int32_t integer_percent(double value, double maximum) { return saturating_int32(value * 100.0 / maximum); }

void push_hurt_cue(act::subject_t& snapshot, const unit::unit_t& victim, const unit::unit_t* source,
                   double before, double after, double max_hp) {
  // Reads the victim's current HP, not `after`, so the new HP must already be on the unit. Without
  // a source the cue is 17.
  if (victim.get_raw_hp() < 1.0) {
    const bool same = source != nullptr && (side_byte_a(*source) != 0) == (side_byte_a(victim) != 0);
    snapshot.cues.push_back(same ? 16 : 17);
  } else if (max_hp > 0.0 && integer_percent(after, max_hp) <= 20 && integer_percent(before, max_hp) > 20) {
    snapshot.cues.push_back(15);
  }
}

}  // namespace velkor::battle::logic
