#pragma once
// The narrowing of a skill's per-direction results to the directions whose hits the computer
// unit prefers, and the choice of the main target among a direction's hits. The state here
// lives for one skill choice.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/logic/targets/skill_targets.h"
#include "battle/npc/effect_ranking.h"
#include "battle_records/weighted_pick.h"

namespace velkor::battle::npc {

// Whether the skill's effects are worth using on a unit: every unit while evaluation is off.
struct usefulness_t {
  bool enabled = false;
  unit::unit_t* unit = nullptr;
  const effect_records_t* effects = nullptr;
  evaluation_cache_t* cache = nullptr;
};
// The first effect that gives a verdict on `target` decides; none: true while `target` lives.
bool useful_on(const usefulness_t& context, const std::shared_ptr<unit::unit_t>& target);
// One of the effects is useful on `target`, evaluation on or off.
bool some_effect_useful_on(const usefulness_t& context, const std::shared_ptr<unit::unit_t>& target);

// The unit each kept direction was kept for.
using main_targets_t = std::pmr::map<std::int32_t, std::weak_ptr<unit::unit_t>>;

// Memo states of the per-call tests.
inline constexpr std::int32_t kMemoUnknown = 0;
inline constexpr std::int32_t kMemoYes = 1;
inline constexpr std::int32_t kMemoNo = -1;

// The state one skill choice shares among its filters and main-target picks.
struct target_choice_t {
  target_choice_t() = default;
  // The main-target map takes its nodes from `memory` (the turn's pool): it is filled and emptied
  // for every skill tried.
  explicit target_choice_t(std::pmr::memory_resource* memory) : main_targets(memory) {}

  unit::unit_t* unit = nullptr;
  const info::skillinf_t* skill = nullptr;
  bool random_dir = false;
  bool blind = false;
  usefulness_t usefulness;
  // Units the filters must not choose, sorted by address (`sort_exclusions`).
  std::vector<const unit::unit_t*> excluded;
  main_targets_t main_targets;
  std::int32_t main_target_memo = kMemoUnknown;
  std::int32_t species_memo = kMemoUnknown;
  // What every aim reads of the unit alone, taken by the first: nothing the choice does changes
  // the unit until it executes a skill, after which the pick loop has them taken again.
  struct unit_answers_t {
    bool taken = false;
    unit::vision_t vision{};
    bool passive116 = false;
    bool passive130 = false;
    bool passive121 = false;
  };
  unit_answers_t answers;
  // The same for the skills' range and area keys.
  logic::use_keys_memo_t keys_memo;
};
void sort_exclusions(std::vector<const unit::unit_t*>& excluded);
bool is_excluded(const target_choice_t& choice, const unit::unit_t* target);

// Each filter empties the main-target map, moves the results with a hit it prefers to the front
// (in order), registers that hit under the result's direction and answers how many it moved; the
// others follow them, for the caller to drop. 0: no preference, the results as they were.
std::size_t prefer_player_hits(target_choice_t& choice, direction_results_t& results);
std::size_t prefer_boss_hits(target_choice_t& choice, direction_results_t& results);
std::size_t prefer_target_hits(target_choice_t& choice, direction_results_t& results);
std::size_t prefer_nearest_ally_hits(target_choice_t& choice, direction_results_t& results);
std::size_t prefer_enemy_hits(target_choice_t& choice, direction_results_t& results);
std::size_t prefer_useful_hits(target_choice_t& choice, direction_results_t& results);

// Whether the range of the skill's `invoked_id` for the unit's size aims at one unit; memoised.
bool main_target_check(target_choice_t& choice);
// Whether the skill's condition is one kin spare each other from; memoised.
bool species_test(target_choice_t& choice);
// The main target among the hits: none for no hit; units of another species first when the
// species test says so; then `pick_main_target_near` with its flag set.
std::shared_ptr<unit::unit_t> pick_main_target(target_choice_t& choice, const unit_list_t& hit_units);
// The hit nearest to the unit's centre when `flag` and the unit is a companion or the range aims
// at one unit, unless that is the unit itself; else one drawn on the unit's `spare_rng`.
std::shared_ptr<unit::unit_t> pick_main_target_near(target_choice_t& choice, const unit_list_t& hit_units,
                                                    bool flag);

// The skill chained after `skill` by its first kind-50 effect; none when it names the skill.
const info::skillinf_t* next_chained_skill(const info::skillinf_t& skill, unit::unit_t& unit);

// Appends {weight, flag} to the table of the boss rate roll's weighted pick.
void push_weight(std::vector<weighted_tag_t>& table, double weight, bool flag);

}  // namespace velkor::battle::npc
