/*
 * Decides how a target and the units around it answer a skill use, and queues each answer on
 * world.reactions without running it. make_reaction_use gathers the facts of the use, then
 * queue_target_reactions takes one target at a time: first the counter of passive 90, then a
 * reaction skill of passive 140, then assists, and last the memory of the attacker's cells. A
 * counter shuts out the reaction skill and the assists for that target, while a reaction skill
 * leaves the assists open. The same reaction_use_t is passed for every target of a use, since it
 * caches the user's cells.
 */
#include "battle/logic/execution/use_reactions.h"

#include <algorithm>
#include <map>

#include "battle/act/action.h"
#include "battle/core/system.h"
#include "battle/logic/passives/passive_filter.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/context/use_context.h"
#include "battle/stratum/floor_holder.h"
#include "battle/unit/player.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kNoSkill = static_cast<std::int32_t>(0x80000000u);

std::uint8_t low_type_byte(const unit::unit_t& unit) { return static_cast<std::uint8_t>(unit.type); }

// The 31-bit outputs of the private generator, for the uniform draws of the shuffle.
struct private_source_t {
  // Held by reference, so the shuffle continues the sequence the chance rolls began instead of
  // repeating it.
  xorshift32_t& generator;
  std::uint32_t next() { return generator.next31(); }
};

// A null skill is allowed and is how the counter of passive 90 is queued; reaction skills and
// assists name theirs and mark themselves through extra.
void queue(system_t& world, const std::shared_ptr<unit::unit_t>& reactor,
           const std::shared_ptr<unit::unit_t>& target, const info::skillinf_t* skill, std::int32_t extra) {
  world.reactions.push_back({reactor, target, 0, skill, extra});
}

std::int32_t room_of(const system_t& world, const unit::unit_t& unit) {
  // Answers -1 when no floor is loaded. Only the first corner cell of the area is looked up, so a
  // large unit counts for the room of that corner.
  const stratum::floor_structure_t* floor = world.stratum ? world.stratum->structure.get() : nullptr;
  return floor != nullptr ? floor->room_index_at({unit.area.x0, unit.area.z0}) : -1;
}

// King-move distance between two areas (0 when they touch or overlap).
std::int32_t area_gap(const grid_rect_t& a, const grid_rect_t& b) {
  // The far edges are exclusive, so areas side by side give 1: x 2..3 against 3..4 is 3 - 3 + 1.
  // The sums are made in 64 bits and capped before narrowing.
  const std::int64_t dx =
      std::max<std::int64_t>({0, std::int64_t{b.x0} - a.x1 + 1, std::int64_t{a.x0} - b.x1 + 1});
  const std::int64_t dz =
      std::max<std::int64_t>({0, std::int64_t{b.z0} - a.z1 + 1, std::int64_t{a.z0} - b.z1 + 1});
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(dx, dz), INT32_MAX));
}

bool assistant_takes_part(system_t& world, unit::unit_t& assistant, const unit::unit_t& target,
                          const std::vector<std::int32_t>& skills) {
  const std::shared_ptr<unit::unit_t> player = world.get_player();
  if (!player) return false;
  const std::int32_t room = room_of(world, assistant);
  // The assistant, the player and the target must share one room. The -1 test comes first, or
  // three units outside any room would pass as being together.
  if (room == -1 || room_of(world, *player) != room || room_of(world, target) != room) return false;
  if (!is_within_scope(assistant, target, room, scope_t{assistant.get_vision().range, false})) return false;
  return area_gap(assistant.area, target.area) <= skill_reach_radius(skills, assistant);
}

// The assist skills of a passive-126 holder, each once (with its smallest value), by skill id.
std::vector<std::int32_t> assist_skills(const unit::unit_t& unit) {
  std::map<std::int32_t, std::int32_t> smallest;
  unit.each_passive(126, [&smallest](const info::passiveinf_t& entry) {
    const auto value = static_cast<std::int16_t>(int_at(&entry, 16));
    for (std::size_t offset : {20u, 24u, 28u}) {
      const std::int32_t skill = int_at(&entry, offset);
      // The first empty slot ends the entry, so a skill placed after a gap is not read.
      if (skill == kNoSkill) break;
      const auto [at, fresh] = smallest.try_emplace(skill, value);
      if (!fresh) at->second = std::min<std::int32_t>(at->second, value);
    }
    return false;
  });
  // The map yields the skills in order of id, so the later draw picks the same skill whatever
  // order the passives are visited in.
  std::vector<std::int32_t> skills;
  for (const auto& [skill, value] : smallest) skills.push_back(skill);
  return skills;
}

}  // namespace

bool use_allows_reactions(const use_context_t& context) {
  // A use from an item copy or with a floor object's record raises no counter, reaction skill or
  // assist.
  return !context.item_copy && context.floor_object_record == nullptr;
}

