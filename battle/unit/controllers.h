#pragma once
// The controllers a unit holds: the turn logic's memory of the unit. The player gets a pc_t,
// every computer-controlled unit an ai_t, any other unit a plain log_t.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle_records/weighted_pick.h"
#include "battle/unit/controller_step_tactics.h"
#include "vlib/noncopyable.h"
#include "vlib/random/xorshift.h"

class packed_node_t;

namespace velkor {
class tree_writer_t;
}

namespace velkor::info {
struct skillinf_t;
struct passiveinf_t;
}  // namespace velkor::info

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// A cell index of the current floor; kNoCell marks none.
using cell_t = std::uint32_t;
inline constexpr cell_t kNoCell = 0xFFFFFFFFu;

// A saved cell as a point of the current floor: the invalid point for a cell outside it (a
// saved cell is kept as read, since the floor may not exist yet when it is read).
inline grid_point_t cell_point(cell_t cell) { return from_grid_no(static_cast<stratum::grid_no>(cell)); }

// The state a generator falls back on when its saved form is missing or unreadable.
inline constexpr std::uint64_t kFallbackGeneratorState = 0x0139408D00000000ull;

using generator_t = Xorshift::xorshift_t<64>;

class log_t : public velkor::noncopyable {
 public:
  log_t() = default;
  virtual ~log_t() = default;
  // Called by the turn step before the unit's action pass.
  virtual void reset();

  bool moved = false;
  bool started = false;
  // Speed mark: read and cleared by the unit's controller-mark operation.
  std::int32_t mark = 0;
  std::int32_t history_clear_turn = -1;
  std::int32_t history_cleared_turn = -0x8000;
  // Most recent first, at most 8 (`push_history`).
  std::deque<cell_t> history;
  // Made on first need (`controller_rng`).
  std::shared_ptr<generator_t> rng;
  // While positive the unit steps as if it held passive 79.
  std::int32_t sense_turns = 0;

  // Kept for the condition code and not saved: the words that conditions 0x24000008, 0x24000009
  // and 0x24000012 leave on the controller.
  std::int32_t words[2] = {0, 0};
};

// The marker memory of the pending presentation state: the blind state and the markers shown.
struct seen_markers_t {
  std::int32_t blind = 0;
  std::pmr::set<std::int32_t> markers;
};

class pc_t : public log_t {
 public:
  std::shared_ptr<std::uint32_t> sight;
  bool alternate_turn = false;
  seen_markers_t seen;
  cell_t exit_cell = kNoCell;
  bool pending = false;
  const info::skillinf_t* command_arg = nullptr;
  std::uint32_t command = 0;
  // Serials of the traps noted under the player; made on first use.
  std::unique_ptr<std::set<std::int32_t>> known_traps;
  // Kept for the rules and not saved: whether the player's last use had targets, and the
  // serials of the targets its remembering skills (byte 83 bit 2) reached.
  bool last_use_had_targets = false;
  std::vector<std::int32_t> remembered_targets;

  // The saved "pc" array (11 elements); reading keeps initial values for what is missing.
  void write(tree_writer_t& array) const;
  static std::unique_ptr<pc_t> read(const packed_node_t& array);
};

// An NPC's pick among the unit ids of its passive-84 ranges, with the generator that made it.
struct spawn_pick_t {
  generator_t generator;
  std::uint32_t id = 0;
};

// The pick is made from the unit's seed generator; id 0 (and the generator as copied) when no
// range names a unit information record.
spawn_pick_t get_npc_spawn_passive(const unit::unit_t& unit);

class ai_t : public log_t {
 public:
  // Every generator at the fallback state: the controller of a unit being read.
  ai_t();
  // The unit's seed spread over the four streams, the stamps from the position memory.
  explicit ai_t(const unit::unit_t& unit);
  void reset() override;
  // The reverse-log action: the history becomes the neighbours of `position` not recently
  // visited, the waypoints the doorways not yet listed, and the goal is dropped.
  void reverse_log(const system_t& world, grid_point_t position);

