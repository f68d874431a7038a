#pragma once
// The quantities effect records name by number (1 to 28), read and written through one table so
// that every formula reads units alike. Resources 23 to 26 are HP, MP, TP and DP.
#include <cstdint>

#include "battle/act/action.h"
#include "battle/logic/context/target_entry.h"

namespace velkor::battle::logic {

class action_t;

// Kinds 1 to 13 read `a`, 14 to 26 the same from `b`; outside 1 to 28: 0.
double value_of(const target_entry_t& a, const target_entry_t& b, std::int32_t kind);
double value_of_user(const action_t& action, const target_entry_t& entry, std::int32_t kind);
double maximum_of(const action_t& action, const target_entry_t& entry, std::int32_t kind, std::int32_t resource);
bool set_value(target_entry_t& entry, std::int32_t resource, double value);
void change_value(act::subject_t& snapshot, const target_entry_t& entry, std::int32_t resource, double value,
                  double delta, double before, bool show);
// Resource 23 alone, without the show flag.
void change_hp_value(act::subject_t& snapshot, const target_entry_t& entry, double value);

}  // namespace velkor::battle::logic
