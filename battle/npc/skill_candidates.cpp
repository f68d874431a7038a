/*
 * Builds the list of skills an NPC may try this turn and the directions to try them in. A copy of
 * the unit's skill list is rewritten by passives, cut down by mode, lock and usage rules, and
 * given up early when no foe is near enough or in view. What survives is ordered with draws from a
 * copy of the AI's generator, then sorted by priority and stripped of the skill used last. All
 * steps share one `skill_choice_t`, and their order matters, since later ones read the forced
 * skill, the generator copies and the shrunken list left by earlier ones.
 */
#include "battle/npc/skill_candidates.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_kinds.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/passives/passive_filter.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/logic/movement/warpable.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/skills.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::npc {

namespace {

constexpr std::int32_t kAbsentSkillId = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kPlainAttackAction = 0x22000001;
constexpr std::int32_t kUnlimitedReach = 0x7fffffff;
constexpr std::int32_t kSkillSetKind = 40;
constexpr std::int32_t kAttackRecordKind = 2;

// Skill slots mark "no skill" in two ways, 0 and the smallest int32, and both must be ruled out
// before an id is used.
bool present_id(std::int32_t id) { return id != 0 && id != kAbsentSkillId; }

// Byte 0x45 bit 6 of the unit's information record: the unit skips the reach and target tests.
bool skips_target_tests(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 0x45) & 0x40) != 0; }

bool has_candidate(const candidates_t& candidates, std::int32_t id) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [id](const info::skill_ref_t& c) { return candidate_id(c) == id; });
}

// Runs twice in the build: once on the unit's own list and again after a skill set is expanded,
// since the set's members were not in the list the first time.
void keep_move_permitted(skill_choice_t& choice) {
  if (!choice.warp_engaged) return;
  std::erase_if(choice.candidates, [](const info::skill_ref_t& c) {
    const info::skillinf_t* record = candidate_record(c);
    return record == nullptr || !logic::is_move_permitted(*record);
  });
}

// The area grown by `reach` on all four sides overlaps `other`; the sums cannot overflow.
bool within_reach(const grid_rect_t& area, std::int32_t reach, const grid_rect_t& other) {
  // For a unit on cell 4 (x0 = 4, x1 = 5) with reach 2, a foe on cell 6 passes because 6 < 7,
  // while one on cell 7 does not.
  const std::int64_t r = reach;
  return other.x0 < area.x1 + r && area.x0 - r < other.x1 && other.z0 < area.z1 + r && area.z0 - r < other.z1;
}

// Without a floor the answer is 0, which a selector-1 record with p1 = 0 then matches.
std::uint8_t stage_byte_2(const system_t& world) {
  if (!world.floor_state || world.floor_state->floor == nullptr) return 0;
  const terrain_t terrain = get_terrain(*world.floor_state->floor);
  return logic::byte_at(&terrain.field, 2);
}

bool living_unit_of_info(const system_t& world, std::int32_t info_id) {
  for (const auto& [serial, unit] : world.units)
    if (unit && unit->info != nullptr && unit->info->id == info_id && unit->get_raw_hp() >= 1.0) return true;
  return false;
}

// Selectors 2 and 3 are exact opposites, also without a world: 2 then fails and 3 holds. Selector
// 1 compares only the low byte of p1.
bool replacement_applies(const skill_choice_t& choice, std::int32_t selector, std::int32_t p1) {
  const system_t* world = choice.unit.owner;
  switch (selector) {
    case 0:
      return true;
    case 1:
      return world != nullptr && stage_byte_2(*world) == static_cast<std::uint8_t>(p1);
    case 2:
      return world != nullptr && living_unit_of_info(*world, p1);
    case 3:
      return world == nullptr || !living_unit_of_info(*world, p1);
    default:
      return false;
  }
}

