/*
 * Works out where a unit points a candidate skill and which hit unit becomes its main target.
 * aim_skill resolves the skill's targets for one direction after another, narrow_one_direction
 * strips the hits that do not count, and append_result turns what is left into one result for that
 * direction. The results then pass through a chain of whole-result drops, and the first survivor
 * supplies the direction. search_t carries the shared inputs through the per-direction steps; its
 * exclusion list grows over the directions and is sorted just before the ranking. The result and
 * hit lists are borrowed from the turn's memory, so they are emptied through result_room_t, which
 * hands their storage back.
 */
#include "battle/npc/direction_search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "battle/core/container_lender.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/stratum/rect_intersects.h"
#include "battle_records/flag_mask.h"
#include "battle/logic/actions/action_order.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/list_filters.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/npc/target_filters.h"
#include "battle/logic/context/use_context.h"
#include "battle/turn/use_runs.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::npc {

namespace {

using unit_ptr_t = std::shared_ptr<unit::unit_t>;
using excluded_t = std::map<std::int32_t, grid_rect_t>;

// The bit acts twice: exclude_unwanted_hits leaves the hits of such a unit alone, and rank_results
// keeps its results where another unit's would be dropped for want of a preference.
bool skips_hit_checks(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 0x45) & 0x40) != 0; }

bool names_skill_of_kind(const unit::unit_t& unit, std::int32_t kind, std::int32_t skill_id) {
  return unit.has_passive(kind) && unit.each_passive(kind, [skill_id](const info::passiveinf_t& r) {
    return names_skill(r, skill_id);
  });
}

bool entry_hits(const logic::skill_target_t& entry, const unit::unit_t& unit) {
  return std::any_of(entry.units.begin(), entry.units.end(),
                     [&unit](const unit_ptr_t& u) { return u.get() == &unit; });
}