reaction_use_t make_reaction_use(std::shared_ptr<unit::unit_t> user, const info::skillinf_t& base,
                                 const info::skillinf_t& effective, const use_context_t& context,
                                 bool reaction_skill_byte, bool user_was_active) {
  reaction_use_t use;
  make_reaction_use_into(use, std::move(user), base, effective, context, reaction_skill_byte, user_was_active);
  return use;
}

void make_reaction_use_into(reaction_use_t& use, std::shared_ptr<unit::unit_t> user, const info::skillinf_t& base,
                            const info::skillinf_t& effective, const use_context_t& context,
                            bool reaction_skill_byte, bool user_was_active) {
  use.user = std::move(user);
  // Only the addresses are kept, so both records must outlive the reaction_use_t.
  use.base = &base;
  use.effective = &effective;
  use.reactions_allowed = use_allows_reactions(context);
  use.reaction_skills_allowed = use.reactions_allowed && reaction_skill_byte;
  use.user_was_active = user_was_active;
  // A reused object must forget the cells of its last use, or targets would be told of a place the
  // user has left.
  use.cells_collected = false;
  use.attacker_cells.clear();
}

bool on_other_side(const unit::unit_t& user, const unit::unit_t& target) {
  // Sides are told by whether the low type byte is zero: 0x01 and 0x02 stand together, while 0x200
  // has a zero low byte and stands against both.
  return (low_type_byte(user) != 0) != (low_type_byte(target) != 0);
}

const info::passiveinf_t* queue_reaction_skill(system_t& world, const std::shared_ptr<unit::unit_t>& user,
                                               const std::shared_ptr<unit::unit_t>& target) {
  // The rolls and the shuffle run on a private generator seeded with the stream's word, so the
  // battle stream moves exactly one step however many entries are rolled.
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), rule_stream_t::reaction);
  // The seed is taken before the word advances. The word moves on even when no entry passes its
  // roll.
  const std::uint32_t seed = word;
  xorshift32_t stream(word);
  stream.next();
  word = stream.state();
  xorshift32_t generator(seed);

  // Picks which of three chances applies by the user's type: offset 32 with bit 0x01, offset 40
  // with bit 0x200, offset 36 otherwise. Bit 0x01 wins when both are set.
  const std::size_t column = (user->type & 0x01) != 0 ? 0 : (user->type & 0x200) != 0 ? 2 : 1;
  std::vector<const info::passiveinf_t*> candidates;
  target->each_passive(140, [&](const info::passiveinf_t& entry) {
    const double p = float_at(&entry, 32 + 4 * column);
    // Only chances between 0 and 1 draw a number. A chance of 1 or more always passes and one of 0
    // never does, and neither moves the private generator.
    if (p >= 1.0 || (p > 0.0 && p > generator.canonical_real())) candidates.push_back(&entry);
    return false;
  });
  filter_reaction_passives(*target, candidates);
  if (candidates.empty()) return nullptr;
  private_source_t source{generator};
  // The walk below stops at the first entry that fits, so without the shuffle the earliest passive
  // would win every time. A single candidate needs no draw.
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const auto j = draw_uniform_int_from(source, 0, static_cast<std::int32_t>(i), 0x7FFFFFFFu);
    std::swap(candidates[i], candidates[static_cast<std::size_t>(j)]);
  }
  for (const info::passiveinf_t* entry : candidates) {
    // An entry that is not allowed, has no skill record or fits neither case below gives way to
    // the next, so one call queues at most one skill.
    if (!follow_up_allowed(*target, int_at(entry, 16), int_at(entry, 20))) continue;
    const info::skillinf_t* skill = info::find_skillinf(int_at(entry, 16));
    if (skill == nullptr) continue;
    // Bit 0x20 sends the skill back at the user and needs opposite sides; bit 0x10 turns it on the
    // target itself. A skill with both goes at the user when it can and falls back to the target.
    if ((skill->flags_84 & 0x20) != 0 && on_other_side(*user, *target)) {
      queue(world, target, user, skill, kReactionSkillExtra);
      return entry;
    }
    if ((skill->flags_84 & 0x10) != 0) {
      queue(world, target, target, skill, kReactionSkillExtra);
      return entry;
    }
  }
  return nullptr;
}