// Step 5: on the battle's first turns a passive-98 record may force one of the listed skills.
void choose_opening_skill(skill_choice_t& choice, logic::ai_t& ai) {
  const system_t* world = choice.unit.owner;
  if (world == nullptr || world->turn.turn_count > 1 || !choice.unit.has_passive(98)) return;
  // The draws come from a local copy, so the controller's search generator does not move, whether
  // or not a skill is forced.
  Xorshift::xorshift_t<64> roll = ai.search_rng;
  for (const auto& [record, count] : choice.unit.collect_passives(98)) {
    const std::int32_t skill = logic::passive_value(*record, 1);
    // Records that name no listed skill are passed over before the draw, so they use up no random
    // value and do not shift the odds of the records after them.
    if (skill == 0 || !has_candidate(choice.candidates, skill)) continue;
    if (roll.test_probability(logic::passive_real(*record, 1))) {
      // The first record to succeed wins. The other candidates stay in the list, but a forced
      // skill lets the choice through both the reach gate and the scope gate.
      choice.forced = skill;
      return;
    }
  }
}

// Step 6: a boss's once-only skills.
void drop_once_only_skills(skill_choice_t& choice, logic::ai_t& ai) {
  if (!choice.boss || !choice.unit.has_passive(141)) return;
  std::set<std::int32_t> once_only;
  choice.unit.each_passive(
      141, [&once_only](const info::passiveinf_t& record) { return collect_once_only(record, once_only); });
  const bool npc = is_npc_kind(choice.unit);
  if (npc) ai.once_only_tracked = true;
  std::erase_if(choice.candidates, [&](const info::skill_ref_t& c) {
    const std::int32_t id = candidate_id(c);
    // For an NPC a listed skill goes only once its id is among the used ones. A boss of another
    // kind has no such memory to consult here and loses every listed skill at once.
    return once_only.count(id) != 0 && (!npc || ai.used_once_skills.count(id) != 0);
  });
}

// Step 8: skills kept to one mode.
void keep_mode_skills(skill_choice_t& choice) {
  if (choice.mode == 0) return;
  std::erase_if(choice.candidates, [&choice](const info::skill_ref_t& c) {
    if (c.entry == nullptr) return true;
    const info::skillinf_t* record = candidate_record(c);
    if (record == nullptr) return false;
    const std::uint8_t modes = logic::byte_at(record, 77);
    // Bit 0x40 ties a skill to mode 1 and bit 0x80 to mode 2. With 0x40 alone, mode 2 drops the
    // skill; with both bits set, modes 1 and 2 each drop it and only mode 0 leaves it in.
    return ((modes & 0x40) != 0 && choice.mode != 1) || ((modes & 0x80) != 0 && choice.mode != 2);
  });
}

// Step 9: a companion of a player holding back attacks keeps no skill with an attack record.
void drop_locked_attacks(skill_choice_t& choice) {
  const bool companion = (logic::side_byte_a(choice.unit) & 0x02) != 0;
  if (!companion || choice.player == nullptr || choice.player->attack_lock == 0) return;
  std::erase_if(choice.candidates, [](const info::skill_ref_t& c) {
    if (c.entry == nullptr) return true;
    // Every record of the skill is searched, not just the first: a skill whose second effect is an
    // attack is dropped as well.
    return std::ranges::any_of(info::equal_range_skillinf(c.entry->skill_id),
                               [](const info::skillinf_t& r) { return r.effect_kind == kAttackRecordKind; });
  });
}

