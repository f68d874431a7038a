#pragma once
// The orders that show a unit changing place or standing still: a placement at once, one walking
// step and a wait in place. Steps and waits go through the runner's step bookkeeping, so the
// steps of different units follow one another as actions do.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/actors/step_parity.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// Puts a unit on a cell at once, facing `dir`, and lets it down onto the floor; the unit's later
// work does not wait for it.
class imm_move_t : public toppable_t {
 public:
  imm_move_t(std::int32_t unit, grid_point_t cell, std::int32_t dir);
  std::string kind() const override { return "imm_move"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;

  std::int32_t unit;
  grid_point_t cell;
  std::int32_t dir;
};

// One walking step of one unit.
class move_t : public busiable_t {
 public:
  std::string kind() const override { return "move"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }
  void play(runner_t& runner) override;

  // The step time for this step's kind, speed and pacing; advances the step parity.
  double step_seconds() const;

  std::int32_t unit = 0;
  grid_point_t dest{0, 0};
  // 0 to 7; odd is diagonal.
  std::int32_t dir = 0;
  // In seconds; NaN for the default pace.
  double duration = 0.0;
  // A pacing step records its diagonality in the step parity.
  std::uint8_t sets_pace = 0;
  // The unit follows the player; copied by the maker, not read by the play.
  std::uint8_t follows = 0;
  // The view holds its input while the step runs.
  std::uint8_t hold = 0;
  // 0 normal, 1 fast, 2 fastest.
  std::int32_t speed = 0;
  // The unit the camera starts to follow with the step; 0 for none.
  std::int32_t regard = 0;
};

// A unit that waits its turn in place, running on the spot.
class still_t : public busiable_t {
 public:
  still_t(std::int32_t unit, std::int32_t dir) : unit(unit), dir(dir) {}
  std::string kind() const override { return "still"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }
  void play(runner_t& runner) override;

  std::int32_t unit;
  // -1 keeps the current facing.
  std::int32_t dir;
};

// How long a waiting unit runs in place after its turn: half its "RUN2" length, at least 0.375 s
// and never more than the whole length.
double still_run_seconds(double run2_length);

}  // namespace velkor::battle::act