std::int32_t queue_assists(system_t& world, const unit::unit_t& user,
                           const std::shared_ptr<unit::unit_t>& target) {
  const std::uint32_t stamp = world.turn.turn_count;
  // A new turn or a hit across sides starts a new call under this user's serial. A later hit
  // within one side in the same turn keeps the earlier call, so its serial can name another unit.
  if (world.last_assist_call.stamp != stamp || on_other_side(user, *target)) {
    world.last_assist_call = {stamp, user.serial};
  }
  std::int32_t queued = 0;
  for (const auto& [serial, unit] : world.units) {
    auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get());
    if (npc == nullptr) continue;
    // The user never assists itself; if it is an NPC, it stores the current call in its AI
    // instead, which is why the call is settled before the loop.
    if (unit.get() == &user) {
      ai_t* memory = npc->get_ai();
      memory->assist_stamp = world.last_assist_call.stamp;
      memory->assist_serial = world.last_assist_call.serial;
      continue;
    }
    // A full gauge: the unit stands at its gauge's maximum.
    if (unit->get_raw_hp() < unit->get_gauge_max_hp() || !unit->has_passive(126)) continue;
    const std::vector<std::int32_t> skills = assist_skills(*unit);
    if (skills.empty() || !assistant_takes_part(world, *unit, *target, skills)) continue;
    // Draws from the assistant's own generator and stores it back, so the next draw differs. A
    // unit turned away above has drawn nothing, which leaves its sequence unmoved.
    Xorshift::xorshift_t<64> generator = unit->generator();
    const std::uint32_t draw = generator.next();
    unit->set_generator(generator);
    // With skills 12 and 40, a draw of 7 gives 7 % 2 = 1 and picks 40. The list can't be empty
    // here, so the remainder is defined.
    const info::skillinf_t* skill = info::find_skillinf(skills[draw % skills.size()]);
    if (skill == nullptr) continue;
    queue(world, unit, target, skill, kAssistExtra);
    ++queued;
  }
  return queued;
}

void remember_attacker_cells(ai_t& memory, const std::vector<cell_t>& cells) {
  for (cell_t cell : cells) {
    // The newest cell stands in front and the oldest falls off: cells 1 to 6 leave 6, 5, 4, 3. An
    // attacker covering more than four cells is remembered by its last four.
    memory.attacker_cells.push_front(cell);
    if (memory.attacker_cells.size() > 4) memory.attacker_cells.pop_back();
  }
}

target_reactions_t queue_target_reactions(system_t& world, reaction_use_t& use,
                                          const std::shared_ptr<unit::unit_t>& target, bool pushed,
                                          std::int32_t reaction_value) {
  target_reactions_t result;
  const unit::unit_t& user = *use.user;
  // A target answers only a user of the other side, and not when it was pushed off its place.
  // Assists and the cell memory below don't depend on this.
  const bool answering = on_other_side(user, *target) && !pushed;
  bool reactions_done = false;
  if (use.reactions_allowed && answering && target->has_passive(90)) {
    const double p = passive_value_sum(*target, 90);
    // A sum of 1 or more counters without a roll, so the reaction stream moves only for an
    // uncertain one.
    if (p >= 1.0 || roll_chance(rule_stream_t::reaction, p)) {
      queue(world, target, use.user, nullptr, 0);
      result.countered = true;
      reactions_done = true;
    }
  }
  if (!reactions_done && use.reaction_skills_allowed && answering && (target->type & 0x200) != 0 &&
      reaction_value > 0 && target->has_passive(140)) {
    if (const info::passiveinf_t* chosen = queue_reaction_skill(world, use.user, target)) {
      result.reaction_skill = true;
      result.log_condition_change = int_at(chosen, 24) != 0;
    }
  }
  // Asks the base record, where the cell memory below asks the effective one.
  if (!reactions_done && use.reactions_allowed && (use.base->flags_84 & 0x02) != 0) {
    result.assists = queue_assists(world, user, target);
  }
  if ((use.effective->flags_84 & 0x20) != 0 && use.user_was_active) {
    // Collected once, for the first target that gets here, and reused for the rest, so all of them
    // remember the same place even if the user's area changes in between.
    if (!use.cells_collected) {
      use.cells_collected = true;
      for (std::int32_t z = user.area.z0; z < user.area.z1; ++z) {
        for (std::int32_t x = user.area.x0; x < user.area.x1; ++x) {
          use.attacker_cells.push_back(static_cast<cell_t>(to_grid_no({x, z})));
        }
      }
    }
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(target.get())) {
      remember_attacker_cells(*npc->get_ai(), use.attacker_cells);
    }
  }
  return result;
}

target_reactions_t queue_target_reactions(system_t& world, reaction_use_t& use, const act::subject_t& record,
                                          target_entry_t& target) {
  const grid_rect_t& now = target.unit->area;
  // The record holds the area the target had when it was written; a difference in any edge from
  // the unit's present area counts as a push and bars the counter and the reaction skill.
  const bool pushed = record.area.x0 != now.x0 || record.area.z0 != now.z0 || record.area.x1 != now.x1 ||
                      record.area.z1 != now.z1;
  const target_reactions_t result =
      queue_target_reactions(world, use, target.unit, pushed, target.reaction_value);
  // Only ever set here, so a note left by an earlier reaction is not wiped by one that changes no
  // condition.
  if (result.log_condition_change) target.condition_log_pending = 1;
  return result;
}

}  // namespace velkor::battle::logic