  std::deque<cell_t> waypoints;
  cell_t goal_cell = kNoCell;
  generator_t move_rng;
  generator_t spare_rng;
  generator_t skill_rng;
  generator_t search_rng;
  std::unique_ptr<generator_t> attack_rng;
  bool acted = false;
  bool idle = false;
  bool waited = false;
  bool halted = false;
  bool alerted = false;
  bool marked = false;
  bool skip_action = false;
  bool interrupted = false;
  std::int32_t seen_turns = 0;
  std::int32_t last_skill = 0;
  std::int32_t roam_count = 0;
  std::int32_t pursuit_turns = 0;
  std::int32_t patrol_count = 0;
  std::int32_t flee_turns = 0;
  std::int32_t attack_streak = 0;
  std::int32_t motion_index = 0;
  std::unique_ptr<spawn_pick_t> spawn_pick;
  std::int32_t cooldown_turns = 0;
  cell_t follow_cell = 0;
  std::int32_t link_serial = 0;
  std::uint32_t link_turn = 0;
  std::int32_t reaction_stamp = 0;
  std::int32_t reaction_stamp_alt = 0;
  std::uint32_t traps_laid = 0;
  std::uint32_t summons_made = 0;
  std::uint32_t awareness_state = 0;
  bool engaged = false;
  std::deque<std::uint32_t> queued_ids;
  bool once_only_tracked = false;
  std::set<std::int32_t> used_once_skills;
  std::uint32_t hit_flags = 0;
  std::map<std::int32_t, std::int32_t> turn_pairs;
  std::weak_ptr<void> exec_ref;
  // The memory of the boss use-rate roll; made on its first weighted roll.
  std::unique_ptr<choice_memory_t> rate_draw;
  side_step_t side_step;
  back_step_t back_step;
  std::int32_t back_step_turn = 0;
  std::uint32_t targeted_turn = 0xFFFFFFFEu;
  std::int32_t targeted_dir = -1;

  // Kept for the rules engine and not saved: the subdue rank the attacks leave (0 none) and
  // the mark of a unit that gives nothing more when defeated.
  std::int32_t subdue_rank = 0;
  std::uint8_t no_reward = 0;
  // What the unit adds to a merge's chance count (the members' values are summed).
  std::int32_t combine_value = 0;
  // The last assist call the unit took part in as the attacker, and the cells its attackers
  // stood on, newest first, at most 4.
  std::uint32_t assist_stamp = 0;
  std::int32_t assist_serial = 0;
  std::deque<cell_t> attacker_cells;

  // The saved "ai" array (49 elements); a good read perturbs the generators by the clock.
  void write(tree_writer_t& array) const;
  static std::unique_ptr<ai_t> read(const packed_node_t& array);
};

// The unit's private generator: its seed advanced by 4 steps, made on first need.
generator_t& controller_rng(unit::unit_t& unit);

// The step history insertion of the step logger (8 for histories, 5 for waypoints).
void push_history(std::deque<cell_t>& history, cell_t cell, std::size_t cap);

// Sets `alerted` on the controller of every enemy in the system's unit map.
void alert_all_enemies(system_t& world);

// The once-only filter of passive records; keeps the order of what stays.
void filter_once_passives(unit::unit_t& unit, std::vector<const info::passiveinf_t*>& passives,
                          const std::vector<std::int32_t>& ids, bool use_memory);

// The controllers of a unit being read, from the "pc" and "ai" entries of its property object.
struct read_controllers_t {
  std::shared_ptr<log_t> log;
  std::shared_ptr<ai_t> ai;
  std::shared_ptr<pc_t> pc;
};
read_controllers_t read_controllers(const packed_node_t& properties);

// The controller readers' step over a stored array: the element at the cursor, which then moves
// on by one, read as a boolean; the fallback when the element is no boolean or the array has
// ended (the cursor then stays).
bool next_bool_or(const packed_node_t*& cursor, const packed_node_t* end, bool fallback);

}  // namespace velkor::battle::logic
