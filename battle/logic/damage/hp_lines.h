#pragma once
// The HP change of a hit or a heal as the presentation shows it, and its number line: "<unit>"
// gained (16) or lost (14) "<num>" HP.
#include <cstdint>
#include <string>

#include "battle/act/action.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle::logic {

// Records a change on the snapshot: the new HP, the change and the HP before it.
void record_hp_change(act::subject_t& snapshot, const target_entry_t& entry, double value, double change,
                      double before);
// The change the record shows: limited to what the HP range allows.
double shown_hp_change(const act::hp_change_t& record);
// Message 16 for a shown value above 0 (or at least 0 when `zero_gains`), else 14.
std::string hp_number_line(const unit::unit_t& unit, double shown, bool zero_gains);
// The same line as a log line's text.
log_text_t hp_number_text(const unit::unit_t& unit, double shown, bool zero_gains);

// Truncated toward zero and held inside the 32-bit range; NaN (an HP a save may hold) counts as 0.
std::int32_t saturating_int32(double value);
// The integer percentage of a value over a maximum, saturated to 32 bits.
std::int32_t integer_percent(double value, double maximum);
// The cue of a unit that was hurt: 16 (same side as the source) or 17 when it fell, else 15
// when its HP went from above 20 % of the maximum to 20 % or less.
void push_hurt_cue(act::subject_t& snapshot, const unit::unit_t& victim, const unit::unit_t* source,
                   double before, double after, double max_hp);

}  // namespace velkor::battle::logic
