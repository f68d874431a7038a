#pragma once
// Build-up: money raises a companion's peak level (the level its best experience reaches)
// without moving the level it stands at.
#include <cstdint>
#include <vector>

#include "vlib/records/game_records_level.h"

namespace velkor::data {

// Entry k is the price of the step that reaches level k; entry 0 is 0. Built from the
// configuration (10 count, 11 top price, 12 ratio, 13 addend) on first use after a reset.
const std::vector<int32_t>& buildup_cost_table();
void clear_buildup_cost_table();

// Cumulative prices from level from to level to: element k the total of k further steps. With
// affordable_only the list stops before the first total above the money.
std::vector<int32_t> buildup_costs(int32_t from, int32_t to, bool affordable_only);
// From the companion's peak level to the companion level limit; empty without a companion.
std::vector<int32_t> get_buildup_cost(int32_t race, bool affordable_only);

struct buildup_result_t {
  info::level_result_t change;
  bool done = false;
};
// Buys steps levels of peak for the race; refused (all zero) when unaffordable or out of range.
buildup_result_t build_up_valet(int32_t race, int32_t steps);

// Puts a companion into the level state its best experience gives, and back on leaving; with
// keep the best experience first takes what the record reached meanwhile.
class best_exp_scope_t {
 public:
  best_exp_scope_t(int32_t race, bool keep);
  ~best_exp_scope_t();
  best_exp_scope_t(const best_exp_scope_t&) = delete;
  best_exp_scope_t& operator=(const best_exp_scope_t&) = delete;

 private:
  int32_t race_;
  int32_t saved_experience_ = 0;
  bool keep_;
};

}  // namespace velkor::data