// Step 10: someone must stand within the list's reach.
bool reach_gate(skill_choice_t& choice, std::int32_t reach) {
  unit::unit_t& unit = choice.unit;
  // Three cases need nobody nearby: a unit exempt from target tests, a list of unlimited reach,
  // and a skill forced in step 5.
  if (skips_target_tests(unit) || reach >= kUnlimitedReach || choice.forced != 0) return true;
  system_t* world = unit.owner;
  if (logic::side_byte_b(unit) != 0) {
    if (choice.player != nullptr && logic::is_active_unit(*choice.player) &&
        within_reach(unit.area, reach, choice.player->area))
      return true;
    if (world != nullptr && logic::any_unit_in_widened_area(*world, unit.area, reach)) return true;
    // With no one in reach a common enemy gives up. A boss goes on, but only with its priority
    // skills, so this gate also shortens the candidate list.
    if (!choice.boss) return false;
    std::erase_if(choice.candidates, [](const info::skill_ref_t& c) {
      const info::skillinf_t* record = candidate_record(c);
      return record == nullptr || !has_boss_priority(*record);
    });
    return !choice.candidates.empty();
  }
  // Among units that are not enemies, only a companion without an engaged warp has to find a foe
  // in reach.
  if (choice.warp_engaged || (logic::side_byte_a(unit) & 0x02) == 0) return true;
  if (world == nullptr) return false;
  for (const unit_entry_t* entry : world->unit_walk()) {
    const std::shared_ptr<unit::unit_t>& other = entry->second;
    // A living, non-special enemy counts as a foe. It must also be active, unless the choice is
    // fixed by blindness or a given direction.
    if (!other || logic::side_byte_b(*other) == 0 || other->get_raw_hp() < 1.0) continue;
    if (logic::is_special_unit(*other)) continue;
    if (!choice.fixed && !logic::is_active_unit(*other)) continue;
    if (within_reach(unit.area, reach, other->area)) return true;
  }
  return false;
}

// The room is taken from the origin cell of the area alone; -1 also stands for a missing floor.
std::int32_t room_of_unit_area(const system_t& world, const unit::unit_t& unit) {
  if (!world.stratum || !world.stratum->structure) return -1;
  return world.stratum->structure->room_index_at({unit.area.x0, unit.area.z0});
}

// Step 11: a common enemy with a skill that reaches past its standard attack must see someone.
bool scope_gate(skill_choice_t& choice) {
  unit::unit_t& unit = choice.unit;
  if (logic::side_byte_b(unit) == 0 || choice.boss || skips_target_tests(unit) || choice.forced != 0)
    return true;
  const bool reaching =
      std::any_of(choice.candidates.begin(), choice.candidates.end(), [&unit](const auto& c) {
        const info::skillinf_t* record = candidate_record(c);
        // A standard attack is the yardstick itself, whichever range id its record names.
        if (record == nullptr || is_standard_attack(*record)) return false;
        // A record that names the standard attack range borrows the id of the unit's own normal
        // attack, so the skill reaches further only if that attack is not the plain one.
        const std::int32_t invoked = record->attack_id == logic::kStandardAttackRange
                                         ? unit.get_normal_attack().attack_id
                                         : record->attack_id;
        return invoked != kPlainAttackAction;
      });
  // With nothing but plain-range skills the reach gate has already settled the matter, and sight
  // is not tested.
  if (!reaching) return true;
  system_t* world = unit.owner;
  if (world == nullptr) return false;
  const std::int32_t room = room_of_unit_area(*world, unit);
  const unit::vision_t vision = unit.get_vision();
  const logic::scope_t scope{vision.range, vision.see_all};
  const std::shared_ptr<unit::player_unit_t> player = world->get_player();
  if (player && logic::is_active_unit(*player) && logic::is_within_scope(unit, *player, room, scope))
    return true;
  return logic::any_unit_within_scope(*world, unit, room, scope);
}

// Step 14: keep, reverse or shuffle by bits 0..1 of the high word of the copy's state.
void order_by_generator(skill_choice_t& choice) {
  // A high word of 6 gives 6 & 3 = 2 and reverses the list; 0 keeps it, 1 and 3 shuffle. Only the
  // shuffle draws from the copy, so the later draws depend on which case was taken.
  const auto order_mode = static_cast<std::uint32_t>(choice.skill_copy.state() >> 32) & 3u;
  if (order_mode == 2) std::reverse(choice.candidates.begin(), choice.candidates.end());
  if (order_mode == 1 || order_mode == 3)
    shuffle_forward(choice.candidates.begin(), choice.candidates.end(), choice.skill_copy);
}

bool standard_attack_candidate(const info::skill_ref_t& c) {
  const info::skillinf_t* record = candidate_record(c);
  return record != nullptr && is_standard_attack(*record);
}