// Upper bounds are exclusive, so rectangles that only share an edge do not meet: x ranges 0 to 2
// and 2 to 4 fail the test 2 < 2.
bool rect_intersects(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

bool cell_inside_rect(grid_point_t cell, const grid_rect_t& area) {
  return area.x0 <= cell.x && cell.x < area.x1 && area.z0 <= cell.z && cell.z < area.z1;
}

// A unit is free when nothing holds it: no target reference and no hug.
bool held_by_nothing(const unit::unit_t& unit) {
  return !target_reference_unit(unit) && !logic::hug_linked(unit);
}

// What one direction of one candidate needs beside the resolved targets.
struct search_t {
  // The members are references into aim_skill's locals and its target choice, so a search_t must
  // not outlive the direction loop.
  skill_choice_t& choice;
  const info::skillinf_t& rec;
  const target_filter_t& filter;
  const unit::vision_t& vision;
  bool hide_check;
  bool no_heal;
  const inflicted_conditions_t& inflicts;
  bool p116;
  bool p130;
  // Not cleared between directions: a unit excluded in one direction stays listed for the ranking
  // of all the results, and it may be listed more than once.
  std::vector<const unit::unit_t*>& excluded;
};

// The maps carry serials while the filters compare addresses, so each serial is looked up among
// the world's units; one that is not found there is passed over.
void note_excluded(search_t& search, const excluded_t& units) {
  system_t* world = search.choice.unit.owner;
  if (world == nullptr) return;
  for (const auto& [serial, area] : units) {
    const auto found = world->units.find(serial);
    if (found != world->units.end()) search.excluded.push_back(found->second.get());
  }
}

// Takes the unit out of this direction's targets and also records it, so that the filters and
// picks that run after the loop know of it.
void exclude_one(search_t& search, logic::skill_targets_t& targets, const unit::unit_t& unit) {
  exclude_unit(targets, unit.serial, unit.area);
  search.excluded.push_back(&unit);
}

// Step 26.5's hidden units: out of every entry's hits, and their cells out of every entry.
void remove_hidden(search_t& search, logic::skill_targets_t& targets) {
  // Two passes are needed: a hidden unit found in a late entry also costs the earlier entries its
  // cells, so the cells must be complete before any are erased.
  const unit::unit_t& unit = search.choice.unit;
  cell_set_t cells;
  for (logic::skill_target_t& entry : targets.targets)
    std::erase_if(entry.units, [&](const unit_ptr_t& u) {
      // The test has a side effect: it adds to `cells` while deciding whether the unit leaves the
      // entry.
      return mark_hidden_unit_cells(unit, search.rec, cells, u.get());
    });
  if (cells.empty()) return;
  for (logic::skill_target_t& entry : targets.targets)
    std::erase_if(entry.area, [&cells](grid_point_t cell) { return cells.count(cell) != 0; });
}

// Step 26.5's own-hit rules (byte 81 bit 7, byte 82 bit 4 with passive 99).
void handle_self_hits(search_t& search, logic::skill_targets_t& targets) {
  unit::unit_t& unit = search.choice.unit;
  const auto first_hit =
      std::find_if(targets.targets.begin(), targets.targets.end(),
                   [&unit](const logic::skill_target_t& entry) { return entry_hits(entry, unit); });
  // This flag settles the matter without a draw and takes precedence: when it is set, the passive
  // 99 rule below is not reached.
  if ((search.rec.flags_81 & 0x80) != 0) {
    if (first_hit != targets.targets.end()) exclude_one(search, targets, unit);
    return;
  }
  if ((search.rec.flags_82 & 0x10) == 0) return;
  // NaN stands for "no record names this skill", which keeps it distinct from a real chance of
  // zero.
  float self_chance = std::numeric_limits<float>::quiet_NaN();
  unit.each_passive(99, [&](const info::passiveinf_t& record) {
    const float chance = logic::passive_real(record, 1);
    // The smallest chance among the records naming the skill wins: with 0.5 and 0.2 the draw is
    // made at 0.2. The visit must therefore go on past the first match.
    if (logic::passive_value(record, 1) == search.rec.id && (std::isnan(self_chance) || chance < self_chance))
      self_chance = chance;
    return false;
  });
  // The draw is made even when the unit is not among the hits. Making it depend on first_hit would
  // change how many draws a search makes, and aim_skill repeats the same number for a skill that
  // finds no target.
  if (std::isnan(self_chance) || !search.choice.skill_copy.test_probability(self_chance)) return;
  // Entries before first_hit do not list the unit and keep their cells; from there on the unit's
  // cells go from every entry, including one that does not list it.
  for (auto entry = first_hit; entry != targets.targets.end(); ++entry) {
    std::erase_if(entry->area, [&unit](grid_point_t cell) { return cell_inside_rect(cell, unit.area); });
    std::erase_if(entry->units, [&unit](const unit_ptr_t& u) { return u.get() == &unit; });
  }
}

// The inflicted conditions are of no use on a unit whose kin entry lists none of them for its
// level.
bool resists_all(const inflicted_conditions_t& inflicts, const unit::unit_t& target) {
  // Without a condition table or unit info there is nothing to judge by, so the unit stays a valid
  // hit.
  if (!inflicts.table || target.info == nullptr) return false;
  const unit::complete_resist_passives_t::sets_t* sets =
      unit::complete_resist_slot(*inflicts.table, target.info->id);
  if (sets == nullptr) return false;
  const std::uint8_t flags[2] = {logic::side_byte_a(target), logic::side_byte_b(target)};
  const std::set<std::int32_t>& listed = sets->sets3[static_cast<std::size_t>(logic::flag_level(flags))];
  // One listed condition is enough to keep the unit: with inflicted ids 3 and 7, a set holding 7
  // keeps it, while a set holding only 9 excludes it.
  return std::none_of(inflicts.ids.begin(), inflicts.ids.end(),
                      [&listed](std::int32_t id) { return listed.count(id) != 0; });
}

void exclude_unwanted_hits(search_t& search, logic::skill_targets_t& targets) {
  if (skips_hit_checks(search.choice.unit)) return;
  // Units are gathered first and excluded afterwards, because excluding changes the entries being
  // walked. Keying by serial stores a unit hit by several entries once.
  excluded_t full;
  excluded_t resisting;
  for (const logic::skill_target_t& entry : targets.targets) {
    for (const unit_ptr_t& u : entry.units) {
      if (!u) continue;
      if (search.no_heal && u->get_raw_hp() >= u->get_max_hp()) full.emplace(u->serial, u->area);
      if (resists_all(search.inflicts, *u)) resisting.emplace(u->serial, u->area);
    }
  }
  // A unit that is both at full health and resisting goes through both rounds and is noted twice.
  for (const excluded_t* units : {&full, &resisting}) {
    if (units->empty()) continue;
    exclude_units(targets, *units);
    note_excluded(search, *units);
  }
}

// Step 26.5's entry check.
void check_entries(search_t& search, logic::skill_targets_t& targets) {
  const auto passes = [&search](const unit_ptr_t& u) {
    return u && full_target_test(search.filter, search.vision, *u);
  };
  // Entries without units stay, since an empty hit list can still count for skills that keep empty
  // results. A lone unit decides for its entry by itself, whether or not it touches the cells.
  std::erase_if(targets.targets, [&](const logic::skill_target_t& entry) {
    if (entry.units.empty()) return false;
    if (entry.units.size() == 1) return !passes(entry.units.front());
    // With several units, only those touching the entry's cells have a say, and the entry goes
    // only if some failed and none passed. One pass beside one failure keeps it, and so does
    // having no unit that touches.
    bool passed = false;
    bool failed = false;
    for (const unit_ptr_t& u : entry.units) {
      if (!u) continue;
      const bool touching = std::any_of(entry.area.begin(), entry.area.end(),
                                        [&u](grid_point_t cell) { return touches_rect(cell, u->area); });
      if (!touching) continue;
      (passes(u) ? passed : failed) = true;
    }
    return !passed && failed;
  });
}

// The results of one aim, lent from the turn's memory: every unit tries every direction of its
// skills each turn, so the list and the hit lists of its results keep their room from one aim to
// the next, the hit lists going back when the aim ends.
class result_room_t {
 public:
  explicit result_room_t(turn_memory_t& memory) : memory_(memory), loan_(memory.direction_lists.lend()) {}
  // A destructor's body runs before its members are destroyed, so the hit lists are taken out
  // while the result list is still on loan here.
  ~result_room_t() {
    for (direction_result_t& result : *loan_) give_back(result.hit_units);
  }
  result_room_t(const result_room_t&) = delete;
  result_room_t& operator=(const result_room_t&) = delete;

  direction_results_t& results() { return *loan_; }

  // A new last result for `dir` with an empty hit list.
  direction_result_t& push(std::int32_t dir) {
    // Treat the returned reference as good only until the next push or drop, which may move the
    // results.
    direction_result_t& result = loan_->emplace_back();
    result.dir = dir;
    if (!memory_.spare_unit_lists.empty()) {
      // Lists in the spare store were cleared by give_back, so a reused one starts empty but with
      // its room.
      result.hit_units = std::move(memory_.spare_unit_lists.back());
      memory_.spare_unit_lists.pop_back();
    }
    return result;
  }
  void pop() {
    // The hit list must be rescued before pop_back destroys the result that owns it.
    give_back(loan_->back().hit_units);
    loan_->pop_back();
  }
  // Drops, in order, the results `drop` holds for.
  template <class Drop>
  void drop_if(Drop drop) {
    direction_results_t& results = *loan_;
    auto kept = results.begin();
    for (auto at = results.begin(); at != results.end(); ++at) {
      if (drop(std::as_const(*at))) {
        give_back(at->hit_units);
        continue;
      }
      // Swapping closes the gaps without changing the order of the kept results. Dropping B from
      // A, B, C leaves A in place, swaps C with the emptied B, and erases from the third position.
      if (kept != at) std::swap(*kept, *at);
      ++kept;
    }
    results.erase(kept, results.end());
  }
  // Drops every result after the first `count`.
  void keep_first(std::size_t count) {
    direction_results_t& results = *loan_;
    for (std::size_t at = count; at < results.size(); ++at) give_back(results[at].hit_units);
    // The minimum keeps resize from growing the list with blank results when `count` exceeds its
    // size.
    results.resize(std::min(count, results.size()));
  }

 private:
  void give_back(unit_list_t& units) {
    // A list that never allocated has no room worth keeping.
    if (units.capacity() == 0) return;
    // Clearing before storing also releases the shared pointers, so a spare list does not keep
    // units alive.
    units.clear();
    memory_.spare_unit_lists.push_back(std::move(units));
  }

  turn_memory_t& memory_;
  decltype(std::declval<turn_memory_t&>().direction_lists.lend()) loan_;
};

void append_result(search_t& search, const logic::skill_targets_t& targets, std::int32_t d, result_room_t& room) {
  // No entries means no result, even for a skill that keeps empty results: that flag needs at
  // least one entry left after the narrowing.
  if (targets.targets.empty()) return;
  const bool keep_empty = (search.rec.flags_87 & 0x40) != 0;
  if (targets.targets.size() == 1) {
    const auto& units = targets.targets.front().units;
    // A single entry is copied as it stands, so its hits keep the order of the resolution, unlike
    // the merged case below.
    if (!units.empty() || keep_empty) room.push(d).hit_units.assign(units.begin(), units.end());
    return;
  }
  unit_list_t& all = room.push(d).hit_units;
  for (const logic::skill_target_t& entry : targets.targets)
    all.insert(all.end(), entry.units.begin(), entry.units.end());
  // Sorting brings equal pointers together, as std::unique removes only neighbouring duplicates:
  // entries {A, B} and {B, C} give three hits. The merged order is by address and says nothing of
  // distance or priority.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  if (all.empty() && !keep_empty) room.pop();
}

void narrow_one_direction(search_t& search, logic::skill_targets_t& targets) {
  skill_choice_t& choice = search.choice;
  // For a companion, this flag removes the player from the hits. It comes before the test for
  // empty targets, so the exclusion is recorded even in a direction that hits nothing.
  if ((search.rec.flags_81 & 0x40) != 0 && (logic::side_byte_a(choice.unit) & 0x02) != 0 &&
      choice.player != nullptr)
    exclude_one(search, targets, *choice.player);
  if (targets.targets.empty()) {
    // Most directions hit nothing: of the steps below only the own-hit draw acts on no entries.
    handle_self_hits(search, targets);
    return;
  }
  if (search.hide_check) remove_hidden(search, targets);
  handle_self_hits(search, targets);
  // An entry in which every unit is held is emptied rather than erased. It still counts as an
  // entry, so a skill that keeps empty results can still use the direction.
  if ((search.rec.flags_87 & 0x04) != 0) {
    for (logic::skill_target_t& entry : targets.targets) {
      if (std::any_of(entry.units.begin(), entry.units.end(),
                      [](const unit_ptr_t& u) { return u && held_by_nothing(*u); }))
        continue;
      entry.units.clear();
      entry.area.clear();
    }
  }
  exclude_unwanted_hits(search, targets);
  if (search.p116) filter_by_passive(targets, choice.unit, search.rec, 116, false);
  if (search.p130) filter_by_passive(targets, choice.unit, search.rec, 130, true);
  // Runs last, so that an entry is judged by the units the earlier steps have left in it.
  check_entries(search, targets);
}

bool straight_line_result(float_point_t centre, const direction_result_t& result) {
  return std::any_of(result.hit_units.begin(), result.hit_units.end(),
                     [&](const unit_ptr_t& u) { return u && in_straight_line(centre, result.dir, *u); });
}

// Step 28: the direction filters in the order of the unit's role and the skill's flags.
void rank_results(skill_choice_t& choice, const info::skillinf_t& rec, target_choice_t& targets,
                  result_room_t& room) {
  // Refers to the same list the filters narrow, so later tests on it see the current state.
  const direction_results_t& results = room.results();
  using filter_t = std::size_t (*)(target_choice_t&, direction_results_t&);
  // Tries the filters in order and stops at the first that prefers something; a null pointer is a
  // filter switched off for this case. A filter that answers 0 leaves the results as they were, so
  // the next one sees the full list.
  const auto first_preference = [&](std::initializer_list<filter_t> filters) {
    for (filter_t filter : filters) {
      if (filter == nullptr) continue;
      const std::size_t preferred = filter(targets, room.results());
      if (preferred != 0) {
        room.keep_first(preferred);
        return true;
      }
    }
    return false;
  };
  const bool companion = (logic::side_byte_a(choice.unit) & 0x02) != 0;
  const bool diagonal = (rec.flags_80 & 0x01) != 0;
  const system_t* world = choice.unit.owner;
  const bool boss_floor = world != nullptr && world->floor_state && world->floor_state->floor != nullptr &&
                          (world->floor_state->floor->floor_flags & 0xFF) == 3;
  // Here having no preference means not using the skill: apart from the warp exception, the
  // results are emptied, and aim_skill then returns with the direction still -1.
  if (companion && has_ai_usable(rec)) {
    if (first_preference({boss_floor ? prefer_boss_hits : nullptr, prefer_enemy_hits})) return;
    if (choice.warp_engaged && is_attack_like(rec) && !results.empty()) return;
    if (has_ai_first(rec) &&
        first_preference({prefer_player_hits, diagonal ? nullptr : prefer_nearest_ally_hits}))
      return;
    room.drop_if([](const direction_result_t&) { return true; });
  } else if (companion) {
    // The answer is ignored on purpose of this branch: without a preference all results stay.
    first_preference({prefer_target_hits, (rec.flags_81 & 0x40) != 0 ? nullptr : prefer_player_hits,
                      diagonal ? nullptr : prefer_nearest_ally_hits, prefer_enemy_hits});
  } else if (has_ai_usable(rec)) {
    if (first_preference({prefer_target_hits, prefer_player_hits,
                          diagonal ? nullptr : prefer_nearest_ally_hits, prefer_enemy_hits}))
      return;
    // Two cases keep the unpreferred results: a unit that skips the hit checks, and a boss whose
    // skill has boss priority.
    if (!(skips_hit_checks(choice.unit) || (choice.boss && has_boss_priority(rec))))
      room.drop_if([](const direction_result_t&) { return true; });
  } else {
    first_preference({prefer_useful_hits});
  }
}

// Step 29.
void keep_best_results(const info::skillinf_t& rec, result_room_t& room) {
  direction_results_t& results = room.results();
  if (results.size() <= 1) return;
  const std::int32_t area = rec.area_id;
  // For these areas the number of hits is not compared. Empty results go only when another has
  // hits, so a list of nothing but empty results survives.
  if (area == 0 || area == logic::kAreaDefault || area == logic::kAreaAimedUnits) {
    if (find_non_empty(results) != results.end())
      room.drop_if([](const direction_result_t& result) { return result.hit_units.empty(); });
    return;
  }
  // The stable sort keeps the earlier order among equal counts, which decides the direction used.
  // Counts 3, 1, 3 become 3, 3, 1, and the drop below leaves the two threes in their old order.
  std::stable_sort(results.begin(), results.end(),
                   [](const direction_result_t& a, const direction_result_t& b) {
                     return a.hit_units.size() > b.hit_units.size();
                   });
  const std::size_t most = results.front().hit_units.size();
  room.drop_if([most](const direction_result_t& result) { return result.hit_units.size() < most; });
}

std::int32_t direction_toward(const unit::unit_t& unit, const unit::unit_t& target) {
  // -1 means no direction leads to the target's area, and the unit then keeps its facing.
  const std::int32_t d = direction_to_area(rect_center(unit.area), target.area);
  return d == -1 ? unit.dir : d;
}

// Step 30.
void choose_main_target(skill_choice_t& choice, const info::skillinf_t& rec, target_choice_t& targets,
                        direction_results_t& results, bool dir_independent) {
  unit::unit_t& unit = choice.unit;
  direction_result_t& first = results.front();
  // The result carries whichever direction happened to be tried when the shape was resolved, so
  // the unit is turned toward the registered target instead. The target is registered again under
  // the new direction, because later lookups use that key.
  if (dir_independent) {
    const unit_ptr_t target = targets.main_targets[first.dir].lock();
    if (target) {
      first.dir = direction_toward(unit, *target);
      targets.main_targets[first.dir] = target;
    }
  }
  // In these cases no pick is made, and whatever the ranking registered for the direction stands.
  if (choice.random_dir || (rec.flags_80 & 0x01) != 0 || first.hit_units.size() <= 1) return;
  const bool hits_player =
      choice.player != nullptr && std::any_of(first.hit_units.begin(), first.hit_units.end(),
                                              [&](const unit_ptr_t& u) { return u.get() == choice.player; });
  // When the player is among the hits, the registered target is left alone unless the range aims
  // at one unit; then it is forgotten, which forces a fresh pick below.
  if (logic::side_byte_b(unit) != 0 && hits_player) {
    if (!main_target_check(targets)) return;
    targets.main_targets[first.dir].reset();
  }
  const unit_ptr_t registered = targets.main_targets[first.dir].lock();
  // A registered target is kept only if it is alive and among the hits. The separate null test
  // matters because an expired target could otherwise match a null entry in the list.
  if (std::find(first.hit_units.begin(), first.hit_units.end(), registered) == first.hit_units.end() ||
      !registered)
    targets.main_targets[first.dir] = pick_main_target(targets, first.hit_units);
}

// The effect records of the aims, lent with their room kept: every NPC aims every turn.
container_lender_t<effect_records_t>& effect_lists() {
  // Each thread has its own lender, so lending needs no lock.
  static thread_local container_lender_t<effect_records_t> lists;
  return lists;
}

}  // namespace

