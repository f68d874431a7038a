#pragma once
// The status rules of the stored game data: a race's statistics at the player's level, the
// bonus of its status passives and what worn equipment adds.
#include <cstdint>

#include "data/party/status_growth.h"

namespace velkor::data {

struct item_t;

// The race's statistics at the player's current level; zeros without a unit record.
status_values_t stored_base_status(int32_t race);
// Kind-1 passives of the race (for the player race also the status record's lasting conditions).
status_values_t stored_status_bonus(int32_t race, const status_values_t& base);
// What the gear the race wears adds; with a candidate, as if it replaced the worn piece of its
// type (compare) or were taken off (no compare).
status_values_t equipment_status(int32_t race, const item_t* candidate, bool compare, const status_values_t& base);

}  // namespace velkor::data
