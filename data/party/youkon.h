#pragma once
// Youkon: four values per companion, of which youkon 1 to 3 share one configured total
// (configuration 186); index 4 names their sum. The player's own youkon is integer variable 4.
#include <cstdint>

namespace velkor::data {

inline constexpr int32_t kYoukonSum = 4;

// Index 0 to 3 the value, 4 the sum of 1 to 3; 0 without a record or for another index.
int32_t get_valet_youkon(int32_t race, int32_t index);
// The record's four values, or a shared all-zero array without a record.
const int32_t* get_valet_youkons(int32_t race);
// Index 4: the shared total; 0 to 3: what that value may reach; 0 without a record.
int32_t get_valet_youkon_limit(int32_t race, int32_t index);
// Adds within the limit (never below 0); the change made. An index outside 0 to 3 changes nothing.
int32_t add_valet_youkon(int32_t race, int32_t index, int32_t amount);
// Sets within the limit (never below 0); the change made. An index outside 0 to 3 changes nothing.
int32_t set_valet_youkon(int32_t race, int32_t index, int32_t value);
// The price of setting value index to value within its limit; 0 for a lowering.
int32_t compute_youkon_cost(int32_t race, int32_t index, int32_t value);
int32_t compute_add_youkon_cost(int32_t race, int32_t index, int32_t amount);
// Configuration 185 (default 999), never below 0.
int32_t get_player_youkon_limit();
// Sets integer variable 4 within [0, configuration 185]; the change made.
int32_t set_player_youkon(int32_t value);

}  // namespace velkor::data
