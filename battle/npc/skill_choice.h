#pragma once
// What one NPC skill choice carries from building its candidates to executing the chosen one:
// the call's inputs, the candidate list and its made entries, the generator copies and the
// directions to try.
#include <cstdint>
#include <list>
#include <memory>
#include <memory_resource>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/core/turn_memory.h"
#include "battle_records/mastered_skills.h"
#include "battle/npc/list_filters.h"
#include "battle/npc/relocation_guard.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::logic {
class ai_t;
class warpable_t;
class warping_t;
}  // namespace velkor::battle::logic

namespace velkor::battle::npc {

using skill_entry_t = info::masterinf_t::entry_t;

// The skill record flags the choice reads.
inline bool is_standard_attack(const info::skillinf_t& record) { return (record.flags_84 & 0x80) != 0; }
inline bool is_attack_substitute(const info::skillinf_t& record) { return (record.flags_80 & 0x40) != 0; }
inline bool has_ai_first(const info::skillinf_t& record) { return (record.flags_84 & 0x10) != 0; }
inline bool has_ai_usable(const info::skillinf_t& record) { return (record.flags_84 & 0x20) != 0; }
inline bool has_boss_priority(const info::skillinf_t& record) { return (record.flags_78 & 0x01) != 0; }
inline bool is_chained(const info::skillinf_t& record) { return (record.flags_80 & 0x02) != 0; }
inline bool is_unmemorized(const info::skillinf_t& record) { return (record.flags_76 & 0x01) != 0; }

// The candidate's skill id (0 without an entry) and its first record (null when it has none).
std::int32_t candidate_id(const info::skill_ref_t& candidate);
const info::skillinf_t* candidate_record(const info::skill_ref_t& candidate);

struct skill_choice_t {
  // The call's inputs, with the values derived from them: the controller (null for a unit
  // without one), `fixed`, `random_dir`, the boss bit and the caller's warp.
  skill_choice_t(act::orders_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                 unit::unit_t* player, std::int32_t mode, logic::warpable_t& warp, bool blind,
                 relocation_slot_t& relocation, std::int32_t direction, std::uint32_t min_candidates);

  act::orders_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::unit_t& unit;
  unit::unit_t* player;
  std::int32_t mode;
  logic::warpable_t& warp;
  bool blind;
  relocation_slot_t& relocation;
  std::int32_t direction;
  std::uint32_t min_candidates;

  logic::ai_t* ai = nullptr;
  bool fixed = false;
  bool random_dir = false;
  bool boss = false;
  bool warp_engaged = false;
  std::int32_t warp_dir = -1;
  // The skill passive 98 forces this call (0 none).
  std::int32_t forced = 0;
  std::shared_ptr<logic::warping_t> warping;
  // The candidates and the directions are lent by the turn memory, and the made entries take its
  // pool: every enemy and companion chooses a skill each turn.
  container_lender_t<candidates_t>::loan_t candidates_loan;
  container_lender_t<std::vector<std::int32_t>>::loan_t dirs_loan;
  candidates_t& candidates;
  // The entries the replacements and skill sets made; they live as long as the call, where they
  // were made (a list, which takes nothing from the pool until one is made: most calls make none).
  std::pmr::list<skill_entry_t> made_entries;
  Xorshift::xorshift_t<64> skill_copy;
  Xorshift::xorshift_t<64> search_copy;
  std::vector<std::int32_t>& dirs;
  bool full_search = false;
};

}  // namespace velkor::battle::npc