// Step 15's second pass: an attack substitute after a standard attack moves before it.
void put_substitutes_first(candidates_t& candidates) {
  // The size of the list serves as "no standard attack seen yet".
  std::size_t standard = candidates.size();
  for (std::size_t at = 0; at < candidates.size(); ++at) {
    const info::skillinf_t* record = candidate_record(candidates[at]);
    if (record == nullptr) continue;
    if (is_standard_attack(*record)) {
      standard = at;
    } else if (is_attack_substitute(*record) && standard != candidates.size()) {
      // This is a swap, not an insertion: standard, other, substitute becomes substitute, other,
      // standard. `standard` then follows the attack to its new place, so a further substitute
      // also gets ahead of it.
      std::swap(candidates[standard], candidates[at]);
      standard = at;
    }
  }
}

// Step 15's boss pass: skills sure to be used, not standard attacks, go first.
bool sure_skill(const info::skill_ref_t& c) {
  const info::skillinf_t* record = candidate_record(c);
  return c.entry != nullptr && c.entry->rate >= 100.0f && record != nullptr && !is_standard_attack(*record);
}

// Step 18: the directions to try.
void list_directions(skill_choice_t& choice) {
  // A fixed choice needs no search list, so the function leaves before any draw.
  if (choice.fixed) return;
  if (choice.warp_engaged) {
    choice.dirs = {choice.warp_dir};
    return;
  }
  choice.dirs = {0, 1, 2, 3, 4, 5, 6, 7};
  // The shuffle continues on the same generator copy that ordered the skills, so an extra or
  // missing draw earlier changes the direction order too.
  shuffle_forward(choice.dirs.begin(), choice.dirs.end(), choice.skill_copy);
  if (logic::side_byte_a(choice.unit) != 0) {
    // The facing goes to the front after the shuffle; the other way round, the shuffle would
    // scatter it again.
    move_facing_first(choice.dirs, choice.unit.dir);
  } else {
    choice.full_search = !choice.random_dir;
  }
}

}  // namespace

// Gathers the turn's arguments and derives the flags the steps branch on; `fixed` holds for a
// blind unit or a given direction. `ai` can be null when the unit has no AI controller, and the
// caller must check that before the build, which dereferences it. `candidates` and `dirs` refer
// into the two loans, so they are usable only while those loans are held.
skill_choice_t::skill_choice_t(act::orders_t& orders, std::shared_ptr<act::action_t>& action,
                               unit::unit_t& unit, unit::unit_t* player, std::int32_t mode,
                               logic::warpable_t& warp, bool blind, relocation_slot_t& relocation,
                               std::int32_t direction, std::uint32_t min_candidates)
    : orders(orders),
      action(action),
      unit(unit),
      player(player),
      mode(mode),
      warp(warp),
      blind(blind),
      relocation(relocation),
      direction(direction),
      min_candidates(min_candidates),
      ai(is_npc_kind(unit) ? static_cast<unit::npc_unit_t&>(unit).get_ai()
                           : dynamic_cast<logic::ai_t*>(&unit.get_controller())),
      fixed(blind || direction != -1),
      random_dir(unit.has_passive(26)),
      boss((logic::side_byte_b(unit) & 0x02) != 0),
      warp_engaged(warp.moved),
      warp_dir(warp.to.facing),
      candidates_loan(turn_memory_of(unit.owner).skill_lists.lend()),
      dirs_loan(turn_memory_of(unit.owner).number_lists.lend()),
      candidates(*candidates_loan),
      made_entries(turn_pool(unit.owner)),
      dirs(*dirs_loan) {}

std::int32_t candidate_id(const info::skill_ref_t& candidate) { return logic::candidate_skill_id(candidate); }

// Null means either an empty entry or an unknown skill id. The filters differ in which of the two
// they drop, so each one tests for itself.
const info::skillinf_t* candidate_record(const info::skill_ref_t& candidate) {
  return candidate.entry != nullptr ? info::find_skillinf(candidate.entry->skill_id) : nullptr;
}

