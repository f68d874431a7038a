#pragma once
// Effects that sow traps: a computer-controlled user's rings of traps around itself (kind 59),
// traps of one kind over the rooms (63), on every cell of the effect area (90), or drawn from
// the skill's "deliverable" list over a share of the free room cells (66); and the skill
// choice's judgement of the ring sowing.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/stratum/grid.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

using trap_generator_t = Xorshift::xorshift_t<64>;

struct room_floor_cells_t {
  std::vector<grid_point_t> candidates;  // shuffled
  std::int32_t total = 0;                // every floor cell of the rooms, candidate or not
};
// Every floor cell of every room, rooms in order and row by row; with the filter only the
// cells that are not under the player and hold no floor object become candidates.
room_floor_cells_t collect_room_floor_cells(system_t& system, trap_generator_t& generator, bool filter);

// How many traps a share of the room cells makes: round half to even of the float product,
// held between 0 and the floor's cell count.
std::int32_t trap_share_count(std::int32_t total, float share, std::uint32_t cell_count);

// Places `count` traps of the record, each on the last remaining candidate (taken off the
// list), until the candidates run out; `reveal` shows them whatever their record says.
void place_room_traps(system_t& system, const info::unitinf_t& record, std::vector<grid_point_t>& candidates,
                      std::int32_t count, bool reveal);
// A trap on every cell; the cells inside `room` are placed revealed.
void place_area_traps(system_t& system, const info::unitinf_t& record, std::span<const grid_point_t> cells,
                      const grid_rect_t& room);

class add_trap_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

// The three sowings over the floor: each ends with the discard of the objects' hold, and the
// room and area forms with the record's text.
class add_trap_b_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;

 protected:
  void finish(std::int32_t text_id);
};

class add_trap_fr_t : public add_trap_b_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const targets_t& targets) override;
};

class add_trap_eff_t : public add_trap_b_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const targets_t& targets) override;
};

class add_trap_ex_t : public add_trap_b_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const targets_t& targets) override;
};

// 0 wanted, 2 indifferent: a record with a non-zero mode (int16 at 32) wants the sowing while
// every trap of the marked kinds (record byte 71 bit 2) lies concealed, the other mode while
// none lies or one shows.
std::int32_t evaluate_add_trap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                               std::int32_t extra);

}  // namespace velkor::battle::logic
