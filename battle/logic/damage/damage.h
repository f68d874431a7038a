#pragma once
// The damage of one hit: base value, critical and strong hit, defence, then the passive,
// difficulty and record modifiers in a fixed order (several clamp the running amount, so the
// order decides the result), rounding and the final special rules.
#include <cstdint>

#include "battle/act/action.h"
#include "battle/logic/passives/passive_source.h"
#include "battle/logic/context/target_entry.h"
#include "data/items/item_record.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

class action_t;

struct damage_request_t {
  double target_hp = 0.0;
  bool scaled_chance = false;  // bit 2 of the use's flag byte
  const target_entry_t* attacker = nullptr;
  passive_source_t* source = nullptr;
  target_entry_t* target = nullptr;  // receives the immunity lines in its pending lines
  const info::skillinf_t* record = nullptr;
  const info::skillinf_t* lead = nullptr;
  const data::item_t* item = nullptr;  // the use context's item copy
  const info::unitinf_t* trap = nullptr;  // the trap that makes the use: a growth id and four floats
  const action_t* action = nullptr;  // needed for the strong hit
  act::subject_t* subject = nullptr;
  bool* critical = nullptr;
  bool reflected = false;
};

// Writes the amount; `standard` is set only by the item and parameter bases. Returns true.
bool compute_damage(double& amount, bool& standard, const damage_request_t& request);

// The strong-hit roll of the action's user against a target.
bool special_hit_test(const action_t& action, const target_entry_t& target, bool standard);

// Toward zero through a signed 32-bit integer, keeping the sign: a magnitude out of its range
// reads as 2147483648.
double round_toward_zero(double amount);

// A roll of p on the general stream; false when p <= 0.
bool roll_chance(double p);

// The step-14 attribute factor of an attribute 0 to 2.
double apply_attribute_modifier(double amount, std::int32_t attribute, const passive_source_t& source,
                                const target_entry_t& target, bool own_rates);

}  // namespace velkor::battle::logic
