/*
 * Keeps a youriki value and a youriki rank per race and works out what a rank change needs. The
 * configuration interleaves the steps: for rank r, entry 195 + 2r is the youriki required and 196
 * + 2r the price, so rank 3 uses 201 and 202; entry 196 is the step count. youriki_rank_outcome
 * calculates without storing, while raise_valet_youriki_rank checks, stores the rank and takes the
 * money. Youriki is only compared, not spent.
 */
#include "data/party/youriki.h"

#include <algorithm>
#include <climits>
#include <map>

#include "battle_records/bt_config.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int32_t kYourikiMoney = 3;

int32_t step_count() { return ::get_config_int(196, 0); }

bool configured(int64_t id) { return id <= INT32_MAX && battle::config().find(static_cast<int32_t>(id)) != nullptr; }

int32_t config_entry(int64_t id) { return id >= 0 && id <= INT32_MAX ? ::get_config_int(static_cast<int32_t>(id), 0) : 0; }

int32_t step_requirement(int32_t rank) { return config_entry(195 + 2 * int64_t{rank}); }

int32_t clamp_rank_to_limit(int32_t value, int32_t limit) { return value > limit ? limit : std::max(value, 0); }

int32_t lookup(const std::map<int32_t, int32_t>& table, int32_t race) {
  if (race == 0) return 0;
  const auto found = table.find(race);
  return found == table.end() ? 0 : found->second;
}

// current is the caller's figure for the stored value; when the clamped value equals it, nothing
// is written. A 0 is kept by erasing the entry, since lookup reads a missing race as 0.
int32_t store(int_map_section_t& section, int32_t race, int32_t current, int32_t value, int32_t limit) {
  value = clamp_rank_to_limit(value, limit);
  if (value == current) return 0;
  std::map<int32_t, int32_t>& table = section.modify();
  if (value != 0)
    table[race] = value;
  else
    table.erase(race);
  return static_cast<int32_t>(int64_t{value} - current);
}

}  // namespace

int32_t get_valet_youriki(int32_t race) { return lookup(valet_youriki_section().get(), race); }

// Takes the largest requirement, not the last, so the entries need not ascend.
int32_t get_valet_youriki_limit() {
  int32_t limit = 0;
  const int32_t steps = step_count();
  // Entries past the configuration's last read 0: a damaged step count must not make a long walk.
  for (int32_t rank = 1; rank <= steps && configured(195 + 2 * int64_t{rank}); ++rank)
    limit = std::max(limit, step_requirement(rank));
  return limit;
}

int32_t youriki_step_threshold(int32_t rank) {
  if (rank < 1 || rank > step_count()) return 0;
  return step_requirement(rank);
}

// amount is the new value, not a difference; the return is the change from current.
int32_t set_valet_youriki(int32_t race, int32_t current, int32_t amount) {
  return store(valet_youriki_section(), race, current, amount, get_valet_youriki_limit());
}

int32_t get_valet_youriki_rank(int32_t race) { return lookup(youriki_ranks_section().get(), race); }

int32_t get_valet_youriki_rank_limit(int32_t race) {
  const info::masterinf_t* master = info::find_masterinf(race);
  if (master == nullptr) return 0;
  int32_t limit = 0;
  for (const info::masterinf_t::entry_t& entry : master->entries) {
    if (entry.skill_id == 0) continue;
    // An entry's to counts only when its from is 32767; any other from opens the limit to 32767,
    // which the step count then cuts. With 10 steps, a single entry with from 32767 and to 5 gives
    // 5, while one with from 3 gives 10.
    limit = std::max<int32_t>(limit, entry.from == 32767 ? entry.to : 32767);
  }
  return std::min(limit, ::get_config_int(196, 0));
}

int32_t change_valet_youriki_rank(int32_t race, int32_t current, int32_t rank) {
  return store(youriki_ranks_section(), race, current, rank, get_valet_youriki_rank_limit(race));
}

int32_t set_valet_youriki_rank(int32_t race, int32_t rank) {
  return change_valet_youriki_rank(race, get_valet_youriki_rank(race), rank);
}

youriki_rank_outcome_t youriki_rank_outcome(int32_t race, int32_t from, int32_t to) {
  youriki_rank_outcome_t outcome;
  outcome.target_rank = clamp_rank_to_limit(to, get_valet_youriki_rank_limit(race));
  outcome.required_youriki = step_requirement(outcome.target_rank);
  // 1 when the requested rank stands as it is, -1 when clamping altered it, 0 when the rank would
  // not change. The check at the end also sets 0 when money or youriki falls short, but leaves the
  // target, price and requirement filled in.
  if (from != outcome.target_rank) outcome.kind = to == outcome.target_rank ? 1 : -1;
  // Adds the price of each rank after from up to the target: 2 to 4 takes entries 202 and 204. A
  // lowering never enters the loop and costs 0.
  int64_t price = 0;
  // Ranks below -98 name ids below 0, which read 0; past the configuration's end all read 0.
  for (int64_t rank = std::max<int64_t>(from, -99) + 1; rank <= outcome.target_rank; ++rank) {
    if (196 + 2 * rank >= 0 && !configured(196 + 2 * rank)) break;
    price += config_entry(196 + 2 * rank);
  }
  outcome.price = static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
  if (outcome.kind != 0 &&
      (get_signed(kYourikiMoney) < outcome.price || get_valet_youriki(race) < outcome.required_youriki))
    outcome.kind = 0;
  return outcome;
}

// Only reports the outcome; set_valet_youriki_rank does the storing.
youriki_rank_outcome_t try_set_valet_youriki_rank(int32_t race, int32_t rank) {
  if (race == 0) return {};
  return youriki_rank_outcome(race, get_valet_youriki_rank(race), rank);
}

youriki_rank_outcome_t try_add_valet_youriki_rank(int32_t race, int32_t amount) {
  if (race == 0) return {};
  const int32_t stored = get_valet_youriki_rank(race);
  return youriki_rank_outcome(race, stored, static_cast<int32_t>(std::clamp<int64_t>(
                                                int64_t{stored} + amount, INT32_MIN, INT32_MAX)));
}

youriki_purchase_t raise_valet_youriki_rank(int32_t race, int32_t amount) {
  if (race == 0 || amount <= 0) return {};
  const int32_t stored = get_valet_youriki_rank(race);
  const int32_t youriki = get_valet_youriki(race);
  const int32_t money = get_signed(kYourikiMoney);
  const youriki_rank_outcome_t outcome = try_add_valet_youriki_rank(race, amount);
  // Tests the figures and not outcome.kind, so a request cut to the limit still goes through: rank
  // 3 plus 5 under a limit of 6 buys ranks 4 to 6.
  if (stored >= outcome.target_rank || outcome.required_youriki > youriki || outcome.price > money) return {};
  set_valet_youriki_rank(race, outcome.target_rank);
  set_ivalue(kYourikiMoney, money - outcome.price);
  return {1, true};
}

}  // namespace velkor::data
