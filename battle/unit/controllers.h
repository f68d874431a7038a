#pragma once
// The controllers a unit holds: the player's, the computer's and the generic one. The core
// declares the fields its own code reads; the turn logic above completes them through the
// factory it installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "vlib/xorshift.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class controller_t {
 public:
  virtual ~controller_t() = default;

  std::int32_t words[2] = {0, 0};
  // Read and cleared by the unit's controller-mark operation.
  std::int32_t mark = 0;
  // Passive 79 of the unit counts in the damage while this is above 0.
  std::int32_t passive79_counter = 0;
  // Set once the unit has moved this turn; the turn logic clears it.
  bool moved = false;
};

class log_t : public controller_t {};

// An NPC's pick among the unit ids of its passive-84 ranges, with the generator that made it.
struct spawn_pick_t {
  Xorshift::xorshift_t<64> generator;
  std::uint32_t id = 0;
};

// The pick is made from the unit's seed generator; id 0 (and the generator as copied) when no
// range names a unit information record.
spawn_pick_t get_npc_spawn_passive(const unit::unit_t& unit);

class ai_t : public controller_t {
 public:
  bool hiding = false;
  // Set once the NPC has acted this turn; the turn logic clears it.
  bool acted = false;
  std::uint32_t last_seen_turn = 0;
  // Made on first need, then kept.
  std::unique_ptr<spawn_pick_t> spawn_pick;
  // What the attacks on the unit leave: hits taken (saturating), the subdue rank (0 none) and
  // the OR of the side flag words of every unit that damaged it.
  std::int32_t hits_taken = 0;
  std::int32_t subdue_rank = 0;
  std::int32_t attacker_flags = 0;
  // The NPC's own generator of use-rate rolls, area searches and summons: made on first use
  // from the unit's seed advanced by 3 draws (`npc_search_rng`).
  std::optional<Xorshift::xorshift_t<64>> search_rng;
  // The other activity flags beside `acted`: set once the NPC has idled, waited or halted this
  // turn. A unit that joins mid-turn gets all four, so it does not act before the next turn.
  bool idle = false;
  bool waited = false;
  bool halted = false;
  // Set when the unit was called onto the floor (a companion that joined, a called unit).
  bool interrupted = false;
  // Set for a unit that gives nothing more when defeated: no kotodama, capture or drop.
  std::uint8_t no_reward = 0;
  // The "ai" array a restored controller came from, written back unchanged; empty for a new one.
  std::vector<std::int64_t> restored_properties;
};

class pc_t : public controller_t {
 public:
  std::vector<std::int64_t> restored_properties;
  // Serials of the traps revealed under the player before a warp; made on first use.
  std::unique_ptr<std::set<std::int32_t>> noted_traps;
};

// The "pc"/"ai" array of a controller: a restored one's as it was read, a new one's [1].
std::vector<std::int64_t> controller_properties(const std::vector<std::int64_t>& restored);

// Makers of the controllers; the turn logic installs its own, the defaults make the core's.
struct controller_factory_t {
  std::function<std::shared_ptr<pc_t>(unit::unit_t&)> make_pc;
  std::function<std::shared_ptr<ai_t>(unit::unit_t&)> make_ai;
  std::function<std::shared_ptr<log_t>(unit::unit_t&)> make_log;
};
void install_controller_factory(controller_factory_t factory);

// The controller readers' step over a stored array: the element at the cursor, which then moves
// on by one, read as a boolean; the fallback when the element is no boolean or the array has
// ended (the cursor then stays).
bool next_bool_or(const packed_node_t*& cursor, const packed_node_t* end, bool fallback);
const controller_factory_t& controller_factory();

}  // namespace velkor::battle::logic
