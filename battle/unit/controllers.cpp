/*
 * Keeps the turn logic's memory of a unit in order: it seeds the random streams, clears the
 * per-turn flags, maintains the lists of visited cells and filters passive records by what was
 * used before. The constructors and `controller_rng` derive separate streams from one unit seed,
 * each at its own offset. `push_history` adds steps to a list, while `reverse_log` replaces both
 * lists with places not in them. The filter reads the memory on an NPC's controller but does not
 * fill it.
 */
#include "battle/unit/controllers.h"

#include <algorithm>
#include <cstring>

#include "battle/core/system.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/tree/packed_value.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kCompanionTypeBit = 0x02;

// Binary search needs ascending order, so callers pass the result of `sorted_copy`, never a
// history, which is kept by recency.
bool sorted_contains(const std::vector<cell_t>& sorted, cell_t cell) {
  return std::binary_search(sorted.begin(), sorted.end(), cell);
}

std::vector<cell_t> sorted_copy(const std::deque<cell_t>& cells) {
  std::vector<cell_t> sorted(cells.begin(), cells.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// The id a passive record refers to for the once-only memory: 0 for kinds that refer to none.
std::int32_t referenced_id(const info::passiveinf_t& record) {
  switch (record.kind) {
    case 87:
    case 116:
    case 130: {
      std::int32_t second;
      // These kinds hold the id in raw storage, and copying its bytes avoids reading it through a
      // pointer of another type.
      std::memcpy(&second, record.unknown_20, sizeof second);
      return second;
    }
    case 140:
    case 141:
      return record.value_id;
    default:
      return 0;
  }
}

}  // namespace

void log_t::reset() { moved = false; }

ai_t::ai_t()
    : move_rng(kFallbackGeneratorState),
      spare_rng(kFallbackGeneratorState),
      skill_rng(kFallbackGeneratorState),
      search_rng(kFallbackGeneratorState) {}

ai_t::ai_t(const unit::unit_t& unit)
    : move_rng(unit.generator()), spare_rng(move_rng), skill_rng(move_rng), search_rng(move_rng) {
  // All four streams are one sequence, offset by a step each: the first draw of `spare_rng` equals
  // the second of `move_rng`. Changing an offset changes the rolls that follow from a seed.
  spare_rng.discard(1);
  skill_rng.discard(2);
  search_rng.discard(3);
  if ((unit.type & kCompanionTypeBit) != 0) {
    const data::reserves_t& memory = data::reserves();
    // The subtraction is unsigned so that the lowest value wraps instead of overflowing; a stored
    // 0 gives -1.
    reaction_stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(memory.fourth_value) - 1u);
    reaction_stamp_alt = static_cast<std::int32_t>(static_cast<std::uint32_t>(memory.fifth_value) - 1u);
  }
}

// Only the marks of a single turn are cleared; `alerted`, `interrupted` and the counters carry
// over.
void ai_t::reset() {
  moved = false;
  acted = false;
  idle = false;
  waited = false;
  halted = false;
  skip_action = false;
}

void ai_t::reverse_log(const system_t& world, grid_point_t position) {
  // The old cells are copied before the list is replaced, since they decide which neighbours count
  // as new. The result is in direction order, not by recency, and holds at most 8 cells.
  const std::vector<cell_t> recent = sorted_copy(history);
  std::deque<cell_t> neighbours;
  for (std::uint32_t dir = 0; dir < 8; ++dir) {
    const grid_point_t step = dir_step(dir);
    const grid_point_t next{static_cast<std::int32_t>(static_cast<std::uint32_t>(position.x) + step.x),
                            static_cast<std::int32_t>(static_cast<std::uint32_t>(position.z) + step.z)};
    const auto cell = static_cast<cell_t>(to_grid_no(next));
    if (!sorted_contains(recent, cell)) neighbours.push_back(cell);
  }
  history = std::move(neighbours);

  const std::vector<cell_t> listed = sorted_copy(waypoints);
  std::deque<cell_t> doorways;
  // Without a floor structure no doorway is found, and the waypoints end up empty.
  if (const stratum::floor_structure_t* floor = world.stratum ? world.stratum->structure.get() : nullptr) {
    for (std::size_t room = 0; room < floor->room_exits.size(); ++room)
      for (const stratum::grid_no exit : floor->room_exit_list(static_cast<std::int32_t>(room)))
        if (!sorted_contains(listed, static_cast<cell_t>(exit)))
          doorways.push_back(static_cast<cell_t>(exit));
  }
  waypoints = std::move(doorways);
  goal_cell = kNoCell;
}

generator_t& controller_rng(unit::unit_t& unit) {
  log_t& controller = unit.get_controller();
  if (!controller.rng) {
    controller.rng = std::make_shared<generator_t>(unit.generator());
    // Offsets 0 to 3 belong to the streams of `ai_t`, so this one starts a step after them.
    controller.rng->discard(4);
  }
  return *controller.rng;
}

void push_history(std::deque<cell_t>& history, cell_t cell, std::size_t cap) {
  if (history.empty()) {
    history.push_front(cell);
    return;
  }
  // An empty list has already taken any cell, even `kNoCell`, which then holds the front until a
  // real cell replaces it.
  if (history.front() == cell || cell == kNoCell) return;
  if (history.front() == kNoCell) history.pop_front();
  // Removing the older entry keeps each cell listed once: 5 pushed onto 7, 5, 9 gives 5, 7, 9.
  history.erase(std::remove(history.begin(), history.end(), cell), history.end());
  history.push_front(cell);
  while (history.size() > cap) history.pop_back();
}

void alert_all_enemies(system_t& world) {
  for (const auto& [serial, unit] : world.units)
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(unit.get())) enemy->get_ai()->alerted = true;
}

void filter_once_passives(unit::unit_t& unit, std::vector<const info::passiveinf_t*>& passives,
                          const std::vector<std::int32_t>& ids, bool use_memory) {
  const auto listed = [&ids](std::int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (use_memory && npc != nullptr) {
    ai_t* controller = npc->get_ai();
    // Set before the empty check, so the controller is marked even when there is nothing to
    // filter.
    controller->once_only_tracked = true;
    if (ids.empty()) return;
    std::erase_if(passives, [&](const info::passiveinf_t* record) {
      const std::int32_t id = referenced_id(*record);
      // With memory, a listed id drops its record only once it was used; without memory, or for a
      // unit that is no NPC, being listed is enough.
      return listed(id) && controller->used_once_skills.count(id) != 0;
    });
    return;
  }
  if (ids.empty()) return;
  std::erase_if(passives, [&](const info::passiveinf_t* record) { return listed(referenced_id(*record)); });
}

bool next_bool_or(const packed_node_t*& cursor, const packed_node_t* end, bool fallback) {
  if (cursor == nullptr || cursor >= end) return fallback;
  // The cursor moves even past an element of the wrong type, which keeps later reads on their own
  // positions.
  const packed_result_t<bool> value = (cursor++)->as_bool();
  return value.ok ? value.value : fallback;
}

}  // namespace velkor::battle::logic
