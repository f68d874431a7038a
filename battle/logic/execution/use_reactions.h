#pragma once
// The answers a use provokes, decided per target while the use resolves: the target's counter
// (passive 90) or reaction skill (passive 140), the assists of other computer-controlled units
// (passive 126), and the attacker cells that NPC targets remember. They are only queued on the
// battle system; the turn step carries them out.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/controllers.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::act {
struct subject_t;
}

namespace velkor::battle::logic {

class use_context_t;
class target_entry_t;

// The extras the turn step hands to a queued skill use.
inline constexpr std::int32_t kReactionSkillExtra = 0x76;
inline constexpr std::int32_t kAssistExtra = 232;

// What the reaction stage reads of one use; the executor fills it once and keeps it for every
// target. The attacker cells are collected on first need.
struct reaction_use_t {
  std::shared_ptr<unit::unit_t> user;
  const info::skillinf_t* base = nullptr;
  const info::skillinf_t* effective = nullptr;
  // Neither an item copy nor a preset; reaction skills also need the context's byte.
  bool reactions_allowed = false;
  bool reaction_skills_allowed = false;
  bool user_was_active = false;
  bool cells_collected = false;
  std::vector<cell_t> attacker_cells;
};

// Reactions are allowed when the use has neither an item copy nor a preset.
bool use_allows_reactions(const use_context_t& context);
reaction_use_t make_reaction_use(std::shared_ptr<unit::unit_t> user, const info::skillinf_t& base,
                                 const info::skillinf_t& effective, const use_context_t& context,
                                 bool reaction_skill_byte, bool user_was_active);
// The same into `use`, whose cell list keeps its room: every use of every turn makes one.
void make_reaction_use_into(reaction_use_t& use, std::shared_ptr<unit::unit_t> user, const info::skillinf_t& base,
                            const info::skillinf_t& effective, const use_context_t& context,
                            bool reaction_skill_byte, bool user_was_active);

// Exactly one of the two has a non-zero low byte of its type flags.
bool on_other_side(const unit::unit_t& user, const unit::unit_t& target);

struct target_reactions_t {
  bool countered = false;
  bool reaction_skill = false;
  // The chosen reaction entry asks for the target's condition change to be worded.
  bool log_condition_change = false;
  std::int32_t assists = 0;
};

// Every answer of one target after its compute calls: counter, else reaction skill; assists;
// attacker memory. `pushed` tells that the target's two unit states differ (it was moved);
// `reaction_value` is the target snapshot's reaction value.
target_reactions_t queue_target_reactions(system_t& world, reaction_use_t& use,
                                          const std::shared_ptr<unit::unit_t>& target, bool pushed,
                                          std::int32_t reaction_value);

// The same for a handled target: it was pushed when its unit left the area its record holds; a
// chosen reaction entry that asks for it leaves the target's condition change pending.
target_reactions_t queue_target_reactions(system_t& world, reaction_use_t& use, const act::subject_t& record,
                                          target_entry_t& target);

// The reaction-skill choice of one target; the battle stream moves exactly one step.
// Answers the queued entry's passive, null when none was queued.
const info::passiveinf_t* queue_reaction_skill(system_t& world, const std::shared_ptr<unit::unit_t>& user,
                                               const std::shared_ptr<unit::unit_t>& target);

// The assistants that take part: an NPC with a full gauge and passive 126, in the player's and
// the target's room, the target within its scope and its skills' reach.
std::int32_t queue_assists(system_t& world, const unit::unit_t& user,
                           const std::shared_ptr<unit::unit_t>& target);

// Adds the cells to the NPC's remembered attacker cells, newest first, at most 4.
void remember_attacker_cells(ai_t& memory, const std::vector<cell_t>& cells);

}  // namespace velkor::battle::logic