bool apply_skill_replacement(skill_choice_t& choice, const info::passiveinf_t& record) {
  const float r2 = logic::passive_real(record, 2);
  // The 0.1 absorbs small rounding errors before truncation: 1.95 becomes 2.05 and selects 2,
  // while 1.0 becomes 1.1 and still selects 1.
  const double shifted = static_cast<double>(r2) + 0.1;
  // NaN and values far outside 0..3 select nothing.
  if (!(shifted >= 0.0 && shifted < 4.0)) return false;
  const auto selector = static_cast<std::int32_t>(shifted);
  if (!replacement_applies(choice, selector, logic::passive_value(record, 1))) return false;
  const std::int32_t from = logic::passive_value(record, 2);
  const std::int32_t to = logic::passive_value(record, 3);
  const auto is_from = [from](const info::skill_ref_t& c) { return candidate_id(c) == from; };
  // With a target skill the record replaces `from`, or simply adds `to` when `from` is absent or
  // not in the list. Without one it only removes `from`.
  if (present_id(to)) {
    bool flag = true;
    if (present_id(from) && has_candidate(choice.candidates, from)) {
      // The newcomer inherits the active flag, which must be read before the old entries are
      // erased. It is set if any of them was active.
      flag = std::any_of(choice.candidates.begin(), choice.candidates.end(),
                         [&](const info::skill_ref_t& c) { return is_from(c) && c.active; });
      std::erase_if(choice.candidates, is_from);
    }
    // p4 packs two 16-bit numbers: 0x0003000A yields 10 from the low half and 3 from the high
    // half.
    const auto values = static_cast<std::uint32_t>(logic::passive_value(record, 4));
    choice.made_entries.push_back({to, static_cast<std::int16_t>(values & 0xFFFFu),
                                   static_cast<std::int16_t>(values >> 16), logic::passive_real(record, 1)});
    // The candidate stores the address of the new entry, so `made_entries` must not move its
    // elements as it grows and must live as long as the list.
    choice.candidates.push_back({&choice.made_entries.back(), 0, flag});
  } else if (present_id(from)) {
    std::erase_if(choice.candidates, is_from);
  }
  return false;
}

void expand_skill_set(skill_choice_t& choice) {
  candidates_t& candidates = choice.candidates;
  // Only the first set in the list is opened. Its members go to the end and are not opened in
  // turn.
  const auto set = std::find_if(candidates.begin(), candidates.end(), [](const info::skill_ref_t& c) {
    const info::skillinf_t* record = candidate_record(c);
    return record != nullptr && record->effect_kind == kSkillSetKind;
  });
  if (set == candidates.end()) return;
  // The entry is copied and the record looked up before the erase, which invalidates `set`.
  const skill_entry_t removed = *set->entry;
  const info::skillinf_t& record = *candidate_record(*set);
  candidates.erase(set);
  for (int i = 0; i < 4; ++i) {
    const std::int32_t id = record.params[i];
    if (!present_id(id)) continue;
    const float factor = record.factors[i];
    // The factor scales the set's own rate: 50 with factor 0.5 gives 25. A NaN factor means no
    // scaling and keeps 50.
    const float rate = std::isnan(factor) ? removed.rate : removed.rate * factor;
    choice.made_entries.push_back({id, removed.from, removed.to, rate});
    candidates.push_back({&choice.made_entries.back(), 0, true});
  }
}

// The passes run from weakest to strongest, each able to undo the order of the one before. The
// result tells the caller whether the memory of the last skill must be kept; false allows it to be
// forgotten at random.
bool order_by_priority(skill_choice_t& choice) {
  candidates_t& candidates = choice.candidates;
  bool keep_memo = true;
  if (choice.unit.has_passive(93)) {
    keep_memo = false;
    // A stable partition sends standard attacks to the back and leaves the order from step 14
    // intact within both groups.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const info::skill_ref_t& c) { return !standard_attack_candidate(c); });
  }
  if ((unit::info_byte(choice.unit.info, 0x4a) & 0x10) != 0 && candidates.size() >= 2)
    put_substitutes_first(candidates);
  if (choice.boss) {
    // For a boss this overrides the false set by passive 93, so a boss does not forget its last
    // skill at random.
    keep_memo = true;
    two_cursor_partition(candidates.begin(), candidates.end(), sure_skill);
  }
  return keep_memo;
}