// `unit` must not be null, as its area is read at once.
std::shared_ptr<logic::skill_targets_t> locked_targets(const std::shared_ptr<unit::unit_t>& unit) {
  auto targets = std::make_shared<logic::skill_targets_t>();
  logic::skill_target_t entry;
  entry.rect = unit->area;
  // The upper bounds are exclusive: x from 3 to 5 and z from 2 to 3 give the cells (3, 2) and (4,
  // 2).
  for (std::int32_t z = unit->area.z0; z < unit->area.z1; ++z)
    for (std::int32_t x = unit->area.x0; x < unit->area.x1; ++x) entry.area.push_back({x, z});
  entry.units.push_back(unit);
  targets->targets.push_back(std::move(entry));
  targets->unit_pick = true;
  return targets;
}

aim_t aim_skill(skill_choice_t& choice, const info::skillinf_t& rec, evaluation_cache_t& cache,
                target_choice_t& targets) {
  unit::unit_t& unit = choice.unit;
  aim_t aim;

  // 25.
  target_choice_t::unit_answers_t& known = targets.answers;
  // The answers outlive this call and serve the next skills tried, so whoever changes the unit
  // must clear `taken` or later aims will read old values.
  if (!known.taken) {
    known.vision = unit.get_vision();
    known.passive116 = unit.has_passive(116);
    known.passive130 = unit.has_passive(130);
    known.passive121 = unit.has_passive(121);
    known.taken = true;
  }
  const unit::vision_t vision = known.vision;
  // The remembered flag spares the walk over the records for a unit without the passive; whether a
  // record names this skill has to be asked anew for each one.
  aim.p116 = known.passive116 && names_skill_of_kind(unit, 116, rec.id);
  aim.p130 = known.passive130 && names_skill_of_kind(unit, 130, rec.id);
  const bool hide_check = !choice.random_dir && !vision.see_all && known.passive121;
  const target_filter_t filter = make_target_filter(unit, rec, choice.random_dir, &choice.warp, hide_check);
  const unit_ptr_t locked = locked_target(choice.random_dir, rec, unit, filter);

  // 26.
  if (choice.fixed) {
    // A fixed choice searches nothing: with no locked unit it takes the given direction, or the
    // unit's facing when that is -1.
    if (!locked) aim.dir = choice.direction != -1 ? choice.direction : unit.dir;
    return aim;
  }
  targets.skill = &rec;
  targets.excluded.clear();
  targets.main_targets.clear();
  turn_memory_t& memory = turn_memory_of(unit.owner);
  result_room_t room(memory);
  direction_results_t& results = room.results();
  bool dir_independent = false;
  // Read once a direction can hold a result: most tries find none.
  const auto effects_loan = effect_lists().lend();
  effect_records_t& effects = *effects_loan;
  if (locked) {
    skill_effect_records_into(effects, rec);
    // A target on exactly the unit's own area has no direction leading to it, so the facing is
    // used.
    const std::int32_t d = locked->area == unit.area ? unit.dir : direction_toward(unit, *locked);
    results.push_back({d, 0, {locked}});
    aim.locked = locked;
  } else {
    // Trying the directions moves nobody: the units' areas are taken once for all of them, with
    // those a few cells around the unit, where most ranges lie, apart.
    const unit_places_run_t places(unit.owner, unit, kAimNearReach);
    const std::int32_t key = rec.area_id == 0 ? logic::kRangeWholeFloor : logic::base_skill_id(rec.area_id);
    const Xorshift::xorshift_t<64> generator = logic::battle_generator(key).generator();
    const bool keep_empty = (rec.flags_87 & 0x40) != 0;
    // One list for every direction and every skill of the turn, so that the cells and entries
    // keep their room from one to the next.
    const auto resolved_loan = memory.target_lists.lend();
    logic::skill_targets_t& resolved = *resolved_loan;
    // As the use's own resolution does it, with what the user's passives say read once for every
    // direction.
    logic::area_selector_t selector;
    // Area 0 is replaced differently in two places: the generator above takes the whole-floor key,
    // while the selector takes the default area.
    selector.area_id = rec.area_id != 0 ? rec.area_id : logic::kAreaDefault;
    selector.generator = generator;
    const bool sight = (rec.flags_84 & 0x40) != 0;
    logic::use_keys_t keys;
    logic::use_keys_into(keys, rec, unit, selector, targets.keys_memo);
    keys.targets_only = true;
    logic::run_resolutions_t resolutions(rec, keys, sight, unit, keep_empty, choice.random_dir, selector);
    const auto resolve = [&](logic::skill_targets_t& into, std::int32_t d) { resolutions.resolve(into, d); };
    std::optional<decltype(memory.target_lists.lend())> current;
    const auto order_loan = memory.number_lists.lend();
    std::vector<std::int32_t>& order = *order_loan;
    // A copy, because the order may be changed or cleared below while choice.dirs must stay as it
    // is for other skills.
    order.assign(choice.dirs.begin(), choice.dirs.end());
    // Most tries find nobody the skill could take on its range in any direction: each direction
    // then narrows an empty resolution (whose only act is the own-hit draw, the same in every
    // direction, so that their order changes nothing).
    const bool holds_none = resolutions.holds_no_target();
    bool no_heal = false;
    inflicted_conditions_t inflicts;
    if (!holds_none) {
      skill_effect_records_into(effects, rec);
      no_heal = no_heal_need(unit, rec, effects, choice.fixed, choice.random_dir);
      inflicts = inflicted_conditions(unit, rec, choice.fixed, choice.random_dir, effects);
    }
    // The facing direction is resolved ahead of the loop to learn whether it should be tried
    // first: that is so when the shape is fixed or one of its rectangles overlaps the unit's own
    // area.
    if (!holds_none && choice.full_search && has_ai_first(rec)) {
      current.emplace(memory.target_lists.lend());
      resolve(**current, unit.dir);
      const logic::skill_targets_t& facing_targets = **current;
      const bool own_area =
          std::any_of(facing_targets.targets.begin(), facing_targets.targets.end(),
                      [&unit](const logic::skill_target_t& t) { return rect_intersects(t.rect, unit.area); });
      if (facing_targets.fixed_shape || own_area) move_facing_first(order, unit.dir);
    }
    search_t search{choice,  rec,      filter,   vision,   hide_check,
                    no_heal, inflicts, aim.p116, aim.p130, targets.excluded};
    const std::int32_t facing = unit.dir;
    if (holds_none) {
      // Narrowing an empty resolution appends nothing; of its steps only the own-hit draw acts,
      // for a skill that may hit its user.
      if ((rec.flags_81 & 0x80) == 0 && (rec.flags_82 & 0x10) != 0)
        for (std::size_t tried = 0; tried < order.size(); ++tried) handle_self_hits(search, resolved);
      // With no directions left the loop below does nothing, the results stay empty, and the
      // effects that were not read are not needed.
      order.clear();
    }
    for (const std::int32_t d : order) {
      if (current && d == facing) {
        // The facing direction was already resolved above. It is copied because the narrowing
        // changes the entries.
        resolved = **current;
      } else {
        resolve(resolved, d);
      }
      narrow_one_direction(search, resolved);
      append_result(search, resolved, d, room);
      // A fixed shape is the same in every direction, so the first direction that yields a result
      // ends the search. The unit is really turned to it here, before the straight-line and
      // ranking steps read its state.
      if (resolved.fixed_shape && !results.empty()) {
        unit.dir = results.back().dir;
        dir_independent = true;
        break;
      }
    }
  }

  // 27.
  if (choice.warp_engaged)
    room.drop_if([&choice](const direction_result_t& r) { return r.dir != choice.warp_dir; });
  if ((rec.flags_78 & 0x02) != 0) {
    const float_point_t centre = rect_center(unit.area);
    const auto straight = [centre](const direction_result_t& r) { return straight_line_result(centre, r); };
    // The straight-line rule is a preference for most skills: if no result has a hit in line, all
    // of them stay. With the keep-empty flag it is strict and may leave nothing.
    if ((rec.flags_87 & 0x40) != 0 || std::any_of(results.begin(), results.end(), straight))
      room.drop_if([&straight](const direction_result_t& r) { return !straight(r); });
  }
  if (results.empty()) return aim;
  // The useful counts tested below are read only when this answers true; otherwise each result
  // stays whatever its count.
  const bool useful = evaluate_skill_effects(unit, results, effects, cache);
  if (useful && (rec.flags_87 & 0x40) == 0) {
    room.drop_if([](const direction_result_t& result) { return !(result.useful_count > 0); });
    if (results.empty()) return aim;
  }

  // 28. to 32.
  sort_exclusions(targets.excluded);
  // The effects are on loan for this call, so these pointers serve the ranking and the pick below
  // and must not be used after it returns.
  targets.usefulness = {useful, &unit, &effects, &cache};
  rank_results(choice, rec, targets, room);
  keep_best_results(rec, room);
  if (results.empty()) return aim;
  choose_main_target(choice, rec, targets, results, dir_independent);
  // Read after choose_main_target, which may have replaced the direction of the first result.
  aim.dir = results.front().dir;
  // find is used instead of the index operator so that a direction without a registered target
  // does not gain an empty entry.
  const auto registered = targets.main_targets.find(aim.dir);
  if (registered != targets.main_targets.end()) aim.main_target = registered->second;
  return aim;
}

}  // namespace velkor::battle::npc
