#pragma once
// Companions joining the floor (during a use, outside one, or drawn from candidates) and units
// leaving it (companions dismissed, NPCs released), with their log lines and presentation.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/context/target_entry.h"
#include "vlib/records/game_records_level.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::data {
struct kept_valet_t;
}

namespace velkor::battle::logic {

// The condition a companion that joined from candidates keeps until it leaves.
inline constexpr std::int32_t kRecruitCondition = 0x2400002b;

// The placed unit (null when none) and the hold its appearance waits on: the presentation keeps
// the hold until the unit's moment comes.
struct join_result_t {
  std::shared_ptr<int> hold;
  std::shared_ptr<unit::unit_t> unit;
};

// Where a joining companion goes: the area it is placed next to (the placement anchor's when
// none) and a cell it takes instead of the search.
struct join_place_t {
  std::optional<grid_rect_t> position;
  std::optional<grid_point_t> alternative;
};

// 1 stored, -1 the race's record allows no stored level (byte 73 bit 2 clear, or no unit record),
// 0 no companion record. A summoned companion's record is registered through the same call.
std::int32_t update_valet_record(std::int32_t race, const info::level_record_t& level);

// The unit companions are placed next to when no position is given: the living player (the
// battle keeps no anchor list of its own).
std::shared_ptr<unit::unit_t> placement_anchor(system_t& system);
join_result_t place_companion(system_t& system, std::int32_t race, std::int32_t record_id,
                              const join_place_t& place, bool flag);

// Type 1: text 88 for ids 0 and 1, else 238 with the id's name; type 2: text 243 with the id's
// name; any other type: text 88. The new unit's name fills the unit tag.
log_text_t join_message(std::int32_t type, const unit::unit_t& unit, std::int32_t id);

// The use's target snapshots that the actions share; a join appends the newcomer's.
using owned_targets_t = std::vector<std::unique_ptr<target_entry_t>>;

// During a use: the newcomer becomes a target snapshot (handed back through `snapshot` when
// asked) and is presented through the use's act record.
std::shared_ptr<unit::unit_t> join_companion(system_t& system, act::action_t& action,
                                             owned_targets_t& targets, std::int32_t race,
                                             std::int32_t record_id, const join_place_t& place,
                                             std::int32_t type, std::int32_t id,
                                             target_entry_t** snapshot = nullptr);
// Outside a use: stand-alone orders, addressed to the unit in whose place the companion comes
// when there is one.
std::shared_ptr<unit::unit_t> make_valet_join_orders(act::orders_t& orders, system_t& system,
                                                     std::int32_t race, const join_place_t& place,
                                                     const unit::unit_t* source, std::int32_t id);

// The companion the dungeon state kept when its devil form left: back next to where it stood.
std::shared_ptr<unit::unit_t> join_kept_valet(act::orders_t& orders, system_t& system,
                                              const data::kept_valet_t& valet);

// A companion drawn by weight from a selector's candidates, with the level state to store.
struct candidate_join_t {
  std::int32_t selector = 0;
  std::int32_t excluded = 0;
  info::level_record_t level;
  join_place_t place;
  const unit::unit_t* source = nullptr;
  std::int32_t id = 0;
};
std::shared_ptr<unit::unit_t> join_companion_from_candidates(act::orders_t& orders, system_t& system,
                                                             const candidate_join_t& spec);

// Takes the recruit condition from a unit that holds passive 134.
void drop_recruit_condition(unit::unit_t& unit);

// Before a new companion comes in a use: each unit leaves with its line (unless quiet) and its
// hide sequence as suborders of the act record.
void dismiss_companions_in_action(system_t& system, act::action_t& action,
                                  const std::vector<std::shared_ptr<unit::unit_t>>& units, bool quiet);
// Outside a use: a companion leaves, an NPC is released.
void make_valet_release_orders(act::orders_t& orders, unit::unit_t& companion);
void make_enemy_release_orders(act::orders_t& orders, unit::unit_t& npc);
// The player's turn end: each listed companion leaves, its hug ended first.
void dismiss_companions(act::orders_t& orders, const std::vector<std::shared_ptr<unit::unit_t>>& units);
// A companion leaves, an enemy is released; any other unit stays (false).
bool release_unit(act::orders_t& orders, unit::unit_t& unit);

}  // namespace velkor::battle::logic