bool build_skill_candidates(skill_choice_t& choice) {
  unit::unit_t& unit = choice.unit;
  logic::ai_t& ai = *choice.ai;
  logic::warpable_t& warp = choice.warp;

  // 1.
  if (!warp.free && !warp.may_act(unit)) return false;
  if (choice.warp_engaged) choice.warping = warp.make_warping();

  // 2.
  const std::shared_ptr<const unit::skill_list_t> list = unit.get_skill_list();
  std::int32_t reach = 0;
  if (list) {
    // This is a copy, so the filters below leave the unit's shared skill list untouched.
    choice.candidates = list->skills;
    reach = list->usable;
  }
  // Nothing computes the list's reach for it yet: without it every enemy would have to overlap
  // its foe, so the reach of its skills is measured here.
  if (reach == 0) {
    const auto ids = turn_memory_of(unit.owner).number_lists.lend();
    // The ids are taken before any filter has run, so the measured reach may come from a skill
    // that is dropped later.
    for (const info::skill_ref_t& c : choice.candidates) ids->push_back(candidate_id(c));
    reach = logic::skill_reach_radius(*ids, unit);
  }
  keep_move_permitted(choice);

  // 3.
  if (choice.fixed) {
    // A fixed choice is left with attack-like skills; those without a record go as well.
    std::erase_if(choice.candidates, [](const info::skill_ref_t& c) {
      const info::skillinf_t* record = candidate_record(c);
      return record == nullptr || !is_attack_like(*record);
    });
  }

  // 4.
  if (unit.has_passive(123))
    unit.each_passive(123, forward_each([&choice](const info::passiveinf_t& record) {
                        apply_skill_replacement(choice, record);
                      }));

  // 5. to 8.
  choose_opening_skill(choice, ai);
  drop_once_only_skills(choice, ai);
  logic::filter_skill_candidates(unit, choice.candidates);
  keep_mode_skills(choice);

  // 9.
  drop_locked_attacks(choice);

  // 10. and 11.
  if (!reach_gate(choice, reach) || !scope_gate(choice)) return false;

  // 12. and 13.
  choice.skill_copy = ai.skill_rng;
  // Both copies are taken after the gates and start from the controller's present state. The
  // opening roll in step 5 used a copy of its own and does not shift them.
  choice.search_copy = ai.search_rng;
  // The expansion must precede the ordering, so that the members of a set are shuffled and ranked
  // together with the rest.
  if ((unit::info_byte(unit.info, 0x45) & 0x80) != 0) {
    expand_skill_set(choice);
    std::erase_if(choice.candidates,
                  [](const info::skill_ref_t& c) { return candidate_record(c) == nullptr; });
    keep_move_permitted(choice);
  }

  // 14. and 15.
  order_by_generator(choice);
  const bool keep_memo = order_by_priority(choice);

  // 16.
  if (choice.min_candidates != 2) {
    // A standard attack stays even at rate 0. A NaN rate fails the comparison and counts as not
    // positive.
    std::erase_if(choice.candidates, [](const info::skill_ref_t& c) {
      const bool positive = c.entry != nullptr && c.entry->rate > 0.0f;
      return !positive && !standard_attack_candidate(c);
    });
  }

  // 17.
  if (choice.candidates.size() >= choice.min_candidates && ai.last_skill != 0) {
    const std::int32_t last = ai.last_skill;
    // Every entry with that id goes. With a minimum of 3, candidates A, B, C and last skill B
    // leave A and C; with only A and B the list is too short and B may be repeated.
    std::erase_if(choice.candidates, [last](const info::skill_ref_t& c) { return candidate_id(c) == last; });
    // When the memo must be kept, the short circuit skips the draw as well, which leaves the
    // generator copy one step behind for the direction shuffle.
    if (!keep_memo && choice.skill_copy.test_probability(0.2)) ai.last_skill = 0;
  }

  // 18. and 19.
  list_directions(choice);
  // An empty list makes the caller report that no skill was used.
  return !choice.candidates.empty();
}

}  // namespace velkor::battle::npc
