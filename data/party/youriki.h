#pragma once
// Youriki: a per-race amount and a per-race rank, ranks bought step by step with money once the
// amount reaches the step's requirement. Steps, requirements and prices are configuration
// entries: 196 the step count N, 195 + 2r the amount rank r needs, 196 + 2r its price.
#include <cstdint>

namespace velkor::data {

struct youriki_rank_outcome_t {
  int32_t kind = 0;  // 1 possible, -1 possible with the request clamped, 0 nothing to do or unaffordable
  int32_t price = 0;
  int32_t required_youriki = 0;
  int32_t target_rank = 0;
};

struct youriki_purchase_t {
  int32_t value = 0;
  bool done = false;
};

int32_t get_valet_youriki(int32_t race);
// The largest requirement of the step table (0 without steps).
int32_t get_valet_youriki_limit();
// The amount rank r needs; 0 outside 1..N.
int32_t youriki_step_threshold(int32_t rank);
// Clamps the new amount into [0, limit] and stores it (0 erases); the change from current.
int32_t set_valet_youriki(int32_t race, int32_t current, int32_t amount);

int32_t get_valet_youriki_rank(int32_t race);
// The highest rank the race's skill-master record names, at most N.
int32_t get_valet_youriki_rank_limit(int32_t race);
int32_t change_valet_youriki_rank(int32_t race, int32_t current, int32_t rank);
int32_t set_valet_youriki_rank(int32_t race, int32_t rank);

youriki_rank_outcome_t youriki_rank_outcome(int32_t race, int32_t from, int32_t to);
youriki_rank_outcome_t try_set_valet_youriki_rank(int32_t race, int32_t rank);
youriki_rank_outcome_t try_add_valet_youriki_rank(int32_t race, int32_t amount);
// Buys amount ranks when the youriki and the money suffice; {1, true} when bought.
youriki_purchase_t raise_valet_youriki_rank(int32_t race, int32_t amount);

}  // namespace velkor::data
